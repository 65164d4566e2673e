#pragma once

// The one way a .tz file is opened and the one way its content is built for saving, for the
// desktop session, every command of the command line and the week change: read and decode, the
// password before anything changes, initialise and load the timetable, and keep a timetable block
// the conditions cannot load yet so that it is written back unchanged.

#include "common/file_io.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/engine/engine.h"
#include "tabwright/engine/initialisation.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabwright::engine {

enum class ReadRefusal { None, Unreadable, Password };

struct SchoolRead {
    std::optional<document::TzContent> content;
    ReadRefusal refusal = ReadRefusal::None;
    std::string error; // the reader's reason when the file was unreadable
};

// Answers for a protected document: true when the right password was given.
using PasswordCheck = std::function<bool(const document::ConditionDocument&)>;

// Reads and decodes a .tz file; when its conditions hold a password, the check must pass before
// the content is handed out. Without a check no password is asked (restoring an earlier version).
SchoolRead readSchool(const std::filesystem::path& file, const PasswordCheck& password,
                      const document::LineProgress& progress = {});

// Starts the engine afresh on the document, initialises it and loads a file's timetable block;
// when the initialisation fails, the block is kept as read (Engine::pendingTimetable) and written
// back unchanged until an initialisation succeeds. progress counts classes loaded.
InitResult loadSchool(Engine& engine, const document::ConditionDocument& document,
                      const std::optional<std::vector<std::string>>& block,
                      common::UserDialogs& dialogs, const document::LineProgress& progress = {});

// The timetable block to write: from the engine, or kept as read while the conditions cannot
// load it; nothing without a timetable.
std::optional<std::vector<std::string>> timetableToWrite(const Engine& engine);

// The file content of the document and the timetable, as a backup writes it.
document::TzContent contentOf(const document::ConditionDocument& document, const Engine& engine);

// The same for a save: the adjustment record lives only until the file is saved, so it leaves the
// document first.
document::TzContent contentToSave(document::ConditionDocument& document, const Engine& engine);

} // namespace tabwright::engine
