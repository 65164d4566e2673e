/*
 * Locates the operating guide and the demonstration recordings under the data folder, and builds
 * the messages shown when they are missing or cannot be opened. A constexpr table pairs each topic
 * caption with its recording. Two lazily built static vectors expose the table's two columns in
 * the same order, so one list row indexes both. videoToPlay maps a selected row to helpVideo,
 * which checks that the file exists; playHelpVideo adds opening it through a caller-supplied
 * function and warns through dialogs on either failure.
 */
#include "tabwright/shell/help_files.h"

#include <system_error>

namespace fs = std::filesystem;

namespace tabwright::shell {

namespace {

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a missing or inaccessible path
    // just fails the check.
    return fs::is_regular_file(path, ec);
}

} // namespace

std::optional<fs::path> operatingGuideFile(const fs::path& dataFolder) {
    // The guide beside the program first, then the pages of the help folder.
    for (const fs::path& file : {dataFolder / "help.chm", dataFolder / "help" / "help.chm",
                                 dataFolder / "help" / "index.html"}) {
        // A directory bearing one of these names is passed over, since only regular files count.
        if (isRegularFile(file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::string guideNotOpened(const fs::path& file) {
    return "操作指南：" + file.generic_string() +
           " 无法打开：系统中没有可以显示网页的浏览器。请安装网页浏览器后再试。";
}

namespace {

struct Topic {
    const char* caption;
    const char* video; // several topics share a recording
};

// The demonstration window's topics in list order, each with its recording.
constexpr Topic kTopics[] = {
    {"一个排课的简单示例", "quick-start.webm"},
    {"如何设置全校周课时特征", "conditions.webm"},
    {"如何输入课程名称及特征", "conditions.webm"},
    {"如何输入班级、教师、场地特征", "conditions.webm"},
    {"如何输入班级教学计划", "class-plan.webm"},
    {"如何设置合班课", "class-plan.webm"}, // the plan's "合班" column
    {"如何设置关联课(选修课)", "conditions.webm"},
    {"如何指定班级、教师相应位置不排", "positions.webm"},
    {"如何按班级或教师固定课程(预排课)", "positions.webm"},
    {"如何自动排课及排设剩余课程", "quick-start.webm"},
    {"如何手动调整课表", "adjust-check.webm"},
    {"如何查看空课教师和检查课表", "adjust-check.webm"},
    {"如何打印课表及导出到Excel", "print-excel.webm"},
    {"如何排设监考表", "invigilation.webm"},
};

// column is a pointer to a Topic data member, so one function yields either column; each const
// char* is copied into a std::string.
std::vector<std::string> topicColumn(const char* Topic::*column) {
    std::vector<std::string> texts;
    for (const Topic& topic : kTopics) {
        texts.emplace_back(topic.*column);
    }
    return texts;
}

} // namespace

const std::vector<std::string>& videoTopics() {
    // Built once on first call and then returned by reference; both vectors have one entry per
    // kTopics row.
    static const std::vector<std::string> topics = topicColumn(&Topic::caption);
    return topics;
}

const std::vector<std::string>& topicVideos() {
    static const std::vector<std::string> videos = topicColumn(&Topic::video);
    return videos;
}

fs::path videoFile(std::string_view name, const fs::path& dataFolder) {
    return dataFolder / "help" / "videos" / fs::path(std::string(name));
}

VideoChoice videoToPlay(int row, const fs::path& dataFolder) {
    // Row -1 (nothing selected) and any row past the table give the prompt to choose a topic
    // instead of a file.
    if (row < 0 || row >= static_cast<int>(topicVideos().size())) {
        VideoChoice choice;
        choice.message = std::string(kVideoNotSelected);
        return choice;
    }
    return helpVideo(topicVideos()[static_cast<std::size_t>(row)], dataFolder);
}

VideoChoice helpVideo(std::string_view fileName, const fs::path& dataFolder) {
    VideoChoice choice;
    const fs::path file = videoFile(fileName, dataFolder);
    // A missing file leaves file empty and fills message; callers branch on file.
    if (!isRegularFile(file)) {
        choice.message =
            "演示文件：" + file.generic_string() + " 没找到，可能丢失，请重新安装本软件。";
        return choice;
    }
    choice.file = file;
    return choice;
}

std::string videoNotPlayed(const fs::path& file) {
    return "演示文件：" + file.generic_string() +
           " 无法播放：系统中没有可以播放WebM视频的程序。请安装视频播放器或网页浏览器后再试。";
}

void playHelpVideo(std::string_view fileName, const fs::path& dataFolder,
                   common::UserDialogs& dialogs, const std::function<bool(const fs::path&)>& open) {
    const VideoChoice choice = helpVideo(fileName, dataFolder);
    if (!choice.file) {
        dialogs.message(common::MessageKind::Warning, choice.message);
        return;
    }
    // A false from open means nothing could show the file. A missing file was already reported
    // before open is called, so only one warning is shown.
    if (!open(*choice.file)) {
        dialogs.message(common::MessageKind::Warning, videoNotPlayed(*choice.file));
    }
}

} // namespace tabwright::shell
