#include "tabwright/shell/help_files.h"

#include <system_error>

namespace fs = std::filesystem;

namespace tabwright::shell {

namespace {

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

std::optional<fs::path> operatingGuideFile(const fs::path& dataFolder) {
    // The guide beside the program first, then the pages of the help folder.
    for (const fs::path& file : {dataFolder / "help.chm", dataFolder / "help" / "help.chm",
                                 dataFolder / "help" / "index.html"}) {
        if (isRegularFile(file)) {
            return file;
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& videoTopics() {
    static const std::vector<std::string> topics{
        "一个排课的简单示例",
        "如何设置全校周课时特征",
        "如何输入课程名称及特征",
        "如何输入班级、教师、场地特征",
        "如何输入班级教学计划",
        "如何设置合班课",
        "如何设置关联课(选修课)",
        "如何指定班级、教师相应位置不排",
        "如何按班级或教师固定课程(预排课)",
        "如何自动排课及排设剩余课程",
        "如何手动调整课表",
        "如何查看空课教师和检查课表",
        "如何打印课表及导出到Excel",
        "如何排设监考表",
    };
    return topics;
}

VideoChoice videoToPlay(int row, const fs::path& dataFolder) {
    VideoChoice choice;
    if (row < 0 || row >= static_cast<int>(videoTopics().size())) {
        choice.message = std::string(kVideoNotSelected);
        return choice;
    }
    return helpVideo(std::to_string(row) + ".wmv", dataFolder);
}

VideoChoice helpVideo(std::string_view fileName, const fs::path& dataFolder) {
    VideoChoice choice;
    const fs::path file = dataFolder / "help" / fs::path(std::string(fileName));
    if (!isRegularFile(file)) {
        choice.message =
            "演示文件：" + file.generic_string() + " 没找到，可能丢失，请重新安装本软件。";
        return choice;
    }
    choice.file = file;
    return choice;
}

void playHelpVideo(std::string_view fileName, const fs::path& dataFolder,
                   common::UserDialogs& dialogs, const std::function<bool(const fs::path&)>& open) {
    const VideoChoice choice = helpVideo(fileName, dataFolder);
    if (!choice.file) {
        dialogs.message(common::MessageKind::Warning, choice.message);
        return;
    }
    if (!open(*choice.file)) {
        dialogs.message(common::MessageKind::Warning,
                        "演示文件：" + choice.file->generic_string() + " 无法打开！");
    }
}

} // namespace tabwright::shell
