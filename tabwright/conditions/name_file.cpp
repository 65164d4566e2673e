/*
 * Turns a name file's bytes into a list of names, decoding the bytes as UTF-8 or else converting
 * them from GB18030. chooseNameFile adds the file dialog, the reading of the file and the error
 * messages in front of that.
 */
#include "tabwright/conditions/name_file.h"

#include "common/codepage.h"
#include "common/file_io.h"

namespace tabwright::conditions {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

// Each '\n' ends a line, and the text after the last one is always pushed. So "a\nb\n" gives "a",
// "b" and "", and an empty text gives one empty line.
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

std::optional<std::vector<std::string>> nameFileLines(std::string_view bytes) {
    std::string text;
    if (common::isValidUtf8(bytes)) {
        // The byte order mark is looked for only in valid UTF-8 input; other bytes go to the
        // converter as they are.
        if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
            bytes.remove_prefix(kUtf8Bom.size());
        }
        text = std::string(bytes);
    } else {
        common::Conversion converted = common::gb18030ToUtf8(bytes);
        if (!converted.ok) {
            return std::nullopt;
        }
        text = std::move(converted.text);
    }
    std::vector<std::string> names;
    for (std::string& line : splitLines(text)) {
        // Dropping the "\r" that splitLines keeps makes CR LF files read like LF files. Lines that
        // are empty after that, the trailing one included, are skipped.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            names.push_back(std::move(line));
        }
    }
    return names;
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
    auto names = nameFileLines(*bytes);
    if (!names) {
        dialogs.message(common::MessageKind::Error, "文件“" + *path + "”不是可以识别的文本文件！");
    }
    return names;
}

} // namespace tabwright::conditions
