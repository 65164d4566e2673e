/*
 * Builds the week settings window: five spin boxes for the days per week and the periods of each
 * part of the day, four radio buttons for the school type, and OK and Cancel buttons. The
 * constructor first gives each box its default from the table, then overwrites all five with the
 * week that weekForWindow reads from the session's document. confirm gathers the checked type, if
 * any, and the five counts, passes them to confirmWeek, and turns its outcome into staying open,
 * accept, reject, or accept with the rewritten flag set.
 */
#include "tabwright/conditions/ui/week_dialog.h"

#include "tabwright/conditions/week_change.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tabwright::conditions::ui {

WeekDialog::WeekDialog(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_session(session), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("全校周课时特征设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    struct Box {
        const char* before;
        const char* after;
        int low;
        int high;
        int value;
    };
    // Each row gives the label before the box, the label after it, the box's range and its
    // default; index k lines up with index k of Week::counts() and Week::fromCounts().
    const Box boxes[] = {{"每周行课", "天", 1, 7, 5},
                         {"每天早自习", "节", 0, 4, 0},
                         {"每天上午", "节", 1, 8, 5},
                         {"每天下午", "节", 0, 6, 3},
                         {"每天晚自习", "节", 0, 6, 0}};
    auto* layout = new QVBoxLayout(this);
    auto* perDay = new QGroupBox(QStringLiteral("每天课时数"), this);
    auto* perDayLayout = new QVBoxLayout(perDay);
    // Row 0, the days per week, goes straight into the main layout above the group box; rows 1 to
    // 4 go inside the per-day group box.
    for (std::size_t k = 0; k < 5; ++k) {
        auto* row = new QHBoxLayout;
        auto* spin = new QSpinBox(this);
        spin->setRange(boxes[k].low, boxes[k].high);
        spin->setValue(boxes[k].value);
        // The names box0 to box4 and "ok" let the widgets be found by name.
        spin->setObjectName(QStringLiteral("box%1").arg(k));
        // Changed with the arrows only.
        if (auto* edit = spin->findChild<QLineEdit*>()) {
            edit->setReadOnly(true);
        }
        row->addWidget(new QLabel(QString::fromUtf8(boxes[k].before), this));
        row->addWidget(spin);
        row->addWidget(new QLabel(QString::fromUtf8(boxes[k].after), this));
        row->addStretch();
        (k == 0 ? layout : perDayLayout)->addLayout(row);
        m_boxes[k] = spin;
    }
    layout->addWidget(perDay);
    auto* types = new QGroupBox(QStringLiteral("学校类型选择"), this);
    auto* typeLayout = new QVBoxLayout(types);
    const char* const typeNames[] = {
        "小学（不含中学，可包含学前班等）", "初级中学(含初中、小学混合类)",
        "高级中学(含高完中，高初中、小学混合类)", "大学、中职类学校（含混合普通中学类）"};
    for (std::size_t k = 0; k < 4; ++k) {
        m_types[k] = new QRadioButton(QString::fromUtf8(typeNames[k]), types);
        // A stored type outside 0 to 3 leaves every button unchecked, so confirm then finds no
        // type.
        m_types[k]->setChecked(session.schoolType() == static_cast<int>(k));
        typeLayout->addWidget(m_types[k]);
    }
    layout->addWidget(types);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确　　定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取　　消"), this);
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint as a fixed size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // QSpinBox::setValue clamps to the box's range, so a stored count beyond it, say 9 days
    // against 1 to 7, shows as 7.
    const std::array<int, 5> values = weekForWindow(m_session.document(), m_dialogs).counts();
    for (std::size_t k = 0; k < 5; ++k) {
        m_boxes[k]->setValue(values[k]);
    }
}

void WeekDialog::confirm() {
    std::optional<int> type;
    // The buttons share one parent and are auto-exclusive, so at most one is checked; if none is,
    // type stays empty.
    for (std::size_t k = 0; k < 4; ++k) {
        if (m_types[k]->isChecked()) {
            type = static_cast<int>(k);
        }
    }
    std::array<int, 5> counts{};
    for (std::size_t k = 0; k < 5; ++k) {
        counts[k] = m_boxes[k]->value();
    }
    switch (confirmWeek(m_session, m_dialogs, document::Week::fromCounts(counts), type)) {
    case WeekConfirmOutcome::Stay:
        break;
    case WeekConfirmOutcome::Close:
        accept();
        break;
    case WeekConfirmOutcome::Cancel:
        reject();
        break;
    // The flag is set before accept so a caller that reads fileRewritten() after exec() returns
    // sees it.
    case WeekConfirmOutcome::Rewritten:
        m_rewritten = true;
        accept();
        break;
    }
}

} // namespace tabwright::conditions::ui
