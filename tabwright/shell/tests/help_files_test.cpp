#include "tabwright/shell/help_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace tabwright::shell;

namespace {

class HelpFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data =
            fs::temp_directory_path() / ("tw_help_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_data / "help");
    }
    void TearDown() override { fs::remove_all(m_data); }
    void touch(const char* name) { std::ofstream(m_data / "help" / name) << "x"; }

    fs::path m_data;
};

} // namespace

TEST_F(HelpFilesTest, GuidePrefersHelpChmThenIndexHtml) {
    EXPECT_FALSE(operatingGuideFile(m_data));
    fs::create_directory(m_data / "help" / "help.chm"); // a folder is not the guide
    EXPECT_FALSE(operatingGuideFile(m_data));
    touch("index.html");
    EXPECT_EQ(operatingGuideFile(m_data), m_data / "help" / "index.html");
    fs::remove(m_data / "help" / "help.chm");
    touch("help.chm");
    EXPECT_EQ(operatingGuideFile(m_data), m_data / "help" / "help.chm");
}

TEST_F(HelpFilesTest, VideoNeedsASelectedTopicAndItsFile) {
    ASSERT_EQ(videoTopics().size(), 14u);
    for (const int row : {-1, 14}) {
        const VideoChoice choice = videoToPlay(row, m_data);
        EXPECT_FALSE(choice.file);
        EXPECT_EQ(choice.message, "请选择相应问题后，再播放视频！");
    }

    const VideoChoice missing = videoToPlay(13, m_data);
    EXPECT_FALSE(missing.file);
    EXPECT_EQ(missing.message, "演示文件：" + (m_data / "help" / "13.wmv").generic_string() +
                                   " 没找到，可能丢失，请重新安装本软件。");

    touch("0.wmv");
    touch("13.wmv");
    EXPECT_EQ(videoToPlay(0, m_data).file, m_data / "help" / "0.wmv");
    EXPECT_EQ(videoToPlay(13, m_data).file, m_data / "help" / "13.wmv");
    EXPECT_TRUE(videoToPlay(13, m_data).message.empty());

    // A window's own demonstration by name.
    EXPECT_FALSE(helpVideo("Class_Plan.wmv", m_data).file);
    touch("Class_Plan.wmv");
    EXPECT_EQ(helpVideo("Class_Plan.wmv", m_data).file, m_data / "help" / "Class_Plan.wmv");
}
