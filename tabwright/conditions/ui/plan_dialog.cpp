/*
 * Edits one class's teaching plan at a time. A PlanTable loaded from the session's document holds
 * the rows, and every action (a cell click, a column menu item, a chooser, a context-menu command
 * or the Enter key) changes that table, after which refill rebuilds the grid, the row header and
 * the totals line from it. Changes reach the document only through saveTable, which both "确定" and
 * the moves to another class call first. Closing asks about saving only when markClicked has
 * recorded that the table was touched. The file and report openers are function objects that the
 * setters can replace.
 */
#include "tabwright/conditions/ui/plan_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/document/markers.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/reports/ui/report_editor.h"
#include "tabwright/shell/help_files.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// Turning off auto-default keeps any button from becoming the dialog's default, so Enter in the
// grid is left to eventFilter.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

std::optional<std::string> PlanDialog::chooseClass(shell::Session& session,
                                                   common::UserDialogs& dialogs) {
    return choosePlanClass(session.document(), dialogs);
}

PlanDialog::PlanDialog(shell::Session& session, common::UserDialogs& dialogs, std::string className,
                       QWidget* parent)
    : GuardedDialog(parent), m_session(session), m_dialogs(dialogs),
      m_dataFolder(utf8(QCoreApplication::applicationDirPath())),
      m_openFile([](const std::filesystem::path& file) {
          return QDesktopServices::openUrl(
              QUrl::fromLocalFile(qt(std::filesystem::absolute(file).generic_string())));
      }),
      m_openReport([this] { reports::ui::ReportEditor::open(m_session, m_dialogs, this); }) {
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1100, 600);

    m_grid = new QTableWidget(0, kPlanColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees key presses before the table does, which lets eventFilter take over Return
    // and Enter.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { cellClicked(row, column); });
    connect(m_grid, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu(at); });

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("totals"));

    auto* previous = button(QStringLiteral("上一班级"), QStringLiteral("previous"), this);
    auto* next = button(QStringLiteral("下一班级"), QStringLiteral("next"), this);
    auto* other = button(QStringLiteral("另一班级"), QStringLiteral("other"), this);
    auto* ok = button(QStringLiteral("确定"), QStringLiteral("ok"), this);
    auto* cancel = button(QStringLiteral("取消"), QStringLiteral("cancel"), this);
    auto* printButton = button(QStringLiteral("打 印"), QStringLiteral("print"), this);
    auto* video = button(QStringLiteral("视频演示"), QStringLiteral("video"), this);
    auto* copy =
        button(QStringLiteral("将该班教学计划复制到其它班级"), QStringLiteral("copy"), this);
    auto* help =
        button(QStringLiteral("＜复制教学计划选项＞　提　示"), QStringLiteral("copyHelp"), this);
    m_overwrite = new QRadioButton(QStringLiteral("以覆盖的方式复制"), this);
    m_modify = new QRadioButton(QStringLiteral("以修改的方式复制"), this);
    m_overwrite->setObjectName(QStringLiteral("overwrite"));
    m_modify->setObjectName(QStringLiteral("modify"));
    // The group makes the two radio buttons exclusive. Neither starts checked, so the copy mode is
    // None until the user picks one.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_overwrite);
    modes->addButton(m_modify);

    connect(previous, &QPushButton::clicked, this, [this] { moveBy(-1); });
    connect(next, &QPushButton::clicked, this, [this] { moveBy(1); });
    connect(other, &QPushButton::clicked, this, [this] { moveToChosen(); });
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(video, &QPushButton::clicked, this, [this] { playVideo(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyToClasses(); });
    connect(help, &QPushButton::clicked, this, [this] {
        m_dialogs.message(common::MessageKind::Information, std::string(planCopyHelpText()));
    });

    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(copy);
    copyRow->addWidget(m_overwrite);
    copyRow->addWidget(m_modify);
    copyRow->addWidget(help);
    copyRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addWidget(other);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(printButton);
    buttons->addWidget(video);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totals);
    layout->addLayout(copyRow);
    layout->addLayout(buttons);

    showClass(std::move(className));
}

// Loading replaces whatever the table held, unsaved edits included, which is why the move commands
// save first.
void PlanDialog::showClass(std::string className) {
    m_table.load(m_session.document(), std::move(className));
    setWindowTitle(qt(m_table.title()));
    refill();
}

// QTableWidget::clear also removes the header labels, so the column titles are set again on every
// refill.
void PlanDialog::refill() {
    m_grid->clear();
    QStringList titles;
    for (std::string_view title : planColumnTitles()) {
        titles << qt(title);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setRowCount(m_table.rowCount());
    for (int r = 0; r < m_table.rowCount(); ++r) {
        for (int c = 0; c < kPlanColumns; ++c) {
            m_grid->setItem(r, c, new QTableWidgetItem(qt(m_table.cell(r, c))));
        }
    }
    // While the course column is fixed the row header, which never scrolls sideways, carries
    // the course names.
    QStringList labels;
    // Without the fixed course column, rows are numbered from 1 (row 0 shows "1").
    for (int r = 0; r < m_table.rowCount(); ++r) {
        labels << (m_courseColumnFixed ? qt(m_table.cell(r, PlanCourse)) : QString::number(r + 1));
    }
    m_grid->setVerticalHeaderLabels(labels);
    m_totals->setText(qt(m_table.totalsText()));
}

void PlanDialog::playVideo() {
    // The help video is handed to m_openFile, so a replaced opener also serves the video.
    shell::playHelpVideo("class-plan.webm", m_dataFolder, m_dialogs, m_openFile);
}

// The session's report buffer is replaced by a fresh table-kind report, which drops any report it
// held before. The report opener runs only after the preview lines are filled in.
void PlanDialog::print() {
    reports::ReportBuffer& report = m_session.reportBuffer();
    report = reports::ReportBuffer::ofKind(reports::ReportKind::Table);
    report.lines = m_table.previewLines();
    m_openReport();
}

void PlanDialog::cellClicked(int row, int column) {
    // Rows outside the table are ignored, so a stray click cannot mark the plan as touched.
    if (row < 0 || row >= m_table.rowCount()) {
        return;
    }
    // The table is marked as touched before any chooser or menu opens, so even a cancelled choice
    // makes closing ask about saving.
    m_table.markClicked();
    if (column == PlanCourse) {
        chooseCourse(row);
        return;
    }
    if (column == PlanTeacher) {
        chooseTeacher(row);
        return;
    }
    if (column == PlanTeacherGroup) {
        chooseTeacherGroup(row);
        return;
    }
    // A column without menu items, and without a chooser of its own, does nothing on a click.
    const auto& items = planColumnMenu(column);
    if (items.empty()) {
        return;
    }
    QMenu menu(this);
    for (std::size_t k = 0; k < items.size(); ++k) {
        QAction* action = menu.addAction(qt(items[k].caption));
        // Each action captures its row, column and item index, and the choice then goes through
        // chooseMenuItem like any direct call.
        connect(action, &QAction::triggered, this,
                [this, row, column, k] { chooseMenuItem(row, column, static_cast<int>(k)); });
    }
    const QRect cell = m_grid->visualItemRect(m_grid->item(row, column));
    // The menu opens at the clicked cell's bottom-right corner.
    menu.exec(m_grid->viewport()->mapToGlobal(cell.bottomRight()));
}

void PlanDialog::chooseMenuItem(int row, int column, int index) {
    const auto& items = planColumnMenu(column);
    // The indexes are checked again because chooseMenuItem is public and can be called without a
    // click.
    if (index < 0 || index >= static_cast<int>(items.size()) || row < 0 ||
        row >= m_table.rowCount()) {
        return;
    }
    const PlanMenuItem& item = items[static_cast<std::size_t>(index)];
    m_table.markClicked();
    switch (item.kind) {
    case PlanMenuItem::Kind::SetValue:
    case PlanMenuItem::Kind::SetCheckedCount:
    case PlanMenuItem::Kind::SetCheckedLength:
        m_table.applyMenuItem(row, column, item, m_dialogs);
        break;
    case PlanMenuItem::Kind::ChoosePartner:
        m_table.choosePartner(row, m_dialogs);
        break;
    case PlanMenuItem::Kind::ChooseVenue:
    case PlanMenuItem::Kind::ChooseCombined:
    case PlanMenuItem::Kind::ChooseSync:
    case PlanMenuItem::Kind::ChooseStudentGroup:
        m_table.chooseFromDocument(row, item.kind, m_session.document(), m_dialogs);
        break;
    }
    // The grid is rebuilt and the clicked cell made current again whatever the item did, since
    // some kinds report no result here.
    refill();
    m_grid->setCurrentCell(row, column);
}

void PlanDialog::chooseCourse(int row) {
    // When the chooser returns false, nothing is redrawn.
    if (m_table.chooseCourse(row, m_session.document(), m_dialogs)) {
        refill();
        m_grid->setCurrentCell(row, PlanCourse);
    }
}

void PlanDialog::chooseTeacher(int row) {
    if (m_table.chooseTeacher(row, m_session.document(), m_dialogs)) {
        refill();
        m_grid->setCurrentCell(row, PlanTeacher);
    }
}

void PlanDialog::chooseTeacherGroup(int row) {
    if (m_table.chooseTeacherGroup(row, m_session.document(), m_dialogs)) {
        refill();
        m_grid->setCurrentCell(row, PlanTeacherGroup);
    }
}

void PlanDialog::gridMenu(const QPoint& at) {
    // With no current row (-1), insertion and deletion act on row 0.
    const int row = std::max(m_grid->currentRow(), 0);
    QMenu menu(this);
    menu.addAction(QStringLiteral("插入课程"), this, [this, row] {
        m_table.markClicked();
        // The cursor moves to the index that insertRow returns, in the course column.
        const int inserted = m_table.insertRow(row);
        refill();
        m_grid->setCurrentCell(inserted, PlanCourse);
    });
    menu.addAction(QStringLiteral("删除课程"), this, [this, row] {
        // Unlike insertion, deletion and clearing do not call markClicked here; the grid is
        // redrawn only when the table reports a change.
        if (m_table.deleteRow(row, m_dialogs)) {
            refill();
        }
    });
    menu.addAction(QStringLiteral("添加课程"), this, [this] {
        m_table.markClicked();
        const int appended = m_table.appendRow();
        refill();
        m_grid->setCurrentCell(appended, PlanCourse);
    });
    menu.addAction(QStringLiteral("清除该班所有课程"), this, [this] {
        if (m_table.clearRows(m_dialogs)) {
            refill();
        }
    });
    QMenu* lock = menu.addMenu(QStringLiteral("锁定课程名单"));
    // The caption shows the opposite of the current state, and choosing it flips the flag and
    // redraws the row header.
    lock->addAction(m_courseColumnFixed ? QStringLiteral("解除课程栏固定")
                                        : QStringLiteral("固定课程栏"),
                    this, [this] {
                        m_courseColumnFixed = !m_courseColumnFixed;
                        refill();
                    });
    menu.exec(m_grid->viewport()->mapToGlobal(at));
}

bool PlanDialog::saveTable() {
    // The session is flagged as modified before the save, whether or not the save succeeds.
    m_session.setModified(true);
    return m_table.save(m_session.document(), m_dialogs);
}

void PlanDialog::save() {
    if (saveTable()) {
        accept();
    }
}

void PlanDialog::moveBy(int step) {
    // When there is no neighbouring class, nothing is saved and the window stays on the current
    // class. When the save fails, the move is abandoned.
    const std::optional<std::string> next =
        neighbourClass(m_session.document(), m_table.className(), step);
    if (next && saveTable()) {
        showClass(*next);
    }
}

void PlanDialog::moveToChosen() {
    // The save comes before the chooser, so a failed save shows no chooser. A cancelled chooser
    // leaves the current class shown but already saved.
    if (!saveTable()) {
        return;
    }
    if (std::optional<std::string> chosen = chooseClass(m_session, m_dialogs)) {
        showClass(*chosen);
    }
}

void PlanDialog::copyToClasses() {
    // With neither radio button checked, the mode is None and copyToClasses receives it as such.
    const PlanCopyMode mode = m_overwrite->isChecked() ? PlanCopyMode::Overwrite
                              : m_modify->isChecked()  ? PlanCopyMode::Modify
                                                       : PlanCopyMode::None;
    if (m_table.copyToClasses(m_session.document(), mode, m_dialogs)) {
        // The session is flagged as modified only when the copy reports success.
        m_session.setModified(true);
    }
}

bool PlanDialog::mayClose() {
    // An untouched plan closes without a question.
    if (!m_table.clicked()) {
        return true;
    }
    const common::Answer answer = m_dialogs.ask(
        "是否保存对“" + m_table.className() + "”教学计划所作的修改?", common::Buttons::YesNoCancel);
    // No closes and discards the edits. Yes closes only when the save succeeds. Cancel keeps the
    // window open.
    return answer == common::Answer::No || (answer == common::Answer::Yes && saveTable());
}

// Return or Enter moves down one row in the same column. On the last row a new row is appended
// first; for example, with five rows and row 4 current, row 5 is appended and becomes current. The
// key is consumed even when there is no current row, so the table never handles it.
bool PlanDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = m_grid->currentRow();
            // With no current column, the move goes to column 0.
            const int column = std::max(m_grid->currentColumn(), 0);
            if (row >= 0) {
                if (row + 1 >= m_table.rowCount()) {
                    m_table.markClicked();
                    m_table.appendRow();
                    refill();
                }
                m_grid->setCurrentCell(row + 1, column);
            }
            return true;
        }
    }
    return GuardedDialog::eventFilter(watched, event);
}

} // namespace tabwright::conditions::ui
