/*
 * Builds the main window and routes every menu and toolbar command to the session, the grid logic
 * or another window. A stack shows a painted picture until there is a timetable, then the grid
 * widget; the status bar shows the placed-lesson count or a starter hint. The member initialisers
 * hand each earlier object to later ones (dialogs and progress to Session, Session to MainGrid),
 * so their declaration order matters. Windows that change only the document call updateCaption
 * afterwards; those that change the timetable call showChangedTimetable or refreshAll. setRunning
 * locks the whole window while a scheduling command runs, and m_running also makes openView,
 * runCommand and closeEvent refuse.
 */
#include "tabwright/shell/ui/main_window.h"

#include "common/fields.h"
#include "common/ui/qt_text.h"
#include "tabwright/conditions/ui/course_dialog.h"
#include "tabwright/conditions/ui/entity_dialog.h"
#include "tabwright/conditions/ui/hour_allocation_dialog.h"
#include "tabwright/conditions/ui/linked_courses_dialog.h"
#include "tabwright/conditions/ui/plan_dialog.h"
#include "tabwright/conditions/ui/position_dialog.h"
#include "tabwright/conditions/ui/teacher_plans_dialog.h"
#include "tabwright/conditions/ui/walking_class_dialog.h"
#include "tabwright/conditions/ui/week_dialog.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/ui/exchange_settings_dialog.h"
#include "tabwright/engine/ui/scheduling_settings_dialog.h"
#include "tabwright/invigilation/ui/invigilation_window.h"
#include "tabwright/reports/print_commands.h"
#include "tabwright/reports/ui/condition_import_dialog.h"
#include "tabwright/reports/ui/excel_export.h"
#include "tabwright/reports/ui/print_items_dialog.h"
#include "tabwright/reports/ui/report_editor.h"
#include "tabwright/reports/ui/timetable_import_dialog.h"
#include "tabwright/shell/skins.h"
#include "tabwright/shell/ui/grid_widget.h"
#include "tabwright/shell/ui/help_windows.h"
#include "tabwright/shell/ui/password_dialog.h"
#include "tabwright/shell/ui/skin_loader.h"
#include "tabwright/views/ui/check_window.h"
#include "tabwright/views/ui/free_teacher_window.h"
#include "tabwright/views/ui/teaching_load_window.h"
#include "tabwright/views/ui/timetable_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <functional>
#include <tuple>

namespace tabwright::shell::ui {

using common::ui::qt;
using common::ui::utf8;
using engine::SchedulingCommands;

namespace {

// Where a newcomer starts, in the status bar until there is a timetable to count.
const QString kHint = QStringLiteral(
    "  快速上手：使用说明 ▸ 操作指南 ▸ 一个排课的简单示例；视频演示：工具栏最右边的按钮");

// The picture that covers the grid area until a file is opened or a timetable is built.
class PicturePanel final : public QWidget {
public:
    explicit PicturePanel(QWidget* parent) : QWidget(parent) {
        // The object name lets findChild or a skin's style sheet pick out the panel.
        setObjectName(QStringLiteral("picturePanel"));
    }

protected:
    // Paints a diagonal gradient, then a translucent sheet ruled into 8 columns and 6 rows. For a
    // 1000 x 600 panel the sheet spans x 120 to 880 and y 276 to 552. That puts a vertical line
    // every 95 px and a horizontal one every 46 px.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(rect().topLeft(), rect().bottomRight());
        sky.setColorAt(0, QColor(40, 96, 160));
        sky.setColorAt(1, QColor(150, 200, 235));
        painter.fillRect(rect(), sky);
        // A stretched timetable sheet: a light grid in the lower part of the picture.
        const QRectF sheet(width() * 0.12, height() * 0.42, width() * 0.76, height() * 0.46);
        painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRoundedRect(sheet, 8, 8);
        for (int k = 1; k < 8; ++k) {
            const double x = sheet.left() + sheet.width() * k / 8;
            painter.drawLine(QPointF(x, sheet.top()), QPointF(x, sheet.bottom()));
        }
        for (int k = 1; k < 6; ++k) {
            const double y = sheet.top() + sheet.height() * k / 6;
            painter.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
        }
        QFont title = font();
        // The title grows with the panel's height but never drops below 18 pt. A height of 700
        // gives 50 pt; a height of 200 gives 14.3, so 18 is used.
        title.setPointSizeF(std::max(18.0, height() / 14.0));
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, height() * 0.12, width(), height() * 0.2), Qt::AlignCenter,
                         QStringLiteral("Ordinel排课软件"));
        QFont line = font();
        line.setPointSizeF(std::max(10.0, height() / 40.0));
        painter.setFont(line);
        painter.drawText(QRectF(0, height() * 0.3, width(), height() * 0.08), Qt::AlignCenter,
                         QStringLiteral("打开课表文件，或从“排课条件”开始设置学校"));
    }
};

} // namespace

MainWindow::MainWindow(const std::filesystem::path& settingsFile, QWidget* parent)
    : QMainWindow(parent), m_dialogs(std::make_unique<common::ui::QtUserDialogs>(this)),
      m_progress(std::make_unique<common::ui::QtProgress>(this)),
      m_session(std::make_unique<Session>(*m_dialogs, *m_progress, settingsFile)),
      m_settingsFile(settingsFile), m_grid(std::make_unique<MainGrid>(*m_session)),
      m_viewState(std::make_unique<views::ui::ViewWindowState>()) {
    m_stack = new QStackedWidget(this);
    m_picture = new PicturePanel(m_stack);
    m_gridWidget = new GridWidget(*m_grid, m_stack);
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_gridWidget);
    setCentralWidget(m_stack);
    // When the session asks for a refresh, only the grid logic is rebuilt here. The widget
    // repaints only when showGrid is called.
    m_session->setRefresh([this] { m_grid->refresh(); });
    m_gridWidget->setViewHandler([this](int kind, const QString& name) {
        // The grid's kinds count from ClassView = 0, and one is added before the cast to
        // views::ViewMode. The name is the text taken from between the brackets of the chosen menu
        // item.
        openView(static_cast<views::ViewMode>(kind + 1), utf8(name));
    });
    m_status = new QLabel(kHint, this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(
        new QLabel(QStringLiteral("问题与建议：请联系学校的信息管理员"), this));
    buildMenus();
    applyStartupSkin(m_settingsFile); // the skin chosen last time, or the built-in one
    updateCaption();
    resize(1100, 700);
}

MainWindow::~MainWindow() = default;

std::filesystem::path MainWindow::dataFolder() {
    // Skins and help files are installed beside the program.
    return utf8(QCoreApplication::applicationDirPath());
}

bool MainWindow::pictureShown() const { return m_stack->currentWidget() == m_picture; }

// Searches every QAction child in order and returns the first whose text equals the caption
// exactly, or null when none does. openPositions depends on this, so a renamed menu caption
// silently stops its window from opening.
QAction* MainWindow::action(const QString& caption) const {
    for (QAction* a : findChildren<QAction*>()) {
        if (a->text() == caption) {
            return a;
        }
    }
    return nullptr;
}

void MainWindow::updateCaption() { setWindowTitle(qt(m_session->caption())); }

QString MainWindow::statusText() const { return m_status->text(); }

// Clears the selection before refreshing, so no stale cell stays chosen after a new file or
// restore. The grid takes over from the picture only once a file is open or the class table has
// entries; otherwise the picture stays.
void MainWindow::refreshAll() {
    m_grid->clearSelection();
    m_grid->refresh();
    m_gridWidget->showGrid();
    if (m_session->currentFile() || !m_session->engine().classtable.empty()) {
        m_stack->setCurrentWidget(m_gridWidget); // the picture gives way to the timetable
    }
    showPlacedCount();
    updateCaption();
}

// The status bar counts placed lessons only when all three hold: the engine is initialised, the
// timetable is not empty and it has placed lessons. In any other case the newcomer's hint comes
// back.
void MainWindow::showPlacedCount() {
    const engine::Engine& e = m_session->engine();
    if (!e.initialised || e.timetable.empty() || !e.hasPlacedLessons()) {
        m_status->setText(kHint); // nothing to count: the newcomer's hint again
        return;
    }
    m_status->setText(QStringLiteral("  ") + qt(engine::placedText(engine::lessonCounts(e))));
}

// checkPrerequisites may ask the person questions through the dialogs. Each answer other than
// Ready or Stop names a menu caption, and that item is triggered instead of the position window.
// The person must then choose this item again, because nothing here reopens it.
void MainWindow::openPositions(conditions::PositionCase kind) {
    using conditions::Prerequisite;
    // A missing week or list: the window the person agreed to open comes first, instead.
    const char* first = nullptr;
    switch (conditions::checkPrerequisites(kind, m_session->document(), *m_dialogs)) {
    case Prerequisite::Ready:
        break;
    case Prerequisite::OpenWeek:
        first = "第1步：周课时节数设置与修改";
        break;
    case Prerequisite::OpenCourses:
        first = "第2步：输入全校课程及特征";
        break;
    case Prerequisite::OpenEntities:
        first = "第3步：输入班级、教师、场地、教研组特征";
        break;
    case Prerequisite::OpenLinkedCourses:
        first = "关联课设置(选修课)";
        break;
    case Prerequisite::Stop:
        return;
    }
    if (first) {
        // These captions must equal the ones given to addItem in buildConditionsMenu. If they
        // differ, action returns null and nothing opens.
        if (QAction* open = action(QString::fromUtf8(first))) {
            open->trigger();
        }
        return;
    }
    const auto entity = conditions::choosePositionEntity(kind, m_session->document(), *m_dialogs);
    // An empty choice ends here, without a dialog and without touching the caption.
    if (!entity) {
        return;
    }
    conditions::ui::PositionDialog dialog(*m_session, kind, *entity, this);
    dialog.exec();
    updateCaption();
}

void MainWindow::openView(views::ViewMode mode, const std::string& name) {
    // While a run works, no view opens, including one asked for from the grid's context menu.
    if (m_running) {
        return;
    }
    views::ui::TimetableWindow::open(*m_session, *m_viewState, mode, name, this);
    showChangedTimetable();
}

void MainWindow::openWeekWindow(QWidget* parent) {
    conditions::ui::WeekDialog dialog(*m_session, *m_dialogs, parent);
    dialog.exec();
    // Only a week change that rewrote the file needs the grid redrawn; otherwise just the caption
    // is refreshed.
    if (dialog.fileRewritten()) {
        showChangedTimetable(); // no week any more: the empty 5 x 5 grid
    }
    updateCaption();
}

// Unlike refreshAll, this ignores whether a file is open. The picture gives way only when the
// class table has entries.
void MainWindow::showChangedTimetable() {
    // A window changed the engine's timetable only: the grid shows it afresh.
    m_grid->clearSelection();
    m_grid->refresh();
    m_gridWidget->showGrid();
    if (!m_session->engine().classtable.empty()) {
        m_stack->setCurrentWidget(m_gridWidget);
    }
    showPlacedCount();
    updateCaption();
}

void MainWindow::openFile(const std::filesystem::path& file) {
    if (m_session->openFile(file) == OpenOutcome::Opened) {
        refreshAll();
    }
}

// Flips the timetable actions, the menu bar, every toolbar and the grid together. Any of them left
// enabled could change data under a running command.
void MainWindow::setRunning(bool running) {
    m_running = running;
    for (QAction* a : m_timetableActions) {
        a->setEnabled(!running);
    }
    // Nothing else may touch the document or the timetable while a run works on them, even if
    // its progress window were out of the way.
    menuBar()->setEnabled(!running);
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        bar->setEnabled(!running);
    }
    m_gridWidget->setEnabled(!running);
}

// Runs one SchedulingCommands member through a pointer, such as &SchedulingCommands::N22Click. It
// returns false without doing anything if a run is already going. The steps are: clear the
// selection, lock the window, seed a random source from the clock so each run differs, and run.
// Then unlock before refreshing and showing the report, so the report and course dialogs open with
// the window usable again.
bool MainWindow::runCommand(engine::RunSummary (SchedulingCommands::*handler)(), bool report) {
    if (m_running) {
        return false;
    }
    m_grid->clearSelection();
    setRunning(true);
    common::RandomSource random = common::RandomSource::fromClock();
    SchedulingCommands commands(m_session->engine(), m_session->document(), *m_dialogs, *m_progress,
                                random, m_options);
    // Days of work must not go at one click: ask, and keep a copy that "课表恢复" brings back.
    commands.setBeforeClearing([this](int lessons) { return m_session->confirmClearing(lessons); });
    const engine::RunSummary summary = (commands.*handler)();
    setRunning(false);
    // Only a timetable that changed needs saving.
    if (summary.changed) {
        m_session->setModified(true);
    }
    if (m_session->engine().initialised) {
        m_status->setText(QStringLiteral("  ") + qt(summary.placedText()));
    }
    refreshAll();
    // What happened: placed, missing, relaxed, impossible and why.
    if (report && summary.changed) {
        m_dialogs->message(common::MessageKind::Information, summary.reportText());
    }
    // The run's summary can ask for the course feature window. It opens after the report, then the
    // caption is refreshed.
    if (summary.openCourseFeatures) {
        conditions::ui::CourseDialog dialog(*m_session, *m_dialogs, this);
        dialog.exec();
        updateCaption();
    }
    return true;
}

void MainWindow::changePassword() {
    // The dialog learns whether the document already has a password section. Its callback returns
    // the session's verdict on the old, new and repeated entries.
    PasswordDialog dialog(
        document::hasPasswordSection(m_session->document()),
        [this](const PasswordDialog::Entry& entry) {
            return m_session->changePassword(entry.oldPassword, entry.newPassword, entry.repeated);
        },
        this);
    dialog.exec();
}

// The handler is captured by value into the slot. Items flagged changesTimetable are recorded so
// setRunning can disable them during a run.
QAction* MainWindow::addItem(QMenu* menu, const QString& caption, std::function<void()> handler,
                             bool changesTimetable) {
    QAction* a = menu->addAction(caption);
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    if (changesTimetable) {
        m_timetableActions.push_back(a);
    }
    return a;
}

// The build order here is the menu bar's order. The file actions go to the toolbar so its buttons
// trigger the very same actions.
void MainWindow::buildMenus() {
    const FileActions file = buildFileMenu();
    buildConditionsMenu();
    buildSchedulingMenu();
    buildViewMenu();
    buildInvigilationMenu();
    buildStatisticsMenu();
    buildPrintMenu();
    buildHelpMenu();
    buildToolBar(file);
}

MainWindow::FileActions MainWindow::buildFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("课表文件"));
    FileActions actions;
    actions.newFile = addItem(
        file, QStringLiteral("新建课表"),
        [this] {
            if (m_session->newTimetable()) {
                refreshAll();
            }
        },
        true);
    actions.newFile->setShortcut(QKeySequence::New);
    actions.open = addItem(
        file, QStringLiteral("打开课表"),
        [this] {
            if (m_session->open() == OpenOutcome::Opened) {
                refreshAll();
            }
        },
        true);
    actions.open->setShortcut(QKeySequence::Open);
    actions.save = addItem(file, QStringLiteral("保存课表"), [this] {
        m_session->save();
        updateCaption();
    });
    actions.save->setShortcut(QKeySequence::Save);
    addItem(file, QStringLiteral("课表备份"), [this] { m_session->backup(); });
    QMenu* restore = file->addMenu(QStringLiteral("课表恢复"));
    // Five fixed items restore the saves one to five back. With the separator added after them,
    // the menu holds 6 actions before any automatic backup.
    for (int n = 1; n <= 5; ++n) {
        addItem(
            restore, QStringLiteral("恢复到前 %1 次保存过的课表").arg(n),
            [this, n] {
                if (m_session->restore(n)) {
                    refreshAll();
                }
            },
            true);
    }
    // The automatic backups of this school, newest first, listed afresh each time.
    restore->addSeparator();
    // fixedItems is counted after the separator, so it is 6. Each time the menu is about to open,
    // everything from index 6 on is taken down and rebuilt from the session's current list. A
    // removed action is also dropped from m_timetableActions, so setRunning never reaches it, and
    // deleteLater defers its deletion to the event loop.
    const int fixedItems = static_cast<int>(restore->actions().size());
    connect(restore, &QMenu::aboutToShow, this, [this, restore, fixedItems] {
        const QList<QAction*> items = restore->actions();
        for (int i = fixedItems; i < items.size(); ++i) {
            m_timetableActions.removeAll(items[i]);
            restore->removeAction(items[i]);
            items[i]->deleteLater();
        }
        const std::vector<AutoBackup> backups = m_session->autoBackups();
        if (backups.empty()) {
            // The disabled placeholder also sits beyond fixedItems, so the next opening removes it
            // like any backup item.
            restore->addAction(QStringLiteral("（还没有自动备份）"))->setEnabled(false);
        }
        for (const AutoBackup& backup : backups) {
            QAction* a = addItem(
                restore, qt(backup.caption),
                [this, file = backup.file] {
                    if (m_session->restoreBackup(file)) {
                        refreshAll();
                    }
                },
                true);
            // setRunning only reaches actions that existed when it ran. An item built here takes
            // the current lock state itself.
            a->setEnabled(!m_running);
        }
    });
    addItem(file, QStringLiteral("导入FET文件…"), [this] {
        if (m_session->importFet()) {
            refreshAll();
            updateCaption();
        }
    });
    addItem(file, QStringLiteral("设置密码"), [this] { changePassword(); });
    file->addSeparator();
    // close goes through closeEvent, so a run in progress or a declined close query keeps the
    // window open.
    addItem(file, QStringLiteral("退　　出"), [this] { close(); });
    return actions;
}

void MainWindow::buildConditionsMenu() {
    QMenu* conditions = menuBar()->addMenu(QStringLiteral("排课条件"));
    // The four steps in order first, then what adds to them.
    addItem(conditions, QStringLiteral("第1步：周课时节数设置与修改"),
            [this] { openWeekWindow(this); });
    addItem(conditions, QStringLiteral("第2步：输入全校课程及特征"), [this] {
        conditions::ui::CourseDialog dialog(*m_session, *m_dialogs, this);
        dialog.exec();
        updateCaption();
    });
    addItem(conditions, QStringLiteral("第3步：输入班级、教师、场地、教研组特征"), [this] {
        conditions::ui::EntityDialog dialog(*m_session, *m_dialogs, this);
        dialog.exec();
        updateCaption();
    });
    addItem(conditions, QStringLiteral("第4步：输入班级教学计划"), [this] {
        if (const auto chosen = conditions::ui::PlanDialog::chooseClass(*m_session, *m_dialogs)) {
            conditions::ui::PlanDialog dialog(*m_session, *m_dialogs, *chosen, this);
            dialog.exec();
            updateCaption();
        }
    });
    conditions->addSeparator();
    addItem(conditions, QStringLiteral("从excel中导入第2、3、4步基本数据"), [this] {
        reports::ui::ConditionImportDialog::open(
            *m_session, [this](QWidget* parent) { openWeekWindow(parent); }, this);
        updateCaption();
    });
    addItem(conditions, QStringLiteral("走班制信息设置（高中N选3）"), [this] {
        conditions::ui::WalkingClassDialog::open(*m_session, this);
        updateCaption();
    });
    addItem(conditions, QStringLiteral("关联课设置(选修课)"), [this] {
        conditions::ui::LinkedCoursesDialog::open(*m_session, this);
        updateCaption();
    });
    using conditions::PositionCase;
    QMenu* limits = conditions->addMenu(QStringLiteral("指定相应位置不排"));
    QMenu* fixed = conditions->addMenu(QStringLiteral("固定课程(预排课)"));
    // Each tuple pairs a submenu, a UTF-8 caption and the position case. k = kind copies the case
    // into the lambda, so every item opens its own kind.
    for (const auto& [menu, caption, kind] :
         {std::tuple{limits, "指定班级相应位置不排", PositionCase::ClassLimits},
          std::tuple{limits, "指定课程相应位置不排", PositionCase::CourseLimits},
          std::tuple{limits, "指定教师相应位置不排", PositionCase::TeacherLimits},
          std::tuple{limits, "指定场地相应位置不排", PositionCase::VenueLimits},
          std::tuple{limits, "指定教研组相应位置不排", PositionCase::GroupLimits},
          std::tuple{fixed, "按班级固定课程", PositionCase::ClassFixed},
          std::tuple{fixed, "按教师固定课程", PositionCase::TeacherFixed},
          std::tuple{fixed, "固定关联课", PositionCase::LinkedFixed}}) {
        addItem(menu, QString::fromUtf8(caption), [this, k = kind] { openPositions(k); });
    }
    addItem(conditions, QStringLiteral("班级课程分配表"), [this] {
        conditions::ui::HourAllocationDialog::open(*m_session, this);
        updateCaption();
    });
    addItem(conditions, QStringLiteral("从课表文件中导入排课条件"), [this] {
        if (m_session->importConditions()) {
            refreshAll();
        }
    });
    addItem(conditions, QStringLiteral("将排课基本数据导出到Excel "),
            [this] { reports::ui::exportBasicData(*m_session, this); });
}

void MainWindow::buildSchedulingMenu() {
    QMenu* scheduling = menuBar()->addMenu(QStringLiteral("自动排课"));
    addItem(scheduling, QStringLiteral("自动排课配置"), [this] { openSchedulingSettings(); });
    using Handler = engine::RunSummary (SchedulingCommands::*)();
    // Every scheduling item is flagged as changing the timetable, so a run disables them all.
    // report defaults to true; only the clear items below pass false.
    auto command = [this](QMenu* menu, const char* caption, Handler handler, bool report = true) {
        addItem(
            menu, qt(caption), [this, handler, report] { runCommand(handler, report); }, true);
    };
    QMenu* ways = scheduling->addMenu(QStringLiteral("自动排课(多种方式)"));
    command(ways, "排设所有班级所有课程(较连续)", &SchedulingCommands::N22Click);
    command(ways, "排设部分班级所有课程(较分散)", &SchedulingCommands::N23Click);
    command(ways, "重排所有班级上下午课程", &SchedulingCommands::N60Click);
    command(ways, "重排部分班级上下午课程", &SchedulingCommands::N61Click);
    command(ways, "重排所有班级早自习课程", &SchedulingCommands::N52Click);
    command(ways, "重排部分班级早自习课程", &SchedulingCommands::N53Click);
    command(ways, "重排所有班级晚自习课程", &SchedulingCommands::N54Click);
    command(ways, "重排部分班级晚自习课程", &SchedulingCommands::N55Click);
    QMenu* byTeacher = scheduling->addMenu(QStringLiteral("自动排课(按教师)"));
    command(byTeacher, "自动排设所有教师课程(主科优先)", &SchedulingCommands::jiaoshiClick);
    command(byTeacher, "自动排设所有教师课程(副科优先)", &SchedulingCommands::FKYXClick);
    command(byTeacher, "选择排设部分教师课程", &SchedulingCommands::XZBFJSClick);
    command(byTeacher, "按学科排设教师课程", &SchedulingCommands::XueKeZhuClick);
    // This item and the teacher-based item in the remaining-courses submenu run the same command,
    // congpaiteachClick.
    command(byTeacher, "自动排设剩余课程", &SchedulingCommands::congpaiteachClick);
    QMenu* remaining = scheduling->addMenu(QStringLiteral("排设剩余课程"));
    command(remaining, "按班级排设(分散)", &SchedulingCommands::congpaiClick);
    command(remaining, "按教师排设(集中)", &SchedulingCommands::congpaiteachClick);
    QMenu* clear = scheduling->addMenu(QStringLiteral("清除班级课程"));
    command(clear, "清除所有班级所有课程", &SchedulingCommands::N62Click, false);
    command(clear, "清除部分班级所有课程", &SchedulingCommands::N63Click, false);
    command(clear, "清除所有班级上下午课程", &SchedulingCommands::N71Click, false);
    command(clear, "清除部分班级上下午课程", &SchedulingCommands::N72Click, false);
    command(clear, "清除所有班级早自习课程", &SchedulingCommands::N65Click, false);
    command(clear, "清除部分班级早自习课程", &SchedulingCommands::N66Click, false);
    command(clear, "清除所有班级晚自习课程", &SchedulingCommands::N68Click, false);
    command(clear, "清除部分班级晚自习课程", &SchedulingCommands::N69Click, false);
    addItem(
        scheduling, QStringLiteral("将排好的课程表从excel导入"),
        [this] {
            // The import window calls showChangedTimetable itself once it has written the
            // timetable. The caption is refreshed after it closes.
            reports::ui::TimetableImportDialog::open(
                *m_session, [this] { showChangedTimetable(); }, this);
            updateCaption();
        },
        true);
}

void MainWindow::buildViewMenu() {
    QMenu* view = menuBar()->addMenu(QStringLiteral("查看与调整"));
    addItem(view, QStringLiteral("手动调课设置"), [this] {
        engine::ui::ExchangeSettingsDialog dialog(m_session->document(), this);
        // The document counts as modified only when the exchange settings dialog is accepted.
        if (dialog.exec() == QDialog::Accepted) {
            m_session->setModified(true);
        }
    });
    // The three timetable views are locked during a run; the free-teacher and check windows are
    // not flagged.
    addItem(
        view, QStringLiteral("班级课表查看与调整"),
        [this] { openView(views::ViewMode::Class, {}); }, true);
    addItem(
        view, QStringLiteral("教师课表查看"), [this] { openView(views::ViewMode::Teacher, {}); },
        true);
    addItem(
        view, QStringLiteral("场地课表查看"), [this] { openView(views::ViewMode::Venue, {}); },
        true);
    addItem(view, QStringLiteral("空课教师查看"),
            [this] { views::ui::FreeTeacherWindow::open(*m_session, m_freeTeachers, this); });
    addItem(view, QStringLiteral("课表检查"), [this] {
        views::ui::CheckWindow::open(*m_session, *m_viewState, this);
        showChangedTimetable(); // repairs made in the views it opened
    });
}

void MainWindow::buildInvigilationMenu() {
    addItem(menuBar()->addMenu(QStringLiteral("监考表")), QStringLiteral("监考表排设"), [this] {
        invigilation::ui::InvigilationWindow::open(*m_session, this);
        updateCaption();
    });
}

void MainWindow::buildStatisticsMenu() {
    QMenu* statistics = menuBar()->addMenu(QStringLiteral("统计工具"));
    // The statistics window passes its finished report buffer to this callback. The buffer is
    // stored in the session before the report editor opens.
    addItem(statistics, QStringLiteral("教师教学计划统计"), [this] {
        conditions::ui::TeacherPlansDialog::open(
            *m_session,
            [this](reports::ReportBuffer buffer) {
                m_session->reportBuffer() = std::move(buffer);
                reports::ui::ReportEditor::open(*m_session, *m_dialogs, this);
            },
            this);
    });
    addItem(statistics, QStringLiteral("教师课时、教案统计"),
            [this] { views::ui::TeachingLoadWindow::open(*m_session, this); });
}

void MainWindow::buildPrintMenu() {
    QMenu* print = menuBar()->addMenu(QStringLiteral("打印课表"));
    addItem(print, QStringLiteral("设置打印项目"), [this] {
        reports::ui::PrintItemsDialog dialog(m_session->printSettings(), *m_dialogs, this);
        dialog.exec();
    });
    addItem(print, QStringLiteral("课表导出到Excel模板"),
            [this] { reports::ui::TemplateExportWindow::open(*m_session, *m_dialogs, this); });
    for (const reports::PrintCommandInfo& info : reports::printCommands()) {
        addItem(print, qt(info.menuText), [this, command = info.command] {
            // The date is taken at the moment of the click, not when the menu was built, and
            // passed as yyyy-MM-dd text. The report editor opens only when runPrintCommand returns
            // true.
            const std::string today =
                utf8(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            if (reports::runPrintCommand(*m_session, command, m_session->printSettings(), today)) {
                reports::ui::ReportEditor::open(*m_session, *m_dialogs, this);
            }
        });
    }
}

void MainWindow::buildHelpMenu() {
    QMenu* help = menuBar()->addMenu(QStringLiteral("使用说明"));
    QMenu* skins = help->addMenu(QStringLiteral("界面选择"));
    // Each skin item resolves its file and writes the choice through chooseSkin. If the skin file
    // fails to apply, only that error is shown. Otherwise any settings error is shown, so the skin
    // can change even when the choice was not saved.
    for (const char* caption : {"缤纷世界", "蓝色恋人", "金属之光", "激情岁月", "成熟人生"}) {
        const QString name = qt(caption);
        addItem(skins, name, [this, name] {
            const SkinChoice choice = shell::chooseSkin(utf8(name), dataFolder(), m_settingsFile);
            std::string error;
            if (choice.skinFile && !applySkin(*choice.skinFile, &error)) {
                QMessageBox::warning(this, windowTitle(), qt(error));
            } else if (!choice.settingsError.empty()) {
                QMessageBox::warning(this, windowTitle(), qt(choice.settingsError));
            }
        });
    }
    addItem(help, QStringLiteral("操作指南"), [this] { openOperatingGuide(this, dataFolder()); });
    addItem(help, QStringLiteral("关于Ordinel排课软件"), [this] {
        QMessageBox::about(this, QStringLiteral("关于排课软件"),
                           QStringLiteral("Ordinel排课软件 V2018.88 增强版"));
    });
}

// Each toolbar button whose same action is given forwards its trigger to that menu action, so the
// menu's handler runs exactly once. The others connect their own work.
void MainWindow::buildToolBar(const FileActions& file) {
    // Six buttons with their names under the icons.
    QToolBar* tools = addToolBar(QStringLiteral("工具"));
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto button = [this, tools](QStyle::StandardPixmap icon, const QString& hint, QAction* same,
                                std::function<void()> work) {
        QAction* a = tools->addAction(style()->standardIcon(icon), hint);
        a->setToolTip(hint);
        // The count includes the action just added, so the buttons are named tool1 to tool6 in
        // order.
        a->setObjectName(QStringLiteral("tool") + QString::number(tools->actions().size()));
        if (same) {
            connect(a, &QAction::triggered, same, &QAction::trigger);
        } else {
            connect(a, &QAction::triggered, this, std::move(work));
        }
        return a;
    };
    button(QStyle::SP_FileIcon, QStringLiteral("新建"), file.newFile, {});
    button(QStyle::SP_DialogOpenButton, QStringLiteral("打开"), file.open, {});
    button(QStyle::SP_DialogSaveButton, QStringLiteral("保存"), file.save, {});
    button(QStyle::SP_FileDialogDetailedView, QStringLiteral("设置"), nullptr,
           [this] { openSchedulingSettings(); });
    // Only this button joins m_timetableActions. The others are still disabled during a run
    // because setRunning disables every toolbar.
    m_timetableActions.push_back(button(QStyle::SP_MediaPlay, QStringLiteral("自动排课"), nullptr,
                                        [this] { runCommand(&SchedulingCommands::N22Click); }));
    button(QStyle::SP_MessageBoxQuestion, QStringLiteral("视频演示"), nullptr, [this] {
        VideoDemoDialog dialog(dataFolder(), this);
        dialog.exec();
    });
}

void MainWindow::openSchedulingSettings() {
    engine::ui::SchedulingSettingsDialog dialog(m_session->document(), m_options, this);
    dialog.exec();
    // Only a dialog that reports a change marks the document modified; closing it unchanged leaves
    // the flag alone.
    if (dialog.changed()) {
        m_session->setModified(true);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A run in progress finishes first; the close query then asks about saving.
    if (m_running || !m_session->closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tabwright::shell::ui
