#pragma once

// The week grids' red line under the last period of a day part: a delegate that draws it under
// every row the caller names.

#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

namespace common::ui {

class PartLineDelegate final : public QStyledItemDelegate {
public:
    PartLineDelegate(std::function<bool(int row)> lineUnder, QObject* parent)
        : QStyledItemDelegate(parent), m_lineUnder(std::move(lineUnder)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (m_lineUnder && m_lineUnder(index.row())) {
            painter->save();
            painter->setPen(QPen(Qt::red, 2));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    std::function<bool(int row)> m_lineUnder;
};

} // namespace common::ui
