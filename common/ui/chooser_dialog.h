#pragma once

// The item chooser window over ChooserModel: the list on the left, the search box and the order
// options on the right.

#include "common/chooser_model.h"

#include <QDialog>

class QListWidget;
class QLineEdit;
class QRadioButton;

namespace common::ui {

class ChooserDialog final : public QDialog {
public:
    ChooserDialog(ChooserModel& model, const ChoiceRequest& request, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Letters, Backspace and Enter typed in the list search as they do anywhere in the window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void accept() override;
    void reject() override;

private:
    void fillList();
    void setOrder(ChooserOrder order);

    ChooserModel& m_model;
    QListWidget* m_list;
    QLineEdit* m_search;
    QRadioButton* m_groupOrder;
};

} // namespace common::ui
