/*
 * Tests how help files are found and reported: the operating guide's preference order, the mapping
 * from question rows to recordings under help/videos, and what playHelpVideo does through a stub
 * opener and scripted dialogs. Each fixture test works in its own temporary data folder holding an
 * empty help/videos tree, removed afterwards. The last test checks the committed help folder named
 * by TW_HELP_DIR: every recording is present and under 2 MiB, every local link in its HTML pages
 * names an existing file, and the index leads to the quick start.
 */
#include "tabwright/shell/help_files.h"

#include "common/testing/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace tabwright::shell;

namespace {

class HelpFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps separate runs from sharing a folder; collisions are not checked
        // for.
        m_data =
            fs::temp_directory_path() / ("tw_help_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_data / "help" / "videos");
    }
    void TearDown() override { fs::remove_all(m_data); }
    // Always writes under help/, so touch("videos/x") makes a recording while touch("x") puts a
    // file next to the guide.
    void touch(const fs::path& name) { std::ofstream(m_data / "help" / name) << "x"; }

    fs::path m_data;
};

std::string readText(const fs::path& file) {
    // Binary mode keeps the bytes as stored, so the searches below see line endings unchanged.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(HelpFilesTest, GuidePrefersHelpChmThenIndexHtml) {
    EXPECT_FALSE(operatingGuideFile(m_data));
    // A directory named help.chm must not count: the check is for a regular file, not just a name
    // that exists.
    fs::create_directory(m_data / "help" / "help.chm"); // a folder is not the guide
    EXPECT_FALSE(operatingGuideFile(m_data));
    touch("index.html");
    EXPECT_EQ(operatingGuideFile(m_data), m_data / "help" / "index.html");
    // With both files present the .chm is returned, whichever was created first.
    fs::remove(m_data / "help" / "help.chm");
    touch("help.chm");
    EXPECT_EQ(operatingGuideFile(m_data), m_data / "help" / "help.chm");
}

TEST_F(HelpFilesTest, VideoNeedsASelectedTopicAndItsRecording) {
    ASSERT_EQ(videoTopics().size(), 14u);
    ASSERT_EQ(topicVideos().size(), videoTopics().size());
    // -1 and 14 lie just outside rows 0..13, so both ends of the range are checked.
    for (const int row : {-1, 14}) {
        const VideoChoice choice = videoToPlay(row, m_data);
        EXPECT_FALSE(choice.file);
        EXPECT_EQ(choice.message, "请选择相应问题后，再播放视频！");
    }

    const fs::path last = m_data / "help" / "videos" / topicVideos()[13];
    const VideoChoice missing = videoToPlay(13, m_data);
    EXPECT_FALSE(missing.file);
    EXPECT_EQ(missing.message,
              "演示文件：" + last.generic_string() + " 没找到，可能丢失，请重新安装本软件。");

    // Topics that share a recording find it through one file.
    touch(fs::path("videos") / topicVideos()[0]);
    // Only the recordings of rows 0 and 13 exist; any other row sharing one of those file names
    // must also find it, and every remaining row must not.
    touch(fs::path("videos") / topicVideos()[13]);
    for (int row = 0; row < 14; ++row) {
        const std::string& name = topicVideos()[static_cast<std::size_t>(row)];
        const bool there = name == topicVideos()[0] || name == topicVideos()[13];
        EXPECT_EQ(videoToPlay(row, m_data).file.has_value(), there) << row;
    }
    EXPECT_EQ(videoToPlay(13, m_data).file, last);
    EXPECT_TRUE(videoToPlay(13, m_data).message.empty());

    // A window's own demonstration by name; a recording straight in help/ is not found.
    touch("class-plan.webm");
    EXPECT_FALSE(helpVideo("class-plan.webm", m_data).file);
    touch("videos/class-plan.webm");
    EXPECT_EQ(helpVideo("class-plan.webm", m_data).file,
              m_data / "help" / "videos" / "class-plan.webm");
}

TEST_F(HelpFilesTest, AWindowsDemonstrationIsOpenedOrWhatIsWrongIsSaid) {
    const fs::path video = m_data / "help" / "videos" / "print-excel.webm";
    common::testing::ScriptedDialogs dialogs;
    std::vector<fs::path> opened;
    bool playerThere = true;
    // The stub records each file it is asked to open and reports playerThere as whether the
    // opening worked.
    const auto open = [&](const fs::path& file) {
        opened.push_back(file);
        return playerThere;
    };

    playHelpVideo("print-excel.webm", m_data, dialogs, open); // no recording
    touch("videos/print-excel.webm");
    playHelpVideo("print-excel.webm", m_data, dialogs, open); // played
    playerThere = false;
    playHelpVideo("print-excel.webm", m_data, dialogs, open); // nothing to play it with

    // Only two openings are recorded: the missing recording is reported without calling the
    // opener, while the second and third calls both reach it.
    EXPECT_EQ(opened, (std::vector<fs::path>{video, video}));
    EXPECT_EQ(dialogs.shownTexts(),
              (std::vector<std::string>{"演示文件：" + video.generic_string() +
                                            " 没找到，可能丢失，请重新安装本软件。",
                                        "演示文件：" + video.generic_string() +
                                            " 无法播放：系统中没有可以播放WebM视频的程序。"
                                            "请安装视频播放器或网页浏览器后再试。"}));
    // The last message must be exactly what videoNotPlayed builds, which keeps playHelpVideo and
    // that helper in step.
    EXPECT_EQ(videoNotPlayed(video), dialogs.shownTexts().back());
    EXPECT_EQ(guideNotOpened(m_data / "help" / "index.html"),
              "操作指南：" + (m_data / "help" / "index.html").generic_string() +
                  " 无法打开：系统中没有可以显示网页的浏览器。请安装网页浏览器后再试。");
}

// The help folder as committed: the guide, every topic's recording (small), and no page linking
// to a file that is not there.
TEST(ShippedHelp, ManualPagesAndRecordingsAreComplete) {
    const fs::path help = TW_HELP_DIR;
    const fs::path data = help.parent_path();
    EXPECT_EQ(operatingGuideFile(data), help / "index.html");
    // The set drops duplicate names, because several topics share one recording.
    for (const std::string& name :
         std::set<std::string>(topicVideos().begin(), topicVideos().end())) {
        const VideoChoice choice = helpVideo(name, data);
        ASSERT_TRUE(choice.file) << choice.message;
        EXPECT_LT(fs::file_size(*choice.file), 2u * 1024 * 1024) << name;
    }

    // Captures href or src values containing no quote, '#' or ':', so URLs with a scheme and bare
    // "#anchor" links are skipped; a trailing anchor after a file name is matched apart and
    // ignored.
    const std::regex link(R"re((?:href|src)="([^"#:]+)(#[^"]*)?")re");
    int pages = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(help)) {
        if (entry.path().extension() != ".html") {
            continue;
        }
        ++pages;
        const std::string text = readText(entry.path());
        EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos) << entry.path();
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            // Links are resolved against the help folder, which holds for the pages checked here
            // because all of them sit directly in it.
            EXPECT_TRUE(fs::is_regular_file(help / (*it)[1].str()))
                << entry.path().filename() << " links to " << (*it)[1].str();
        }
    }
    EXPECT_GE(pages, 9); // the index, the quick start and a page per menu
    // The status bar sends newcomers to the quick start from the index.
    EXPECT_NE(readText(help / "index.html").find("quick-start.html"), std::string::npos);
    EXPECT_NE(readText(help / "quick-start.html").find("一个排课的简单示例"), std::string::npos);
}
