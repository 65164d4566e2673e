/*
 * Edits, in place, the caller's occupied-period lines, one line per exam time. For each line the
 * user sets a weekday (1–7), a part of the day and a first-to-last period range. The dialog first
 * initialises the timetable engine: if that fails it warns and is never shown, and the weekly
 * layout (m_week) read from the engine bounds the period ranges. Checking an exam time in the list
 * unchecks the others and loads its setting into the form. confirm() encodes the form back into
 * that line, and open() returns whether any setting was confirmed.
 */
#include "tabwright/invigilation/ui/occupied_periods_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/invigilation/invigilation_store.h"
#include "tabwright/reports/ui/centred_window.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace tabwright::invigilation::ui {

namespace {

using common::ui::qt;

// Combo index order of m_part; showSetting also uses the enum's integer value directly as that
// index, so the two orders have to agree.
constexpr ExamDayPart kParts[] = {ExamDayPart::Morning, ExamDayPart::Afternoon,
                                  ExamDayPart::Evening};

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, Enter in the dialog does not trigger the focused button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

bool OccupiedPeriodsDialog::open(shell::Session& session, std::vector<std::string>& lines,
                                 const std::vector<std::string>& examTimes, QWidget* parent) {
    OccupiedPeriodsDialog dialog(session, lines, examTimes, parent);
    // When engine initialisation failed, the warning was already shown in the constructor and the
    // dialog is not executed.
    if (dialog.prepared()) {
        dialog.exec();
    }
    return dialog.changed();
}

OccupiedPeriodsDialog::OccupiedPeriodsDialog(shell::Session& session,
                                             std::vector<std::string>& lines,
                                             const std::vector<std::string>& examTimes,
                                             QWidget* parent)
    : GuardedDialog(parent), m_session(session), m_lines(lines) {
    setWindowTitle(QStringLiteral("考试时间占用设置"));
    resize(720, 420);

    m_exams = new QListWidget(this);
    m_exams->setObjectName(QStringLiteral("examTimes"));
    m_day = new QComboBox(this);
    m_day->setObjectName(QStringLiteral("day"));
    // Index d-1 of the day combo stands for day d, which showSetting and confirm rely on.
    for (int d = 1; d <= 7; ++d) {
        m_day->addItem(qt(dayName(d)));
    }
    m_part = new QComboBox(this);
    m_part->setObjectName(QStringLiteral("part"));
    for (ExamDayPart part : kParts) {
        m_part->addItem(qt(partName(part)));
    }
    m_first = new QSpinBox(this);
    m_first->setObjectName(QStringLiteral("first"));
    m_last = new QSpinBox(this);
    m_last->setObjectName(QStringLiteral("last"));
    m_detail = new QPlainTextEdit(this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setReadOnly(true);
    QPushButton* confirmButton = button(QStringLiteral("确认时间设置"), "confirm", this);
    QPushButton* closeButton = button(QStringLiteral("关闭"), "close", this);

    auto* periods = new QHBoxLayout;
    periods->addWidget(new QLabel(QStringLiteral("请设置节次：从第:"), this));
    periods->addWidget(m_first);
    periods->addWidget(new QLabel(QStringLiteral("节到第"), this));
    periods->addWidget(m_last);
    periods->addWidget(new QLabel(QStringLiteral("节"), this));
    periods->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("请选择天数："), this));
    right->addWidget(m_day);
    right->addWidget(new QLabel(QStringLiteral("请选择时段："), this));
    right->addWidget(m_part);
    right->addLayout(periods);
    right->addWidget(confirmButton);
    right->addWidget(new QLabel(QStringLiteral("占用节次详情："), this));
    right->addWidget(m_detail, 1);
    right->addWidget(closeButton);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_exams, 1);
    layout->addLayout(right, 1);

    connect(m_exams, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { itemChanged(item); });
    connect(m_part, &QComboBox::currentIndexChanged, this, [this] { partChosen(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });

    const engine::InitResult init = m_session.initialiseEngine();
    if (!init.ok) {
        m_session.dialogs().message(
            common::MessageKind::Warning,
            init.message + "\r" +
                "课表文件初始化失败或您没有打开课表文件，无法设置跨年级教师避开上课时间！");
        return;
    }
    m_prepared = true;
    m_week = m_session.engine().week;
    // Lines are reconciled with the current exam times before being listed, so the list rows match
    // m_lines index for index.
    m_lines = reconcileOccupied(m_lines, examTimes);
    // Adding checkable items can emit itemChanged; the flag keeps itemChanged from treating them
    // as user checks.
    m_filling = true;
    for (const std::string& line : m_lines) {
        auto* item = new QListWidgetItem(qt(occupiedLineTime(line)), m_exams);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    m_day->setCurrentIndex(-1);
    m_part->setCurrentIndex(-1);
    // Until a part is chosen, both spin boxes are fixed to period 1.
    m_first->setRange(1, 1);
    m_last->setRange(1, 1);
    m_first->setValue(1);
    m_last->setValue(1);
}

void OccupiedPeriodsDialog::showEvent(QShowEvent* event) {
    GuardedDialog::showEvent(event);
    reports::ui::centreOnScreen(*this);
}

void OccupiedPeriodsDialog::checkExamTime(int row) {
    if (QListWidgetItem* item = m_exams->item(row)) {
        m_exams->setCurrentItem(item);
        // Checking the item goes through itemChanged, which unchecks the others and shows the
        // setting.
        item->setCheckState(Qt::Checked);
    }
}

void OccupiedPeriodsDialog::itemChanged(QListWidgetItem* item) {
    // Unchecking an item is ignored, so the form keeps showing the last setting.
    if (m_filling || item->checkState() != Qt::Checked) {
        return;
    }
    m_filling = true;
    for (int r = 0; r < m_exams->count(); ++r) {
        if (m_exams->item(r) != item) {
            // These programmatic unchecks run under m_filling so that they do not recurse into
            // this method.
            m_exams->item(r)->setCheckState(Qt::Unchecked);
        }
    }
    m_filling = false;
    m_exams->setCurrentItem(item);
    showSetting(m_exams->row(item));
}

void OccupiedPeriodsDialog::partChosen() {
    const int index = m_part->currentIndex();
    const int most =
        index < 0 ? 1 : std::max(1, periodsInPart(m_week, kParts[static_cast<std::size_t>(index)]));
    m_first->setRange(1, most);
    m_last->setRange(1, most);
}

void OccupiedPeriodsDialog::showSetting(int row) {
    const std::string& line = m_lines[static_cast<std::size_t>(row)];
    const auto periods = occupiedOfLine(line);
    // An exam time with no stored setting clears the form instead of keeping the previous exam's
    // values.
    if (!periods) {
        m_day->setCurrentIndex(-1);
        m_part->setCurrentIndex(-1);
        m_first->setValue(1);
        m_last->setValue(1);
        m_detail->clear();
        return;
    }
    const OccupiedSetting setting = decodeOccupied(*periods, m_week);
    // A decoded day outside 1–7 leaves no day selected.
    m_day->setCurrentIndex(setting.day >= 1 && setting.day <= 7 ? setting.day - 1 : -1);
    m_part->setCurrentIndex(static_cast<int>(setting.part));
    m_first->setValue(setting.first);
    m_last->setValue(setting.last);
    m_detail->setPlainText(qt(occupiedDetail(occupiedLineTime(line), setting)));
}

void OccupiedPeriodsDialog::confirm() {
    common::UserDialogs& dialogs = m_session.dialogs();
    const QListWidgetItem* item = m_exams->currentItem();
    // The checks run in order: a checked exam time, then a day, then a part. Only the first
    // missing one is reported.
    if (item == nullptr || item->checkState() != Qt::Checked) {
        dialogs.message(common::MessageKind::Warning, "您还没有选择相应的考试时间！");
        return;
    }
    if (m_day->currentIndex() < 0) {
        dialogs.message(common::MessageKind::Warning, "您还没有选择相应的天数！");
        return;
    }
    if (m_part->currentIndex() < 0) {
        dialogs.message(common::MessageKind::Warning, "您还没有选择相应的时段!");
        return;
    }
    OccupiedSetting setting{m_day->currentIndex() + 1,
                            kParts[static_cast<std::size_t>(m_part->currentIndex())],
                            m_first->value(), m_last->value()};
    // The periods are encoded from the spin box values as entered; only the detail text below uses
    // them in ascending order.
    const OccupiedPeriods periods = encodeOccupied(setting, m_week);
    setting.first = std::min(m_first->value(), m_last->value());
    setting.last = std::max(m_first->value(), m_last->value());
    const std::string examTime =
        occupiedLineTime(m_lines[static_cast<std::size_t>(m_exams->row(item))]);
    m_detail->setPlainText(qt(occupiedDetail(examTime, setting)));
    // The line is found by its exam-time text, and m_changed makes open() report a change to the
    // caller.
    setOccupied(m_lines, examTime, periods);
    m_changed = true;
}

bool OccupiedPeriodsDialog::mayClose() {
    // A dialog that never initialised has nothing to check and closes at once.
    if (!m_prepared) {
        return true;
    }
    const auto unset = firstUnsetExamTime(m_lines);
    // Closes freely when every exam time has a setting. Otherwise it warns about the first unset
    // one: answering Yes keeps the dialog open, and No or Cancel closes it.
    return !unset || m_session.dialogs().ask(unsetWarning(*unset), common::Buttons::YesNoCancel,
                                             common::MessageKind::Warning) != common::Answer::Yes;
}

} // namespace tabwright::invigilation::ui
