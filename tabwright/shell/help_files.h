#pragma once

// The operating guide and the video demonstrations: which file to open and what to tell the
// person when it is not there.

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

// The fourteen topics of the video demonstration window, in list order.
const std::vector<std::string>& videoTopics();

struct VideoChoice {
    std::optional<std::filesystem::path> file; // the demonstration to open
    std::string message;                       // otherwise what to tell the person
};

// Play: row is the selected topic (zero-based) or -1 when none is selected. The demonstration
// of row n is help/<n>.wmv under the data folder.
VideoChoice videoToPlay(int row, const std::filesystem::path& dataFolder);

// A window's own demonstration: help/<fileName> under the data folder.
VideoChoice helpVideo(std::string_view fileName, const std::filesystem::path& dataFolder);

// A window's "视频演示" button: the demonstration opened with open (the system's file handler),
// or what is wrong told through dialogs.
void playHelpVideo(std::string_view fileName, const std::filesystem::path& dataFolder,
                   common::UserDialogs& dialogs,
                   const std::function<bool(const std::filesystem::path&)>& open);

} // namespace tabwright::shell
