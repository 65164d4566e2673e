/*
 * Builds the teaching-load dialog and turns its controls into a LoadRequest for countTeachingLoad.
 * build reads the engine once: the class list comes from classtable, the period limits from the
 * week, and the initial day, period and mode from openingRequest. After that, request gathers the
 * selected class rows, the from and to points and the checked mode. count shows the resulting
 * LoadTable with a bold first row, and print reads the grid's texts back into a report and hands
 * it to the report editor through the session's report buffer. open initialises the engine before
 * construction, since build depends on it.
 */
#include "tabwright/views/ui/teaching_load_window.h"

#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "tabwright/reports/ui/report_editor.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace tabwright::views::ui {

using common::ui::namedButton;

namespace {

using common::ui::qt;
using common::ui::utf8;

// Each list offers all of dayNames(), not only the week's days; list index i stands for day i+1.
QComboBox* dayList(const char* name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (std::string_view day : dayNames()) {
        list->addItem(qt(day));
    }
    return list;
}

// A bare spin box; build sets its range once the week's period count is known.
QSpinBox* periodField(const char* name, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace

TeachingLoadWindow::TeachingLoadWindow(shell::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    build();
}

void TeachingLoadWindow::open(shell::Session& session, QWidget* parent) {
    // On false no window is built or shown.
    if (!initialiseForTeachingLoad(session)) {
        return;
    }
    TeachingLoadWindow window(session, parent);
    window.exec();
}

void TeachingLoadWindow::build() {
    setWindowTitle(qt(kTeachingLoadCaption));
    resize(900, 600);
    const engine::Engine& engine = m_session.engine();
    const LoadRequest opening = openingRequest(engine);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();

    m_classes = new QListWidget(this);
    m_classes->setObjectName(QStringLiteral("classes"));
    m_classes->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const engine::classinfm& c : engine.classtable) {
        m_classes->addItem(qt(c.name));
    }

    // The period fields run through the whole day, early and evening study included.
    const int periods = std::max(engine.week.periodcount(), 1);
    m_fromDay = dayList("fromDay", this);
    m_fromPeriod = periodField("fromPeriod", this);
    m_toDay = dayList("toDay", this);
    m_toPeriod = periodField("toPeriod", this);
    // Both fields span 1 to periods, and periods is at least 1, so a week without periods still
    // yields the range 1 to 1.
    m_fromPeriod->setRange(1, periods);
    m_toPeriod->setRange(1, periods);
    // Days are 1-based in the request and 0-based in the lists, so day 1 is index 0; only the end
    // day is clamped to 1 to 7.
    m_fromDay->setCurrentIndex(opening.from.day - 1);
    m_fromPeriod->setValue(opening.from.period);
    m_toDay->setCurrentIndex(std::clamp(opening.to.day, 1, 7) - 1);
    // The end period starts at the day's last period; opening.to.period is not used.
    m_toPeriod->setValue(periods);

    auto* time = new QGroupBox(QStringLiteral("选择要统计的时间（节次包括早晚自习）："), this);
    auto* timeLayout = new QVBoxLayout(time);
    // Adds one labelled day-and-period row to the time box; it is called only within build, while
    // time and timeLayout still exist.
    auto addPoint = [&](const char* caption, QComboBox* day, QSpinBox* period) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(caption), time));
        row->addWidget(day);
        row->addWidget(new QLabel(QStringLiteral("第："), time));
        row->addWidget(period);
        row->addWidget(new QLabel(QStringLiteral("节"), time));
        row->addStretch();
        timeLayout->addLayout(row);
    };
    addPoint("从：", m_fromDay, m_fromPeriod);
    addPoint("到：", m_toDay, m_toPeriod);
    auto* hint = new QLabel(qt(kTeachingLoadHint), time);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    timeLayout->addWidget(hint);

    auto* modes = new QGroupBox(QStringLiteral("选择统计方式"), this);
    auto* modeLayout = new QVBoxLayout(modes);
    auto* group = new QButtonGroup(this);
    for (LoadMode mode : loadModes()) {
        auto* choice = new QRadioButton(qt(modeCaption(mode)), modes);
        group->addButton(choice);
        modeLayout->addWidget(choice);
        m_modes[mode] = choice;
        // The initial check comes before the connection below, so opening the window raises no
        // grade warning.
        choice->setChecked(mode == opening.mode);
        connect(choice, &QRadioButton::toggled, this, [this, mode](bool on) {
            // toggled also fires for the button being switched off; only the newly chosen mode is
            // checked, and a warning is informational and does not undo the choice.
            if (!on) {
                return;
            }
            if (const auto warning = gradeWarning(m_session.engine(), mode)) {
                m_session.dialogs().message(common::MessageKind::Information, *warning);
            }
        });
    }

    auto* countButton = namedButton("统计相应时间内教师任教课时数", "count", this);
    connect(countButton, &QPushButton::clicked, this, [this] { count(); });
    auto* printButton = namedButton("打       印", "print", this);
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    auto* closeButton = namedButton("关       闭", "close", this);
    connect(closeButton, &QPushButton::clicked, this, [this] { accept(); });

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("选择要统计教师课时数的班级："), this));
    side->addWidget(m_classes, 1);
    side->addWidget(time);
    side->addWidget(modes);
    side->addWidget(countButton);
    side->addWidget(printButton);
    side->addWidget(closeButton);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side);
}

LoadRequest TeachingLoadWindow::request() const {
    LoadRequest request;
    for (int row = 0; row < m_classes->count(); ++row) {
        if (m_classes->item(row)->isSelected()) {
            // Classes are passed as row indexes, which match classtable order because build filled
            // the list from it.
            request.classes.push_back(row);
        }
    }
    request.from = {m_fromDay->currentIndex() + 1, m_fromPeriod->value()};
    request.to = {m_toDay->currentIndex() + 1, m_toPeriod->value()};
    // The button group is exclusive, so at most one mode is checked; if none is, request.mode
    // keeps LoadRequest's default.
    for (const auto& [mode, choice] : m_modes) {
        if (choice->isChecked()) {
            request.mode = mode;
        }
    }
    return request;
}

bool TeachingLoadWindow::count() {
    const LoadOutcome outcome = countTeachingLoad(m_session.engine(), request());
    // A refusal leaves the previous grid in place.
    if (!outcome.ok) {
        m_session.dialogs().message(common::MessageKind::Information, outcome.message);
        return false;
    }
    showTable(outcome.table);
    return true;
}

void TeachingLoadWindow::showTable(const LoadTable& table) {
    const std::vector<std::vector<std::string>> grid = table.grid();
    // clear() removes the old items; the row count then comes from grid() and the column count
    // from table.columns.
    m_grid->clear();
    m_grid->setRowCount(static_cast<int>(grid.size()));
    m_grid->setColumnCount(static_cast<int>(table.columns.size()));
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        const auto& row = grid[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            auto* item = new QTableWidgetItem(qt(row[static_cast<std::size_t>(c)]));
            // Row 0 holds the headers and is drawn bold.
            if (r == 0) {
                item->setFont(bold);
            }
            m_grid->setItem(r, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
}

std::vector<std::vector<std::string>> TeachingLoadWindow::gridTexts() const {
    std::vector<std::vector<std::string>> texts;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        std::vector<std::string>& row = texts.emplace_back();
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem* item = m_grid->item(r, c);
            // Cells without an item read as empty strings, so each row has columnCount entries.
            row.push_back(item ? utf8(item->text()) : std::string());
        }
    }
    return texts;
}

void TeachingLoadWindow::print() {
    // The new report replaces whatever the buffer held before the editor opens.
    m_session.reportBuffer() = teachingLoadReport(gridTexts());
    reports::ui::ReportEditor::open(m_session, m_session.dialogs(), this);
}

} // namespace tabwright::views::ui
