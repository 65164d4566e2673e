/*
 * Opens a .tz file, starts the engine on its conditions and builds the content that a backup or a
 * save writes. readSchool decodes the file and runs the password check before any content leaves
 * it. loadSchool then resets the engine, initialises it and loads the timetable block; when
 * initialisation fails it parks the block in Engine::pendingTimetable. timetableToWrite, contentOf
 * and contentToSave read that same state back, so a parked block is written out exactly as it was
 * read.
 */
#include "tabwright/engine/school_file.h"

#include "tabwright/document/markers.h"
#include "tabwright/document/password.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/timetable_block.h"

namespace tabwright::engine {

SchoolRead readSchool(const std::filesystem::path& file, const PasswordCheck& password,
                      const document::LineProgress& progress) {
    SchoolRead result;
    document::TzReadResult read = document::readTzFile(file, progress);
    // An unreadable file gives no content, only the reader's error, so callers need not look
    // further.
    if (!read.content) {
        result.refusal = ReadRefusal::Unreadable;
        result.error = std::move(read.error);
        return result;
    }
    // An empty PasswordCheck skips the test entirely. A document whose conditions hold no password
    // passes even when a check is given.
    if (password) {
        const document::ConditionDocument incoming(read.content->conditionLines);
        if (document::hasPassword(incoming) && !password(incoming)) {
            result.refusal = ReadRefusal::Password;
            return result;
        }
    }
    result.content = std::move(read.content);
    return result;
}

InitResult loadSchool(Engine& engine, const document::ConditionDocument& document,
                      const std::optional<std::vector<std::string>>& block,
                      common::UserDialogs& dialogs, const document::LineProgress& progress) {
    // The reset comes before initialise, so nothing from the previous school survives into this
    // one.
    engine.reset();
    const InitResult result = initialise(engine, document, dialogs);
    if (!block) {
        return result;
    }
    // A failed initialisation keeps the block exactly as read instead of loading it against
    // conditions that do not fit.
    if (!result.ok) {
        engine.pendingTimetable = block;
        return result;
    }
    loadTimetableBlock(engine, *block, progress);
    return result;
}

std::optional<std::vector<std::string>> timetableToWrite(const Engine& engine) {
    // A parked block wins over the engine's own timetable, so it goes out unchanged until some
    // initialisation succeeds.
    if (engine.pendingTimetable) {
        return engine.pendingTimetable;
    }
    if (!engine.timetable.empty()) {
        return timetableBlockLines(engine);
    }
    return std::nullopt;
}

document::TzContent contentOf(const document::ConditionDocument& document, const Engine& engine) {
    return {document.lines(), timetableToWrite(engine)};
}

document::TzContent contentToSave(document::ConditionDocument& document, const Engine& engine) {
    // This changes the caller's document, not a copy, so the adjustment record is gone from it
    // after the save too.
    document.removeSection(document::singletonSection(document::section::adjustmentRecord));
    return contentOf(document, engine);
}

} // namespace tabwright::engine
