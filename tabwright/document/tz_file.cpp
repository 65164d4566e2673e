/*
 * Connects the .tz codec to the filesystem. Reading loads the whole file and parses it, passing a
 * load error through as the read error. Writing encodes first, so content that cannot be encoded
 * never reaches beforeWrite or the disk, then writes through the given writer or the verified
 * default.
 */
#include "tabwright/document/tz_file.h"

namespace tabwright::document {

TzReadResult readTzFile(const std::filesystem::path& path, const LineProgress& progress) {
    std::string error;
    const std::optional<std::string> bytes = common::readWholeFile(path, error);
    if (!bytes) {
        TzReadResult result;
        result.error = error;
        return result;
    }
    return parseTz(*bytes, progress);
}

common::FileResult writeTzFile(const std::filesystem::path& path, const TzContent& content,
                               const common::FileWriter& writer,
                               const std::function<std::string()>& beforeWrite) {
    const TzWriteResult encoded = formatTz(content);
    if (!encoded.error.empty()) {
        return {false, encoded.error};
    }
    if (beforeWrite) {
        if (std::string refusal = beforeWrite(); !refusal.empty()) {
            return {false, std::move(refusal)};
        }
    }
    return writer ? writer(path, encoded.bytes) : common::writeFileVerified(path, encoded.bytes);
}

} // namespace tabwright::document
