/*
 * Dialog for the eight exchange switches, shown as check boxes in two groups. The boxes start from
 * adjustmentSwitches(document). "确定" runs store(), which writes every box into one record,
 * replaces the exchange singleton section with that record's line, sets m_changed and accepts.
 * "取消" rejects and leaves the document untouched.
 */
#include "tabwright/engine/ui/exchange_settings_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/document/markers.h"
#include "tabwright/engine/moves/manual_moves.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace tabwright::engine::ui {

using common::ui::qt;
using document::ExchangeRecord;

ExchangeSettingsDialog::ExchangeSettingsDialog(document::ConditionDocument& document,
                                               QWidget* parent)
    : QDialog(parent), m_document(document) {
    setWindowTitle(QStringLiteral("课程互换设置"));
    const ExchangeRecord stored = adjustmentSwitches(document);

    struct Box {
        ExchangeRecord::Switch which;
        const char* caption;
    };
    // Each box is named after its switch number and kept at m_switches[number - 1], so that
    // store() can read the boxes back by number alone.
    auto group = [this, &stored](const QString& title, std::initializer_list<Box> boxes) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QVBoxLayout(box);
        for (const Box& entry : boxes) {
            auto* check = new QCheckBox(qt(entry.caption), box);
            check->setObjectName(QStringLiteral("switch%1").arg(static_cast<int>(entry.which)));
            check->setChecked(stored.isOn(entry.which));
            m_switches[static_cast<std::size_t>(entry.which - 1)] = check;
            layout->addWidget(check);
        }
        return box;
    };
    // What the user may do by hand, then which notices a move shows.
    QGroupBox* options = group(QStringLiteral("调整选项"),
                               {{ExchangeRecord::MoveFixed, "预排或关联课程可以调整"},
                                {ExchangeRecord::UseForbidden, "固定时间不排节次可排"},
                                {ExchangeRecord::AllowBothHalves, "教师课程上下午可同时出现"}});
    // The two groups list switches for eight numbers in all. store() dereferences the box for
    // every number up to FieldCount, so each number must appear in one of these groups.
    QGroupBox* notices = group(QStringLiteral("课程调整提示"),
                               {{ExchangeRecord::WarnCombined, "合班课不同时上提示"},
                                {ExchangeRecord::WarnFixed, "预排课程调整提示"},
                                {ExchangeRecord::WarnForbidden, "不排节次调整提示"},
                                {ExchangeRecord::WarnUneven, "课程不均匀提示"},
                                {ExchangeRecord::WarnBothHalves, "教师课程上下午同时出现提示"}});

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(notices);
    layout->addLayout(buttons);

    // OK goes through store(), which accepts only after the document has been written.
    connect(ok, &QPushButton::clicked, this, [this] { store(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ExchangeSettingsDialog::store() {
    // The line always holds exactly the eight switches.
    ExchangeRecord record = ExchangeRecord::defaults();
    // Each switch is set from its box, so the defaults matter only as the record's starting shape.
    for (int n = 1; n <= ExchangeRecord::FieldCount; ++n) {
        const auto which = static_cast<ExchangeRecord::Switch>(n);
        record.set(which, m_switches[static_cast<std::size_t>(n - 1)]->isChecked());
    }
    // Replacing the whole section leaves exactly one exchange line, whatever was stored before.
    m_document.replaceSection(document::singletonSection(document::section::exchange),
                              {record.format()});
    // Set before accept(), so the caller sees changed() true once exec returns.
    m_changed = true;
    accept();
}

} // namespace tabwright::engine::ui
