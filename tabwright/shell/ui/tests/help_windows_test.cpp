// Window tests, offscreen: the video demonstration window, the operating guide and skins applied
// to the application.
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

using namespace tabwright::shell::ui;
namespace fs = std::filesystem;

namespace {

class HelpWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = fs::temp_directory_path() /
                 ("tw_help_windows_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_data / "help");
        qApp->setStyleSheet({});
    }
    void TearDown() override {
        fs::remove_all(m_data);
        qApp->setStyleSheet({});
    }

    // Records what would have been opened or shown instead of doing it.
    HelpActions recording() {
        return {[this](const QUrl& url) {
                    m_opened << url;
                    return true;
                },
                [this](QWidget*, const QString& text) { m_shown << text; }};
    }

    fs::path m_data;
    QList<QUrl> m_opened;
    QStringList m_shown;
};

} // namespace

TEST_F(HelpWindowsTest, VideoDialogAsksForATopicThenReportsOrOpensItsFile) {
    VideoDemoDialog dialog(m_data, nullptr, recording());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("常见问题视频演示"));
    EXPECT_EQ(dialog.topics()->count(), 14);
    EXPECT_EQ(dialog.playButton()->text(), QStringLiteral("视频播放"));
    EXPECT_EQ(dialog.closeButton()->text(), QStringLiteral("关闭"));

    dialog.playButton()->click();
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.back(), QStringLiteral("请选择相应问题后，再播放视频！"));

    dialog.topics()->setCurrentRow(5);
    dialog.playButton()->click();
    ASSERT_EQ(m_shown.size(), 2);
    EXPECT_EQ(m_shown.back(),
              QStringLiteral("演示文件：") +
                  QString::fromStdString((m_data / "help" / "5.wmv").generic_string()) +
                  QStringLiteral(" 没找到，可能丢失，请重新安装本软件。"));
    EXPECT_TRUE(m_opened.isEmpty());

    std::ofstream(m_data / "help" / "5.wmv") << "x";
    dialog.playButton()->click();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.back().toLocalFile(),
              QString::fromStdString((m_data / "help" / "5.wmv").string()));
    EXPECT_EQ(m_shown.size(), 2);

    // A cleared selection counts as none, even though a current row remains.
    dialog.topics()->clearSelection();
    dialog.playButton()->click();
    EXPECT_EQ(m_shown.back(), QStringLiteral("请选择相应问题后，再播放视频！"));
}

TEST_F(HelpWindowsTest, MissingGuideIsReportedInAnInformationBox) {
    QString text;
    auto* timer = new QTimer;
    timer->setInterval(10);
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

    std::ofstream(m_data / "help" / "index.html") << "<html></html>";
    openOperatingGuide(nullptr, m_data, recording());
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened.back().isLocalFile());
    EXPECT_TRUE(m_opened.back().toLocalFile().endsWith(QStringLiteral("/help/index.html")));
}

TEST_F(HelpWindowsTest, SkinCommandAppliesAndRemembersTheShippedSkin) {
    const fs::path data = fs::path(TW_SKINS_DIR).parent_path();
    const fs::path settings = m_data / "path.ini";
    ASSERT_TRUE(chooseSkin("蓝色恋人", data, settings));
    const QString blue = qApp->styleSheet();
    EXPECT_TRUE(blue.contains(QStringLiteral("QMenuBar")));

    // An uninstalled skin changes neither the look nor path.ini.
    EXPECT_FALSE(chooseSkin("成熟人生", m_data, settings));
    EXPECT_EQ(qApp->styleSheet(), blue);
    EXPECT_EQ(tabwright::shell::rememberedSkin(settings),
              (data / "skins" / "skin2" / "skin.ini").lexically_normal());

    applyBuiltInSkin();
    EXPECT_EQ(qApp->styleSheet(), builtInStyleSheet());
    applyStartupSkin(settings);
    EXPECT_EQ(qApp->styleSheet(), blue);

    EXPECT_FALSE(applyStyleSheetFile(m_data / "missing.qss"));
    EXPECT_EQ(qApp->styleSheet(), blue);

    // A remembered skin that has gone falls back to the built-in one.
    std::ofstream(settings) << "[face]\nfacefile=" << (m_data / "gone" / "skin.ini").string()
                            << "\n";
    applyStartupSkin(settings);
    EXPECT_EQ(qApp->styleSheet(), builtInStyleSheet());
}

namespace {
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
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        std::string error;
        const bool applied = applySkin(*tabwright::shell::skinFile(entry.caption, data), &error);
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"));
        box.ensurePolished();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(applied) << error;
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
    }
}
