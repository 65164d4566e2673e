#include "tabwright/conditions/name_file.h"

#include "common/codepage.h"
#include "common/file_io.h"

namespace tabwright::conditions {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<std::vector<std::string>>
chooseNameFile(common::UserDialogs& dialogs, const std::string& title, const std::string& filter) {
    common::FileRequest request;
    request.mode = common::FileMode::Open;
    request.title = title;
    request.filter = filter;
    request.defaultExtension = "txt";
    const std::optional<std::string> path = dialogs.chooseFile(request);
    if (!path) {
        return std::nullopt;
    }
    std::string error;
    const std::optional<std::string> bytes = common::readWholeFile(*path, error);
    if (!bytes) {
        dialogs.message(common::MessageKind::Error, error);
        return std::nullopt;
    }
    const common::Conversion text = common::gb18030ToUtf8(*bytes);
    if (!text.ok) {
        dialogs.message(common::MessageKind::Error, "文件“" + *path + "”不是可以识别的文本文件！");
        return std::nullopt;
    }
    return splitLines(text.text);
}

} // namespace tabwright::conditions
