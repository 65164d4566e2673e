// Window tests, offscreen: the video demonstration window, the operating guide, the windows'
// "视频演示" buttons against the help folder the build puts beside the program, and skins applied
// to the application.
#include "common/testing/scripted_dialogs.h"
#include "common/ui/qt_text.h"
#include "tabwright/conditions/ui/plan_dialog.h"
#include "tabwright/conditions/ui/position_dialog.h"
#include "tabwright/reports/ui/condition_import_dialog.h"
#include "tabwright/reports/ui/excel_export.h"
#include "tabwright/reports/ui/report_editor.h"
#include "tabwright/shell/help_files.h"
#include "tabwright/shell/session.h"
#include "tabwright/shell/skins.h"
#include "tabwright/shell/ui/help_windows.h"
#include "tabwright/shell/ui/skin_loader.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace tabwright::shell::ui;
using common::ui::utf8;
using tabwright::shell::videoFile;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty data folder with a help subfolder and an empty application style sheet,
// both removed or reset afterwards.
class HelpWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps concurrent runs from sharing or deleting each other's folder.
        m_data = fs::temp_directory_path() /
                 ("tw_help_windows_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_data / "help");
        // The style sheet belongs to the shared application object, so a skin applied by one test
        // would otherwise leak into the next.
        qApp->setStyleSheet({});
    }
    void TearDown() override {
        fs::remove_all(m_data);
        qApp->setStyleSheet({});
    }

    // Records what would have been opened or shown instead of doing it; m_opens says whether the
    // system had something to open the file with.
    HelpActions recording() {
        // The first callback stands in for opening a URL and reports success as m_opens says; the
        // second collects shown messages.
        return {[this](const QUrl& url) {
                    m_opened << url;
                    return m_opens;
                },
                [this](QWidget*, const QString& text) { m_shown << text; }};
    }

    fs::path m_data;
    QList<QUrl> m_opened;
    QStringList m_shown;
    // True by default, so opening succeeds unless a test turns it off.
    bool m_opens = true;
};

} // namespace

TEST_F(HelpWindowsTest, VideoDialogAsksForATopicThenReportsOrOpensItsFile) {
    VideoDemoDialog dialog(m_data, nullptr, recording());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("常见问题视频演示"));
    EXPECT_EQ(dialog.topics()->count(), 14);
    EXPECT_EQ(dialog.playButton()->text(), QStringLiteral("视频播放"));
    EXPECT_EQ(dialog.closeButton()->text(), QStringLiteral("关闭"));

    // No topic is selected yet, so playing only shows the request to choose one and opens nothing.
    dialog.playButton()->click();
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.back(), QStringLiteral("请选择相应问题后，再播放视频！"));

    // The expected path comes from the same helper the dialog uses, for the topic in row 5.
    const fs::path video = videoFile(tabwright::shell::topicVideos()[5], m_data);
    dialog.topics()->setCurrentRow(5);
    dialog.playButton()->click();
    ASSERT_EQ(m_shown.size(), 2);
    EXPECT_EQ(m_shown.back(), QStringLiteral("演示文件：") +
                                  QString::fromStdString(video.generic_string()) +
                                  QStringLiteral(" 没找到，可能丢失，请重新安装本软件。"));
    EXPECT_TRUE(m_opened.isEmpty());

    // Once the file exists the same click opens it and shows no further message.
    fs::create_directories(video.parent_path());
    std::ofstream(video) << "x";
    dialog.playButton()->click();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.back().toLocalFile(), QString::fromStdString(video.string()));
    EXPECT_EQ(m_shown.size(), 2);

    // Nothing on the machine plays it: said, not left silent.
    m_opens = false;
    // The open is still attempted, and its failure adds the not-played message.
    dialog.playButton()->click();
    EXPECT_EQ(m_opened.size(), 2);
    ASSERT_EQ(m_shown.size(), 3);
    EXPECT_EQ(m_shown.back(), QString::fromStdString(tabwright::shell::videoNotPlayed(video)));

    // A cleared selection counts as none, even though a current row remains.
    dialog.topics()->clearSelection();
    dialog.playButton()->click();
    EXPECT_EQ(m_shown.back(), QStringLiteral("请选择相应问题后，再播放视频！"));
}

TEST_F(HelpWindowsTest, MissingGuideIsReportedInAnInformationBox) {
    QString text;
    // The timer has no parent, so it deletes itself once it has found and closed the box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The guide's missing-file box is modal and blocks the call below; polling for the active
    // modal widget lets the test read its text and press OK.
    QObject::connect(timer, &QTimer::timeout, [timer, &text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer->start();
    openOperatingGuide(nullptr, m_data); // the system actions: a real message box
    EXPECT_EQ(text, QStringLiteral("没找到help.chm这个文件，您可以重新下载安装软件！"));

    // Creating the index page makes the next call open it instead of reporting it missing.
    const fs::path guide = m_data / "help" / "index.html";
    std::ofstream(guide) << "<html></html>";
    openOperatingGuide(nullptr, m_data, recording());
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened.back().isLocalFile());
    EXPECT_TRUE(m_opened.back().toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    EXPECT_TRUE(m_shown.isEmpty());

    // No browser: the person is told so.
    m_opens = false;
    // The open is attempted, fails, and only the not-opened message is shown.
    openOperatingGuide(nullptr, m_data, recording());
    EXPECT_EQ(m_shown,
              QStringList{QString::fromStdString(tabwright::shell::guideNotOpened(guide))});
}

// The folder the build puts beside tabwright: "操作指南" opens its manual and every topic of
// "常见问题视频演示" plays a recording that is there.
TEST_F(HelpWindowsTest, TheProgramsFolderHasTheManualAndEveryTopicsRecording) {
    // TW_PROGRAM_DIR is the folder of the built program, where the build copies the help files.
    const fs::path program = TW_PROGRAM_DIR;
    openOperatingGuide(nullptr, program, recording());
    ASSERT_EQ(m_opened.size(), 1);
    const fs::path guide = utf8(m_opened.back().toLocalFile());
    // The opened path is compared in absolute form against the manual's expected place.
    EXPECT_EQ(guide, fs::absolute(program / "help" / "index.html"));
    EXPECT_TRUE(fs::is_regular_file(guide));

    VideoDemoDialog dialog(program, nullptr, recording());
    // Each topic row in turn must open exactly one existing recording and show no message.
    for (int row = 0; row < dialog.topics()->count(); ++row) {
        SCOPED_TRACE(dialog.topics()->item(row)->text().toStdString());
        m_opened.clear();
        dialog.topics()->setCurrentRow(row);
        dialog.playButton()->click();
        ASSERT_EQ(m_opened.size(), 1);
        const fs::path video = utf8(m_opened.back().toLocalFile());
        EXPECT_EQ(video.parent_path(), fs::absolute(program / "help" / "videos"));
        EXPECT_EQ(video.extension(), ".webm");
        EXPECT_TRUE(fs::is_regular_file(video));
    }
    // On failure the messages are printed, naming the topics whose recording was missing.
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join('\n').toStdString();
}

namespace {

// Clicks a window's "视频演示" with the program's folder as its data folder; what it opened.
template <typename Window> std::vector<fs::path> clickVideo(Window& window) {
    // The opener records each file and always reports success, so a window never falls back to an
    // error message.
    std::vector<fs::path> opened;
    const auto open = [&opened](const fs::path& file) {
        opened.push_back(file);
        return true;
    };
    window.setDataFolder(TW_PROGRAM_DIR);
    // Windows differ in the name of their opener setter; the requires-expression picks whichever
    // one this type has, at compile time.
    if constexpr (requires { window.setFileOpener(open); }) {
        window.setFileOpener(open);
    } else {
        window.setOpenFile(open);
    }
    // template is needed because window's type depends on the template parameter.
    auto* button = window.template findChild<QPushButton*>(QStringLiteral("video"));
    EXPECT_TRUE(button);
    if (button) {
        EXPECT_EQ(button->text(), QStringLiteral("视频演示"));
        button->click();
    }
    return opened;
}

} // namespace

TEST_F(HelpWindowsTest, EveryWindowsDemonstrationButtonPlaysItsRecording) {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    tabwright::shell::Session session(dialogs, progress, m_data / "path.ini");
    // A shipped example file supplies the class and plan the windows below need.
    ASSERT_EQ(session.openFile(fs::path(TW_EXAMPLES_DIR) / "demo.tz"),
              tabwright::shell::OpenOutcome::Opened);
    const std::string className = "初一(1)班";

    std::vector<std::pair<std::string, std::vector<fs::path>>> played;
    {
        tabwright::conditions::ui::PlanDialog window(session, dialogs, className, nullptr);
        played.emplace_back("第4步：输入班级教学计划", clickVideo(window));
    }
    {
        tabwright::conditions::ui::PositionDialog window(
            session, tabwright::conditions::PositionCase::ClassLimits, className, nullptr);
        played.emplace_back("指定班级相应位置不排", clickVideo(window));
    }
    {
        tabwright::reports::ui::ReportEditor window(session, dialogs, m_data / "printparameter.dll",
                                                    nullptr);
        played.emplace_back("编辑课表", clickVideo(window));
    }
    {
        tabwright::reports::ui::TemplateExportWindow window(dialogs, nullptr);
        played.emplace_back("将课表导出到Excel模板", clickVideo(window));
    }
    {
        tabwright::reports::ui::ConditionImportDialog window(session, nullptr);
        played.emplace_back("从excel导入排课条件", clickVideo(window));
    }
    // Each window's single click must have opened one existing recording in the program's videos
    // folder.
    for (const auto& [window, opened] : played) {
        SCOPED_TRACE(window);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].parent_path(), fs::path(TW_PROGRAM_DIR) / "help" / "videos");
        EXPECT_EQ(opened[0].extension(), ".webm");
        EXPECT_TRUE(fs::is_regular_file(opened[0]));
    }
    // No window showed any message while its button was clicked.
    EXPECT_EQ(dialogs.shownTexts(), std::vector<std::string>{});
}

TEST_F(HelpWindowsTest, SkinCommandAppliesAndRemembersTheShippedSkin) {
    // The data folder is the parent of the shipped skins folder, the layout the skin lookup
    // expects.
    const fs::path data = fs::path(TW_SKINS_DIR).parent_path();
    const fs::path settings = m_data / "path.ini";
    ASSERT_TRUE(chooseSkin("蓝色恋人", data, settings));
    const QString blue = qApp->styleSheet();
    EXPECT_TRUE(blue.contains(QStringLiteral("QMenuBar")));

    // An uninstalled skin changes neither the look nor path.ini.
    EXPECT_FALSE(chooseSkin("成熟人生", m_data, settings));
    EXPECT_EQ(qApp->styleSheet(), blue);
    // The remembered entry still points at the first skin's skin.ini.
    EXPECT_EQ(tabwright::shell::rememberedSkin(settings),
              (data / "skins" / "skin2" / "skin.ini").lexically_normal());

    // Resetting to the built-in look first shows that start-up restores the remembered skin from
    // path.ini.
    applyBuiltInSkin();
    EXPECT_EQ(qApp->styleSheet(), builtInStyleSheet());
    applyStartupSkin(settings);
    EXPECT_EQ(qApp->styleSheet(), blue);

    // An unreadable file leaves the current sheet untouched.
    EXPECT_FALSE(applyStyleSheetFile(m_data / "missing.qss"));
    EXPECT_EQ(qApp->styleSheet(), blue);

    // A remembered skin that has gone falls back to the built-in one.
    std::ofstream(settings) << "[face]\nfacefile=" << (m_data / "gone" / "skin.ini").string()
                            << "\n";
    // path.ini now names a skin.ini that does not exist, so start-up falls back to the built-in
    // sheet.
    applyStartupSkin(settings);
    EXPECT_EQ(qApp->styleSheet(), builtInStyleSheet());
}

namespace {
// A plain function is needed as Qt's message handler, so warnings are collected in this global
// rather than through a capture.
QStringList g_warnings;
void recordWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_warnings << text;
}
} // namespace

TEST_F(HelpWindowsTest, EveryShippedStyleSheetParses) {
    // Qt drops a style sheet it cannot parse with nothing but a warning.
    const fs::path data = fs::path(TW_SKINS_DIR).parent_path();
    for (const tabwright::shell::SkinEntry& entry : tabwright::shell::skinEntries()) {
        SCOPED_TRACE(std::string(entry.caption));
        g_warnings.clear();
        // The handler is swapped in only around applying and polishing, then restored before the
        // expectations run.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        std::string error;
        const bool applied = applySkin(*tabwright::shell::skinFile(entry.caption, data), &error);
        // Polishing a widget forces the sheet to be parsed, and a bad sheet produces a warning at
        // that point.
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"));
        box.ensurePolished();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(applied) << error;
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
    }
}
