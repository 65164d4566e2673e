#pragma once

// The operating guide and the video demonstrations: which file to open and what to tell the
// person when it is not there or nothing on the machine can show it.
//
// The guide is the HTML manual in help/ (index.html) beside the program; the demonstrations are
// WebM recordings in help/videos/, played by the system's video player or web browser.

#include "common/user_dialogs.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {

inline constexpr std::string_view kGuideMissing =
    "没找到help.chm这个文件，您可以重新下载安装软件！";
inline constexpr std::string_view kVideoNotSelected = "请选择相应问题后，再播放视频！";

// help/help.chm under the data folder, else help/index.html (the guide as shipped on Linux);
// nothing when neither exists.
std::optional<std::filesystem::path> operatingGuideFile(const std::filesystem::path& dataFolder);

// The guide exists but the system has no program to show it.
std::string guideNotOpened(const std::filesystem::path& file);

// The fourteen topics of the video demonstration window, in list order.
const std::vector<std::string>& videoTopics();

// The recording each topic plays, in list order; related topics share one.
const std::vector<std::string>& topicVideos();

// Where a recording lives: help/videos/<name> under the data folder.
std::filesystem::path videoFile(std::string_view name, const std::filesystem::path& dataFolder);

struct VideoChoice {
    std::optional<std::filesystem::path> file; // the demonstration to open
    std::string message;                       // otherwise what to tell the person
};

// Play: row is the selected topic (zero-based) or -1 when none is selected; the topic's
// recording from topicVideos().
VideoChoice videoToPlay(int row, const std::filesystem::path& dataFolder);

// A window's own demonstration by its recording's name.
VideoChoice helpVideo(std::string_view fileName, const std::filesystem::path& dataFolder);

// The recording exists but the system has no player (nor browser) to show it.
std::string videoNotPlayed(const std::filesystem::path& file);

// A window's "视频演示" button: the demonstration opened with open (the system's file handler,
// false when it has nothing to open the file with), or what is wrong told through dialogs.
void playHelpVideo(std::string_view fileName, const std::filesystem::path& dataFolder,
                   common::UserDialogs& dialogs,
                   const std::function<bool(const std::filesystem::path&)>& open);

} // namespace tabwright::shell
