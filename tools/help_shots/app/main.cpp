// help_shots: the screenshots of the manual in help/images, taken from the real windows.
//
// Opens the main window on a school, schedules it, triggers the menu items the manual describes
// and saves every window the moment it shows (QWidget::grab, reduced to 64 colours so the PNG
// files stay small). Choosers are answered with their first item, message boxes so that nothing
// is saved, and each window is closed again after its picture.
//
//   QT_QPA_PLATFORM=offscreen build/dev/tools/help_shots/help_shots help/images examples/demo.tz
//
// With --menus it prints the menu tree instead (see printMenus).
#include "common/ui/chooser_dialog.h"
#include "common/ui/qt_text.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/shell/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using common::ui::qt;
using common::ui::utf8;
using tabwright::shell::ui::MainWindow;

namespace {

// The 64 most frequent colours; every other pixel takes the nearest of them. Window pictures
// are mostly flat colours, so text stays sharp at a fraction of the size.
QImage fewerColours(const QImage& picture) {
    constexpr std::size_t kColours = 64;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            ++counts[line[x]];
        }
    }
    std::vector<std::pair<int, QRgb>> byCount;
    byCount.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        byCount.emplace_back(it.value(), it.key());
    }
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> table;
    for (std::size_t i = 0; i < byCount.size() && i < kColours; ++i) {
        table.push_back(byCount[i].second);
    }
    return rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

class Shooter {
public:
    explicit Shooter(fs::path folder) : m_folder(std::move(folder)) {}

    int failures() const { return m_failures; }

    void save(QWidget* window, const QString& name) {
        QApplication::processEvents();
        const QString file = qt((m_folder / utf8(name)).generic_string());
        // Highest PNG compression.
        if (fewerColours(window->grab().toImage()).save(file, "PNG", 0)) {
            std::printf("%s\n", file.toUtf8().constData());
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "help_shots: could not write %s\n", file.toUtf8().constData());
            ++m_failures;
        }
    }

    // Triggers action and saves the first window it opens (not a chooser, message box or
    // progress window) after prepare has run on it; then closes that window.
    void shoot(QAction* action, const QString& name,
               const std::function<void(QWidget*)>& prepare = {}) {
        if (!action) {
            std::fprintf(stderr, "help_shots: no menu item for %s\n", name.toUtf8().constData());
            ++m_failures;
            return;
        }
        QPointer<QWidget> target;
        bool shot = false;
        int ticksShown = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer timer;
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (qEnvironmentVariableIsSet("HELP_SHOTS_TRACE")) {
                std::fprintf(stderr, "  %s %s\n", modal ? modal->metaObject()->className() : "-",
                             modal ? modal->windowTitle().toUtf8().constData() : "");
            }
            if (!modal || qobject_cast<QProgressDialog*>(modal)) {
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                answer(box);
                return;
            }
            if (dynamic_cast<common::ui::ChooserDialog*>(modal)) {
                if (auto* list = modal->findChild<QListWidget*>(); list && list->count() > 0) {
                    list->setCurrentRow(0);
                }
                static_cast<QDialog*>(modal)->accept();
                return;
            }
            if (shot || clock.elapsed() > 20000) {
                close(modal); // the shot window again (a refused close) or a window left over
                return;
            }
            if (modal != target) {
                target = modal;
                ticksShown = 0;
                if (prepare) {
                    prepare(modal);
                }
                return;
            }
            // A few ticks for windows that fill themselves after they show.
            if (++ticksShown < 3) {
                return;
            }
            save(modal, name);
            shot = true;
            close(modal);
        });
        timer.start();
        action->trigger();
        timer.stop();
        if (!shot) {
            std::fprintf(stderr, "help_shots: %s did not open a window\n",
                         name.toUtf8().constData());
            ++m_failures;
        }
    }

    // Runs work while message boxes are answered (the summary after a run).
    void answeringBoxes(const std::function<void()>& work) {
        QTimer timer;
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                answer(box);
            }
        });
        timer.start();
        work();
    }

private:
    static void answer(QMessageBox* box) {
        std::printf("  message: %s\n", box->text().toUtf8().constData());
        std::fflush(stdout);
        // Leave without saving: "否" to "save?", "是" to "really not save?".
        const bool reallyNot = box->text().contains(QStringLiteral("不保存"));
        if (QAbstractButton* yes = box->button(QMessageBox::Yes); yes && reallyNot) {
            yes->click();
        } else if (QAbstractButton* no = box->button(QMessageBox::No)) {
            no->click();
        } else if (QAbstractButton* escape = box->escapeButton()) {
            escape->click();
        } else {
            box->reject();
        }
    }

    // Later, from the event loop: closing may ask a question, whose own event loop this timer's
    // handler must not block.
    static void close(QWidget* window) {
        QTimer::singleShot(0, window, [window] {
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                dialog->reject();
            } else {
                window->close();
            }
        });
    }

    fs::path m_folder;
    int m_failures = 0;
};

// The menus as the keyboard walks them: for every item, its menu's place in the menu bar, its
// place in the menu and in its submenu (separators and hidden items not counted; "-" when the
// item is no submenu's), then the captions, tab-separated. scripts/record-demos finds its way
// through the menus with these.
void printMenus(const QMenuBar& bar) {
    const auto walkable = [](const QList<QAction*>& actions) {
        QList<QAction*> kept;
        for (QAction* a : actions) {
            if (!a->isSeparator() && a->isVisible()) {
                kept.push_back(a);
            }
        }
        return kept;
    };
    const QList<QAction*> tops = walkable(bar.actions());
    for (qsizetype t = 0; t < tops.size(); ++t) {
        const QList<QAction*> items =
            tops[t]->menu() ? walkable(tops[t]->menu()->actions()) : QList<QAction*>{};
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QList<QAction*> subs =
                items[i]->menu() ? walkable(items[i]->menu()->actions()) : QList<QAction*>{};
            if (subs.isEmpty()) {
                std::printf("%lld %lld -\t%s\t%s\n", static_cast<long long>(t),
                            static_cast<long long>(i), tops[t]->text().toUtf8().constData(),
                            items[i]->text().toUtf8().constData());
            }
            for (qsizetype k = 0; k < subs.size(); ++k) {
                std::printf("%lld %lld %lld\t%s\t%s\t%s\n", static_cast<long long>(t),
                            static_cast<long long>(i), static_cast<long long>(k),
                            tops[t]->text().toUtf8().constData(),
                            items[i]->text().toUtf8().constData(),
                            subs[k]->text().toUtf8().constData());
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordinel排课软件 V2018.88 增强版"));
    if (argc == 2 && std::string_view(argv[1]) == "--menus") {
        QTemporaryDir settings;
        MainWindow window(utf8(settings.filePath(QStringLiteral("path.ini"))));
        printMenus(*window.menuBar());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: help_shots OUT_FOLDER SCHOOL.tz | help_shots --menus\n");
        return 2;
    }
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    const fs::path out = utf8(QString::fromLocal8Bit(argv[1]));
    const fs::path school = utf8(QString::fromLocal8Bit(argv[2]));
    std::error_code ec;
    fs::create_directories(out, ec);
    // A settings file of its own: the built-in skin, nothing remembered from earlier runs.
    QTemporaryDir settings;
    if (!settings.isValid()) {
        std::fprintf(stderr, "help_shots: no temporary folder\n");
        return 1;
    }

    Shooter shooter(out);
    MainWindow window(utf8(settings.filePath(QStringLiteral("path.ini"))));
    window.resize(1000, 620);
    window.show();
    shooter.save(&window, QStringLiteral("main-start.png"));
    window.openFile(school);
    if (!window.session().currentFile()) {
        std::fprintf(stderr, "help_shots: %s did not open\n", school.string().c_str());
        return 1;
    }
    shooter.answeringBoxes(
        [&] { window.runCommand(&tabwright::engine::SchedulingCommands::N22Click); });
    shooter.save(&window, QStringLiteral("main-grid.png"));

    const auto item = [&](const char* caption) {
        return window.action(QString::fromUtf8(caption));
    };
    // The manual's pages name these files.
    const std::vector<std::pair<const char*, const char*>> shots{
        {"设置密码", "password.png"},
        {"第1步：周课时节数设置与修改", "week.png"},
        {"走班制信息设置（高中N选3）", "walking-classes.png"},
        {"从excel中导入第2、3、4步基本数据", "condition-import.png"},
        {"第2步：输入全校课程及特征", "courses.png"},
        {"第3步：输入班级、教师、场地、教研组特征", "entities.png"},
        {"第4步：输入班级教学计划", "class-plan.png"},
        {"关联课设置(选修课)", "linked-courses.png"},
        {"指定班级相应位置不排", "class-limits.png"},
        {"按班级固定课程", "class-fixed.png"},
        {"班级课程分配表", "hour-allocation.png"},
        {"自动排课配置", "scheduling-settings.png"},
        {"将排好的课程表从excel导入", "timetable-import.png"},
        {"手动调课设置", "exchange-settings.png"},
        {"班级课表查看与调整", "class-view.png"},
        {"空课教师查看", "free-teachers.png"},
        {"课表检查", "check.png"},
        {"监考表排设", "invigilation.png"},
        {"教师教学计划统计", "teacher-plans.png"},
        {"教师课时、教案统计", "teaching-load.png"},
        {"设置打印项目", "print-items.png"},
        {"课表导出到Excel模板", "template-export.png"},
        {"打印竖式全校总课表", "report-editor.png"},
    };
    for (const auto& [caption, file] : shots) {
        shooter.shoot(item(caption), QString::fromUtf8(file));
    }
    // The tool bar's last button: "常见问题视频演示".
    QAction* demos = nullptr;
    for (QAction* a : window.findChildren<QAction*>()) {
        if (a->objectName() == QStringLiteral("tool6")) {
            demos = a;
        }
    }
    shooter.shoot(demos, QStringLiteral("video-demos.png"), [](QWidget* dialog) {
        if (auto* list = dialog->findChild<QListWidget*>()) {
            list->setCurrentRow(0);
        }
    });
    window.session().setModified(false); // nothing of this run is kept
    window.close();
    return shooter.failures() == 0 ? 0 : 1;
}
