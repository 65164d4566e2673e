/*
 * A dialog that shows one timetable grid, for a class, a teacher or a venue, taken from the view
 * object m_view. The dialog hands clicks, double clicks, popup choices and button presses to
 * m_view and then redraws everything with refresh(). refresh() copies the title, the captions, the
 * cell texts and the colours from the view, shows or hides the class-only controls, and sizes the
 * cells with fitCells(). m_refreshing stops the checkbox handlers from reacting to refresh()'s own
 * setChecked calls. ViewWindowState holds the settings, the font, the fixed sizes and the floating
 * window's position for whoever passes it in. Callers use the static open(), or construct the
 * window and call start() before using it.
 */
#include "tabwright/views/ui/timetable_window.h"

#include "common/ui/named_button.h"
#include "common/ui/part_line_delegate.h"
#include "common/ui/qt_text.h"
#include "tabwright/conditions/teacher_plans.h"
#include "tabwright/conditions/ui/floating_timetable.h"
#include "tabwright/engine/ui/exchange_settings_dialog.h"
#include "tabwright/reports/ui/report_editor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace tabwright::views::ui {

using common::ui::namedButton;

namespace {

using common::Position;
using common::ui::qt;
using common::ui::utf8;

// Turns a zero-based grid cell into the view's one-based position, column to day and row to
// period. For example, row 2, column 0 becomes day 1, period 3; animate() reverses the mapping.
Position positionOf(int row, int column) { return {column + 1, row + 1}; }

// The object name lets findChild, and the tests, find each box.
QCheckBox* checkBox(const char* caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// The view shares the state's settings and gets a seed taken from the clock. build() only creates
// widgets; nothing is shown until start().
TimetableWindow::TimetableWindow(shell::Session& session, ViewWindowState& state, QWidget* parent)
    : QDialog(parent), m_session(session), m_state(state),
      m_view(session, state.settings, common::RandomSource::fromClock().seed()) {
    build();
}

TimetableWindow::~TimetableWindow() = default;

// Runs the window modally and maximised. It returns false, showing nothing, when start() finds
// nothing to show.
bool TimetableWindow::open(shell::Session& session, ViewWindowState& state, ViewMode mode,
                           const std::string& name, QWidget* parent) {
    TimetableWindow window(session, state, parent);
    if (!window.start(mode, name)) {
        return false;
    }
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
    return true;
}

bool TimetableWindow::start(ViewMode mode, const std::string& name) {
    // An empty name lets the view ask through its menu; otherwise the named class, teacher or
    // venue is opened directly.
    const bool shown = name.empty() ? m_view.openFromMenu(mode) : m_view.openFor(mode, name);
    if (shown) {
        refresh();
        // The floating teacher timetable is reopened only in class mode and only when the saved
        // setting asks for it.
        if (m_state.settings.floatingTimetable && mode == ViewMode::Class) {
            showFloating(true);
        }
    }
    return shown;
}

void TimetableWindow::build() {
    resize(1000, 680);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setWordWrap(true);
    // The delegate calls back with a zero-based row; the view counts periods from 1, so row + 1 is
    // passed to redLineAfter.
    m_grid->setItemDelegate(new common::ui::PartLineDelegate(
        [this](int row) { return m_view.redLineAfter(row + 1); }, m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport's Resize, Show and ToolTip events are handled in eventFilter().
    m_grid->viewport()->installEventFilter(this);
    m_grid->horizontalHeader()->setFixedHeight(25);
    m_grid->verticalHeader()->setMinimumWidth(30); // wider when a period's name needs it
    if (m_state.font) {
        m_grid->setFont(*m_state.font);
    }
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { clickCell(row, column); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { doubleClickCell(row, column); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup(at); });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);

    const char* optionNames[] = {"option1", "option2", "option3", "groups"};
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        // Only the fourth box has a fixed caption; refresh() takes the captions of the first three
        // from the view.
        m_options[i] = checkBox(i == 3 ? "显示学生分组" : "", optionNames[i], this);
        connect(m_options[i], &QCheckBox::toggled, this, [this] {
            // refresh() calls setChecked on these boxes. Without this guard each call would call
            // setOptions and refresh() again from inside refresh().
            if (m_refreshing) {
                return;
            }
            m_view.setOptions({m_options[0]->isChecked(), m_options[1]->isChecked(),
                               m_options[2]->isChecked(), m_options[3]->isChecked()});
            refresh();
        });
    }
    const char* navigationNames[] = {"previous", "next", "other"};
    for (std::size_t i = 0; i < m_navigation.size(); ++i) {
        m_navigation[i] = namedButton("", navigationNames[i], this);
    }
    // Each navigation button moves the view and then redraws, because the title and the cells
    // change.
    connect(m_navigation[0], &QPushButton::clicked, this, [this] {
        m_view.previous();
        refresh();
    });
    connect(m_navigation[1], &QPushButton::clicked, this, [this] {
        m_view.next();
        refresh();
    });
    connect(m_navigation[2], &QPushButton::clicked, this, [this] {
        m_view.other();
        refresh();
    });

    auto* unplaced = namedButton("未排课程", "unplaced", this);
    connect(unplaced, &QPushButton::clicked, this, [this] { m_view.showUnplaced(); });
    auto* print = namedButton("打        印", "print", this);
    connect(print, &QPushButton::clicked, this, [this] {
        // The printable form goes into the session's report buffer, which the editor then opens.
        m_session.reportBuffer() = m_view.print();
        reports::ui::ReportEditor::open(m_session, m_session.dialogs(), this);
    });
    auto* place = namedButton("安排课程", "place", this);
    connect(place, &QPushButton::clicked, this, [this] {
        // Each adjustment action changes the timetable, then refill() is called and then
        // refresh(), in the same order as undo and redo.
        m_view.adjustment().placeCourse();
        m_view.refill();
        refresh();
    });
    auto* clear = namedButton("清除课程", "clear", this);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_view.adjustment().clearCourse();
        m_view.refill();
        refresh();
    });
    auto* holding = namedButton("排到暂存", "holding", this);
    connect(holding, &QPushButton::clicked, this, [this] {
        m_view.adjustment().rebuildHoldingArea();
        m_view.refill();
        refresh();
    });
    auto* settings = namedButton("调课设置", "exchangeSettings", this);
    connect(settings, &QPushButton::clicked, this, [this] {
        engine::ui::ExchangeSettingsDialog dialog(m_session.document(), this);
        // Only an accepted settings dialog marks the session modified.
        if (dialog.exec() == QDialog::Accepted) {
            m_session.setModified(true);
        }
    });
    m_animation = checkBox("显示调课动画", "animation", this);
    m_animation->setChecked(m_state.settings.adjustment.animation);
    connect(m_animation, &QCheckBox::toggled, this,
            [this](bool on) { m_state.settings.adjustment.animation = on; });
    // The lock box has two roles: in teacher mode it locks that teacher, otherwise it holds the
    // continuous setting; refresh() sets its caption to match.
    m_lock = checkBox("", "lock", this);
    connect(m_lock, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing) {
            return;
        }
        if (m_view.mode() == ViewMode::Teacher) {
            m_view.setLocked(on);
        } else {
            m_state.settings.adjustment.continuous = on;
        }
    });
    m_showTeacher = checkBox("显示教师课表", "showTeacher", this);
    m_showTeacher->setChecked(m_state.settings.floatingTimetable);
    // Toggling stores the choice in the shared settings and shows or closes the floating window at
    // once.
    connect(m_showTeacher, &QCheckBox::toggled, this, [this](bool on) {
        m_state.settings.floatingTimetable = on;
        showFloating(on);
    });
    m_smart = checkBox("智能调课", "smart", this);
    m_smart->setChecked(m_state.settings.adjustment.smart);
    connect(m_smart, &QCheckBox::toggled, this,
            [this](bool on) { m_state.settings.adjustment.smart = on; });
    m_undo = namedButton("撤        消", "undo", this);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        m_view.adjustment().undo();
        m_view.refill();
        refresh();
    });
    m_redo = namedButton("重        复", "redo", this);
    connect(m_redo, &QPushButton::clicked, this, [this] {
        m_view.adjustment().redo();
        m_view.refill();
        refresh();
    });
    auto* close = namedButton("关        闭", "close", this);
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    // These widgets are visible only in class mode. The lock and smart boxes are not in the list,
    // so refresh() does not hide them this way.
    m_classOnly = {place, clear, holding, settings, m_animation, m_showTeacher, m_undo, m_redo};

    auto* top = new QHBoxLayout;
    for (QCheckBox* box : m_options) {
        top->addWidget(box);
    }
    top->addSpacing(12);
    for (QPushButton* b : m_navigation) {
        top->addWidget(b);
    }
    top->addWidget(unplaced);
    top->addWidget(print);
    top->addStretch();
    auto* second = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{place, clear, holding, settings, m_animation, m_lock,
                                         m_showTeacher, m_smart, m_undo, m_redo}) {
        second->addWidget(w);
    }
    second->addStretch();
    second->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(second);
    // The grid takes all the extra height; the status label stays below it.
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
}

void TimetableWindow::refresh() {
    // Everything below may call setChecked on the boxes, and the toggled handlers check this flag
    // to ignore it.
    m_refreshing = true;
    const ViewMode mode = m_view.mode();
    const bool classMode = mode == ViewMode::Class;
    setWindowTitle(qt(m_view.title()));
    const auto captions = m_view.optionCaptions();
    const DisplayOptions& options = m_view.options();
    const bool states[] = {options.course, options.second, options.third, options.studentGroups};
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        // The view may give fewer than four captions; a box without one keeps its old text.
        if (i < captions.size()) {
            m_options[i]->setText(qt(captions[i]));
        }
        m_options[i]->setChecked(states[i]);
    }
    const auto navigation = m_view.navigationCaptions();
    for (std::size_t i = 0; i < m_navigation.size(); ++i) {
        m_navigation[i]->setText(qt(navigation[i]));
    }
    for (QWidget* w : m_classOnly) {
        w->setVisible(classMode);
    }
    // The lock box is hidden in venue mode and has a caption in the other two modes.
    m_lock->setVisible(mode != ViewMode::Venue);
    if (mode == ViewMode::Teacher) {
        m_lock->setText(QStringLiteral("锁定该教师课表"));
        m_lock->setToolTip(
            QStringLiteral("锁定该教师课程后，该教师的任课将不作任何变动，锁定要可解除"));
        m_lock->setChecked(m_view.locked());
    } else {
        m_lock->setText(QStringLiteral("连续从暂存调入课程"));
        m_lock->setToolTip({});
        m_lock->setChecked(m_state.settings.adjustment.continuous);
    }
    // Undo and redo are enabled only in class mode, and only when the adjustment history allows
    // them.
    m_undo->setEnabled(classMode && m_view.adjustment().canUndo());
    m_redo->setEnabled(classMode && m_view.adjustment().canRedo());

    const int columns = m_view.columns();
    const int rows = m_view.rows();
    // clear() drops the items and the header labels, so the grid is rebuilt from the view each
    // time.
    m_grid->clear();
    m_grid->setColumnCount(columns);
    m_grid->setRowCount(rows);
    QStringList days;
    for (int d = 1; d <= columns; ++d) {
        days << qt(m_view.columnHeader(d));
    }
    m_grid->setHorizontalHeaderLabels(days);
    QStringList periods;
    for (int p = 1; p <= rows; ++p) {
        periods << qt(m_view.rowHeader(p));
    }
    m_grid->setVerticalHeaderLabels(periods);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(qt(m_view.text(positionOf(r, c))));
            item->setTextAlignment(Qt::AlignCenter);
            // The view decides each cell's colour; Plain leaves the item's default look.
            switch (m_view.colour(positionOf(r, c))) {
            case CellColour::Plain:
                break;
            case CellColour::ButtonFace:
                item->setBackground(palette().button());
                break;
            case CellColour::Holding:
                item->setBackground(QColor(0x87, 0xCE, 0xEB));
                item->setForeground(Qt::white);
                break;
            case CellColour::Selected:
                item->setBackground(Qt::blue);
                item->setForeground(Qt::white);
                break;
            case CellColour::Candidate:
                item->setBackground(QColor(0x00, 0xFF, 0x00));
                break;
            case CellColour::SameCourse:
                item->setBackground(Qt::yellow);
                break;
            }
            m_grid->setItem(r, c, item);
        }
    }
    // Cells are fitted after the items exist, because the size hints are measured from their
    // texts.
    fitCells();
    m_status->setText(qt(m_view.status()));
    // Only class mode has a floating timetable, so leaving class mode closes it here.
    if (!classMode) {
        showFloating(false);
    }
    m_refreshing = false;
}

void TimetableWindow::clickCell(int row, int column) {
    // Outside class mode cells cannot be picked, so clicks do nothing.
    if (m_view.mode() != ViewMode::Class) {
        return;
    }
    const Position at = positionOf(row, column);
    // The earlier selection and the history length tell whether this click moved something. A
    // first click only selects, so nothing glides. A second click that adds a history step
    // animates from the old cell to this one.
    const auto before = m_view.adjustment().selection();
    const std::size_t steps = m_view.adjustment().history().size();
    m_view.click(at);
    if (m_state.settings.adjustment.animation && before &&
        m_view.adjustment().history().size() != steps) {
        // This runs before refresh(), so the pictures show the cells as they were drawn before the
        // move.
        animate(*before, at);
    }
    refresh();
    // After refresh() the floating window shows the teacher of the clicked cell.
    followTeacher(at);
}

void TimetableWindow::doubleClickCell(int row, int column) {
    // A double click may switch the mode, for example into a teacher's view, and refresh() then
    // closes the floating window.
    m_view.doubleClick(positionOf(row, column));
    refresh();
    // Back in a class's week the floating timetable returns when it is asked for.
    if (m_view.mode() == ViewMode::Class && m_state.settings.floatingTimetable) {
        showFloating(true);
    }
}

void TimetableWindow::choosePopup(int row, int column, int item) {
    m_view.choosePopup(positionOf(row, column), item);
    refresh();
    if (m_view.mode() == ViewMode::Class && m_state.settings.floatingTimetable) {
        showFloating(true);
    }
}

QString TimetableWindow::toolTipAt(int row, int column) {
    if (m_view.mode() != ViewMode::Class) {
        return {};
    }
    // The view explains why the selected lesson cannot go to this cell; an empty text means no
    // tooltip.
    return qt(m_view.adjustment().whyNot(positionOf(row, column)));
}

bool TimetableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // Column widths depend on the viewport's width, so a resize or the first show refits them.
        fitCells(); // the spare width may have changed
    } else if (watched == m_grid->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_grid->indexAt(help->pos());
        const QString tip = index.isValid() ? toolTipAt(index.row(), index.column()) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), common::ui::messageText(utf8(tip)), m_grid);
        }
        // The tooltip event is consumed, so Qt's default tooltip never shows over the grid.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TimetableWindow::popup(const QPoint& at) {
    const QModelIndex index = m_grid->indexAt(at);
    QMenu menu(this);
    if (index.isValid()) {
        // A popup over a cell starts with the view's first two captions for that cell; each one
        // passes its one-based item number to choosePopup().
        const auto captions = m_view.popupCaptions(positionOf(index.row(), index.column()));
        for (int item = 1; item <= 2; ++item) {
            QAction* action = menu.addAction(qt(captions[static_cast<std::size_t>(item - 1)]));
            connect(action, &QAction::triggered, this,
                    [this, index, item] { choosePopup(index.row(), index.column(), item); });
        }
        menu.addSeparator();
    }
    connect(menu.addAction(QStringLiteral("字体设置")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_grid->font(), this);
        if (ok) {
            // The font is stored in the state, so build() applies it to later windows that share
            // this state.
            m_state.font = font;
            m_grid->setFont(font);
            fitCells();
        }
    });
    connect(menu.addAction(QStringLiteral("表格宽度")), &QAction::triggered, this,
            [this] { askSize(true); });
    connect(menu.addAction(QStringLiteral("表格高度")), &QAction::triggered, this,
            [this] { askSize(false); });
    // exec() blocks until the menu closes; the chosen action's handler runs before it returns.
    menu.exec(m_grid->viewport()->mapToGlobal(at));
}

void TimetableWindow::askSize(bool width) {
    bool ok = false;
    // The prefilled value is the fixed size when one is set, otherwise the current width of column
    // 0 or height of row 0.
    const QString answer = QInputDialog::getText(
        this, width ? QStringLiteral("请输入表格宽度值") : QStringLiteral("请输入表格高度值"),
        width ? QStringLiteral("宽度值（阿拉伯数字）：") : QStringLiteral("高度值（阿拉伯数字）："),
        QLineEdit::Normal,
        QString::number(width ? m_state.columnWidth.value_or(m_grid->columnWidth(0))
                              : m_state.rowHeight.value_or(m_grid->rowHeight(0))),
        &ok);
    // Cancelling leaves the sizes as they are.
    if (!ok) {
        return;
    }
    // An answer gridSizeFrom does not accept changes nothing; an accepted one becomes the fixed
    // width or height for every column or row.
    if (const auto size = gridSizeFrom(utf8(answer))) {
        (width ? m_state.columnWidth : m_state.rowHeight) = *size;
        refresh();
    }
}

void TimetableWindow::fitCells() {
    // The width and height from the popup when set; else each column as wide as its widest text
    // (no text cut short), the width left over shared among them, and each row as tall as its
    // wrapped texts need.
    constexpr int leastWidth = 60;
    // Used as the floor for a row's height when no height is fixed, together with the 60 px floor
    // for columns.
    constexpr int leastHeight = 45;
    const QAbstractItemView& cells = *m_grid; // where the size hints are public
    const int columns = m_grid->columnCount();
    // With a fixed width every column starts and stays at it; otherwise these values are computed
    // below.
    std::vector<int> widths(static_cast<std::size_t>(columns), m_state.columnWidth.value_or(0));
    if (!m_state.columnWidth && columns > 0) {
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            widths[static_cast<std::size_t>(c)] =
                std::max({leastWidth, cells.sizeHintForColumn(c),
                          m_grid->horizontalHeader()->sectionSizeHint(c)});
            total += widths[static_cast<std::size_t>(c)];
        }
        // When the texts are already wider than the viewport there is nothing spare, and the
        // columns keep their natural widths.
        const int spare = std::max(0, m_grid->viewport()->width() - total);
        for (int c = 0; c < columns; ++c) {
            // The remainder goes one pixel each to the first columns. For example, 23 spare pixels
            // over 6 columns gives each column 3 and the first 5 one more: 18 + 5 = 23.
            widths[static_cast<std::size_t>(c)] += spare / columns + (c < spare % columns ? 1 : 0);
        }
    }
    for (int c = 0; c < columns; ++c) {
        m_grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // A fixed height applies to every row; otherwise each row takes its wrapped text's height,
        // but never less than 45 px.
        m_grid->setRowHeight(
            r, m_state.rowHeight.value_or(std::max(leastHeight, cells.sizeHintForRow(r))));
    }
}

void TimetableWindow::showFloating(bool shown) {
    // Closing also happens whenever the window is not in class mode, whatever was asked.
    if (!shown || m_view.mode() != ViewMode::Class) {
        if (m_floating) {
            // The position is saved before closing, so the next floating window opens where this
            // one was.
            m_state.floatingPosition = m_floating->pos();
            m_floating->close();
            m_floating->deleteLater();
            // Nulling the pointer marks the window as gone, so the next call creates a new one.
            m_floating = nullptr;
        }
        return;
    }
    // At most one floating window exists; a later call while it is open does nothing more.
    if (!m_floating) {
        m_floating = new conditions::ui::FloatingTimetable(
            m_session.engine().week,
            [this](const std::string& className) {
                // A double click in the floating window opens that class in this window and
                // redraws it.
                m_view.openFor(ViewMode::Class, className);
                refresh();
            },
            this);
        // Without a saved position, the window is placed near the dialog's bottom-left corner, 5
        // px in and 10 px above the bottom edge.
        m_floating->move(m_state.floatingPosition.value_or(
            mapToGlobal(QPoint(5, height() - m_floating->height() - 10))));
        m_floating->show();
    }
}

void TimetableWindow::followTeacher(Position position) {
    if (!m_floating) {
        return;
    }
    const int t = m_view.floatingTeacher(position);
    const engine::Engine& e = m_session.engine();
    // An index outside the teacher table, such as a cell with no teacher, empties the floating
    // window.
    if (t < 0 || t >= static_cast<int>(e.teachertable.size())) {
        m_floating->showTeacher({}, {});
        return;
    }
    m_floating->showTeacher(e.teachertable[static_cast<std::size_t>(t)].name,
                            conditions::teacherWeek(e, t));
}

void TimetableWindow::animate(Position from, Position to) {
    // Pictures of the two cells glide to each other's place; nothing waits for them.
    const QRect a = m_grid->visualRect(m_grid->model()->index(from.period - 1, from.day - 1));
    const QRect b = m_grid->visualRect(m_grid->model()->index(to.period - 1, to.day - 1));
    // The duration grows with the longer of the two distances. For example, cells 120 px apart
    // side by side give 40 steps and a 400 ms glide.
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) / 3;
    for (const auto& [start, end] : {std::pair{a, b}, std::pair{b, a}}) {
        auto* panel = new QLabel(m_grid->viewport());
        // Each picture is grabbed from the viewport at the cell's rectangle and placed exactly
        // over that cell.
        panel->setPixmap(m_grid->viewport()->grab(start));
        panel->setGeometry(start);
        panel->show();
        // The animation belongs to the panel, and the panel deletes itself when the glide ends,
        // which removes both.
        auto* move = new QPropertyAnimation(panel, "pos", panel);
        move->setDuration(std::max(1, steps) * 10);
        move->setStartValue(start.topLeft());
        move->setEndValue(end.topLeft());
        connect(move, &QPropertyAnimation::finished, panel, &QObject::deleteLater);
        move->start();
    }
}

void TimetableWindow::done(int result) {
    // Before the dialog closes, the floating window is closed and its position saved, and the
    // view's selection is cleared.
    showFloating(false);
    m_view.adjustment().clearSelection();
    QDialog::done(result);
}

} // namespace tabwright::views::ui
