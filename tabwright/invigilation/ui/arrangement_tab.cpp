/*
 * A Qt tab that binds tick boxes to the session's ArrangementOptions through member pointers, runs
 * the arrangement and shows one of three result views in a read-only table. Each view is built as
 * a ViewGrid, kept in m_shown and painted by fill. Saving to Excel and printing work from that
 * kept grid. Clicks, removal and setting by hand edit the session's sheet through m_pending, and
 * sheetChanged then marks the window modified and repaints. The window's own steps arrive as
 * optional WindowLink callbacks, and each one is checked before it is called.
 */
#include "tabwright/invigilation/ui/arrangement_tab.h"

#include "common/random_source.h"
#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "tabwright/invigilation/arrangement.h"
#include "tabwright/invigilation/invigilation_store.h"
#include "tabwright/reports/ui/report_editor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace tabwright::invigilation::ui {

using common::ui::namedButton;

namespace {

using common::ui::qt;
using common::ui::utf8;

// Joins an option to its caption, object name and the bool member of ArrangementOptions it reads
// and writes.
struct OptionInfo {
    ArrangementTab::Option option;
    std::string_view caption;
    const char* name;
    bool ArrangementOptions::*field;
};

// Built once, the list pairs boxes[i] with kOptionFields[i] by index, so both tables must list the
// options in the same order.
const std::vector<OptionInfo>& optionInfo() {
    using O = ArrangementTab::Option;
    // The boxes in the order of the option table, each with its object name.
    static const std::vector<OptionInfo> info = [] {
        const std::pair<O, const char*> boxes[] = {
            {O::SubjectFirst, "subjectFirst"},
            {O::SubjectAvoid, "subjectAvoid"},
            {O::GradeFirst, "gradeFirst"},
            {O::GradeAvoid, "gradeAvoid"},
            {O::SameRoom, "sameRoom"},
            {O::AvoidSameRoom, "avoidSameRoom"},
            {O::UnexaminedGradesOff, "unexaminedGradesOff"},
            {O::AvoidLessons, "avoidLessons"},
            {O::SubjectsInTable, "subjectsInTable"},
            {O::SubjectsInDetails, "subjectsInDetails"},
        };
        // Only the counts are checked at compile time; a reordering would still pair a box with
        // the wrong field.
        static_assert(std::size(boxes) == std::size(kOptionFields));
        std::vector<OptionInfo> all;
        for (std::size_t i = 0; i < std::size(boxes); ++i) {
            all.push_back({boxes[i].first, kOptionFields[i].caption, boxes[i].second,
                           kOptionFields[i].field});
        }
        return all;
    }();
    return info;
}

// The box a ticked box unticks.
std::optional<ArrangementTab::Option> partnerOf(ArrangementTab::Option option) {
    using O = ArrangementTab::Option;
    // Ticking SubjectFirst unticks SubjectAvoid and the other way round, and likewise for the
    // grade and room pairs. The other options have no partner.
    switch (option) {
    case O::SubjectFirst:
        return O::SubjectAvoid;
    case O::SubjectAvoid:
        return O::SubjectFirst;
    case O::GradeFirst:
        return O::GradeAvoid;
    case O::GradeAvoid:
        return O::GradeFirst;
    case O::SameRoom:
        return O::AvoidSameRoom;
    case O::AvoidSameRoom:
        return O::SameRoom;
    default:
        return std::nullopt;
    }
}

// Measures each newline-separated line and keeps the widest, since texts such as exam time labels
// span two lines; an empty text gives 0.
int widestLine(const QFontMetrics& metrics, const std::string& text) {
    int widest = 0;
    for (const QString& line : qt(text).split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

} // namespace

// build must run first because showView uses m_remove, m_set and m_grid.
ArrangementTab::ArrangementTab(shell::Session& session, WindowLink link, QWidget* parent)
    : QWidget(parent), m_session(session), m_link(std::move(link)) {
    build();
    showView(View::Table);
}

void ArrangementTab::build() {
    auto* options = new QGroupBox(QStringLiteral("监考教师选项"), this);
    auto* optionLayout = new QVBoxLayout(options);
    auto* display = new QGroupBox(QStringLiteral("显示选项"), this);
    auto* displayLayout = new QVBoxLayout(display);
    // Set while the boxes take their initial ticks, so optionToggled returns at once and nothing
    // is saved or marked modified.
    m_loading = true;
    const ArrangementOptions& state = m_session.invigilation().options;
    for (const OptionInfo& info : optionInfo()) {
        // The two subject display options go into the display group; all others go into the option
        // group.
        const bool shownOption =
            info.option == Option::SubjectsInTable || info.option == Option::SubjectsInDetails;
        auto* box = new QCheckBox(qt(info.caption), shownOption ? display : options);
        box->setObjectName(QString::fromLatin1(info.name));
        box->setChecked(state.*(info.field));
        m_boxes[info.option] = box;
        const Option option = info.option;
        connect(box, &QCheckBox::toggled, this,
                [this, option](bool on) { optionToggled(option, on); });
        // AvoidLessons shares its row with a settings button that opens the occupied-periods
        // dialog, when the window supplies one.
        if (info.option == Option::AvoidLessons) {
            auto* row = new QHBoxLayout;
            row->addWidget(box);
            auto* settings = namedButton("设置", "occupiedSettings", options);
            connect(settings, &QPushButton::clicked, this, [this] {
                if (m_link.openOccupiedPeriods) {
                    m_link.openOccupiedPeriods();
                }
            });
            row->addWidget(settings);
            row->addStretch();
            optionLayout->addLayout(row);
        } else {
            (shownOption ? displayLayout : optionLayout)->addWidget(box);
        }
    }
    m_loading = false;

    auto* arrangeButton = namedButton("排设监考表", "arrange", this);
    connect(arrangeButton, &QPushButton::clicked, this, [this] { arrange(); });
    auto* hint = namedButton("提       示", "hint", this);
    connect(hint, &QPushButton::clicked, this, [this] { showHint(); });
    auto* table = namedButton("显示监考表", "showTable", this);
    connect(table, &QPushButton::clicked, this, [this] { showView(View::Table); });
    auto* counts = namedButton("统计各教师监考次数", "showCounts", this);
    connect(counts, &QPushButton::clicked, this, [this] { showView(View::Counts); });
    auto* details = namedButton("显示各教师监考明细表", "showDetails", this);
    connect(details, &QPushButton::clicked, this, [this] { showView(View::Details); });
    auto* excel = namedButton("存为Excel 文件", "saveExcel", this);
    connect(excel, &QPushButton::clicked, this, [this] { saveAsExcel(); });
    auto* printButton = namedButton("打       印", "print", this);
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    m_remove = namedButton("清除当前所选择的监考教师", "removeSelected", this);
    connect(m_remove, &QPushButton::clicked, this, [this] { removeSelected(); });
    m_set = namedButton("在所选单元格安排监考教师", "setByHand", this);
    connect(m_set, &QPushButton::clicked, this, [this] { setSelectedByHand(); });

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("resultGrid"));
    // Headers are hidden because every view supplies its own fixed header rows and columns as
    // ordinary cells.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { cellClicked(row, column); });

    auto* side = new QVBoxLayout;
    side->addWidget(options);
    side->addWidget(arrangeButton);
    side->addWidget(hint);
    side->addWidget(display);
    side->addWidget(table);
    side->addWidget(counts);
    side->addWidget(details);
    side->addWidget(excel);
    side->addWidget(printButton);
    side->addWidget(m_remove);
    side->addWidget(m_set);
    side->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_grid, 1);
}

// Stores the new tick in the matching field. Unticking the partner emits toggled again and
// re-enters here with false, which stores and saves that too. Ticking SubjectFirst therefore ends
// with subjectFirst true and subjectAvoid false.
void ArrangementTab::optionToggled(Option option, bool on) {
    if (m_loading) {
        return;
    }
    ArrangementOptions& state = m_session.invigilation().options;
    for (const OptionInfo& info : optionInfo()) {
        if (info.option == option) {
            state.*(info.field) = on;
        }
    }
    if (on) {
        if (const std::optional<Option> partner = partnerOf(option)) {
            m_boxes.at(*partner)->setChecked(false);
        }
    }
    // The ticks are kept with the file.
    saveOptions(m_session.document(), state);
    m_session.setModified(true);
    // Ticking, not unticking, AvoidLessons opens the settings at once.
    if (option == Option::AvoidLessons && on && m_link.openOccupiedPeriods) {
        m_link.openOccupiedPeriods();
    }
    // Only the table view redraws here; a change to SubjectsInDetails shows on the next showView
    // or redraw.
    if (option == Option::SubjectsInTable && m_view == View::Table) {
        redraw();
    }
}

Sheet* ArrangementTab::sheet() {
    // Null until an arrangement has produced a sheet.
    std::optional<Sheet>& kept = m_session.invigilation().sheet;
    return kept ? &*kept : nullptr;
}

std::vector<std::vector<std::string>> ArrangementTab::gridTexts() const {
    std::vector<std::vector<std::string>> texts;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        std::vector<std::string>& row = texts.emplace_back();
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem* item = m_grid->item(r, c);
            // Cells without an item read as empty strings.
            row.push_back(item ? utf8(item->text()) : std::string());
        }
    }
    return texts;
}

bool ArrangementTab::arrange() {
    // A fixed seed makes the arrangement repeatable; otherwise the clock seeds it.
    common::RandomSource random =
        m_seed ? common::RandomSource(*m_seed) : common::RandomSource::fromClock();
    const ArrangementSteps steps{
        [this] { return m_link.save ? m_link.save() : true; },
        [this](bool ask) { return m_link.loadTables ? m_link.loadTables(ask) : std::nullopt; },
        [this] {
            if (m_link.setModified) {
                m_link.setModified();
            }
        }};
    if (!runArrangement(m_session, steps, random)) {
        return false;
    }
    // The pending cell and highlights refer to the old sheet, so they are dropped before the new
    // table is shown.
    m_pending.drop();
    showView(View::Table);
    return true;
}

void ArrangementTab::showHint() {
    m_session.dialogs().message(common::MessageKind::Information, std::string(kArrangementHint));
}

bool ArrangementTab::showView(View view) {
    const ArrangementOptions& options = m_session.invigilation().options;
    const Sheet* kept = sheet();
    std::optional<ViewGrid> grid;
    // The table is always built, even without a sheet, when it is a two-by-two empty grid. Counts
    // need a sheet. Details need a non-empty sheet and tables that load, which may ask the
    // occupied-periods question.
    switch (view) {
    case View::Table:
        grid = invigilationTable(kept, options.subjectsInTable);
        break;
    case View::Counts:
        if (kept) {
            grid = countsView(*kept);
        }
        break;
    case View::Details:
        if (kept && !kept->empty() && m_link.loadTables && m_link.loadTables(true)) {
            grid = detailsView(*kept, options.subjectsInDetails);
        }
        break;
    }
    if (!grid) {
        // On failure the view, its buttons and the grid stay as they were.
        return false;
    }
    m_view = view;
    m_remove->setVisible(view == View::Table);
    m_set->setVisible(view == View::Table);
    fill(*grid);
    return true;
}

void ArrangementTab::redraw() {
    const ArrangementOptions& options = m_session.invigilation().options;
    const Sheet* kept = sheet();
    // Keeps the current view after an edit. Unlike showView, details are rebuilt without reloading
    // the tables, and any view that cannot be built falls back to the table.
    if (m_view == View::Counts && kept && countsView(*kept)) {
        fill(*countsView(*kept));
    } else if (m_view == View::Details && kept && detailsView(*kept, options.subjectsInDetails)) {
        fill(*detailsView(*kept, options.subjectsInDetails));
    } else {
        showView(View::Table);
    }
}

void ArrangementTab::fill(const ViewGrid& grid) {
    // Kept so that saveAsExcel and print use exactly what is on screen.
    m_shown = grid;
    m_grid->clear();
    m_grid->setRowCount(grid.rowCount());
    m_grid->setColumnCount(grid.columnCount());
    const QColor face = palette().color(QPalette::Button);
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            auto* item = new QTableWidgetItem(qt(grid.text(r, c)));
            const bool header = r < grid.fixedRows || c < grid.fixedColumns;
            if (header) {
                item->setBackground(face);
            } else if (grid.view == View::Table && m_pending.isPending(c - 1, r - 1)) {
                item->setBackground(Qt::blue);
                item->setForeground(Qt::white);
            } else if (grid.view == View::Table && m_pending.isHighlighted(c - 1, r - 1)) {
                item->setBackground(Qt::yellow);
            }
            m_grid->setItem(r, c, item);
        }
    }
    const QFontMetrics metrics(m_grid->font());
    for (int c = 0; c < grid.columnCount() && c < static_cast<int>(grid.widths.size()); ++c) {
        const ColumnWidth& width = grid.widths[static_cast<std::size_t>(c)];
        if (!width.measure.empty()) {
            // Width is times × the widest measured line + extra; an empty measure leaves the
            // column's width as it was.
            m_grid->setColumnWidth(c,
                                   width.times * widestLine(metrics, width.measure) + width.extra);
        }
    }
    m_grid->resizeRowsToContents();
}

// Redraws even when nothing changed, because a click may have set or cleared the pending cell and
// highlights.
void ArrangementTab::sheetChanged(bool changed) {
    if (changed && m_link.setModified) {
        m_link.setModified();
    }
    redraw();
}

void ArrangementTab::cellClicked(int row, int column) {
    Sheet* kept = sheet();
    // Column maps to exam time and row to room, so header cells fall outside contains and are
    // ignored.
    if (m_view != View::Table || !kept || !kept->contains(column - 1, row - 1)) {
        return;
    }
    // The tables must load before clickCell runs, so a failed load leaves the selection untouched.
    if (!m_link.loadTables || !m_link.loadTables(true)) {
        return;
    }
    sheetChanged(clickCell(*kept, m_pending, column - 1, row - 1, m_session.dialogs()));
}

void ArrangementTab::removeSelected() {
    if (m_view != View::Table) {
        return;
    }
    Sheet* kept = sheet();
    if (!kept) { // no sheet, so nothing is pending
        m_session.dialogs().message(common::MessageKind::Warning, std::string(kChooseCell));
        return;
    }
    sheetChanged(removePending(*kept, m_pending, m_session.dialogs()));
}

// Edits the grid's current cell, never the pending one.
void ArrangementTab::setSelectedByHand() {
    if (m_view != View::Table) {
        return;
    }
    Sheet* kept = sheet();
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    // With a sheet, a header cell or no current cell (row or column -1) returns quietly. Without a
    // sheet, setByHand still runs so that it can show kArrangeFirst.
    if (kept && (row < 1 || column < 1)) {
        return;
    }
    const std::vector<std::string> names =
        m_link.invigilatorNames ? m_link.invigilatorNames() : std::vector<std::string>{};
    const bool changed = setByHand(kept, column - 1, row - 1, names, m_session.dialogs());
    if (kept) {
        sheetChanged(changed);
    }
}

// Exports whichever view was last filled, not necessarily the table.
std::optional<std::filesystem::path> ArrangementTab::saveAsExcel() {
    return saveViewAsWorkbook(m_shown, m_session.dialogs(), m_session.progress(),
                              m_session.startFolder());
}

bool ArrangementTab::print() {
    const Sheet* kept = sheet();
    // A missing sheet or one without rooms prints nothing and returns false.
    if (!kept || kept->roomCount <= 0) {
        return false;
    }
    m_session.reportBuffer() =
        m_view == View::Table ? tableReport(*kept, m_session.invigilation().options.subjectsInTable)
                              : gridReport(m_shown);
    // A hook set by setOpenReport replaces the modal report editor.
    if (m_openReport) {
        m_openReport();
    } else {
        reports::ui::ReportEditor::open(m_session, m_session.dialogs(), this);
    }
    return true;
}

} // namespace tabwright::invigilation::ui
