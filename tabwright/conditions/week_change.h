#pragma once

// Changing the shape of the school week for a timetable that already has a file: every stored
// position is moved to the same part of the day in the new week (or dropped when that part has
// become too short), the file keeps its earlier versions and is rewritten, and the person reopens
// it.

#include "common/file_io.h"
#include "common/position.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/week.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions {

// A position in the old week moved to the same part of the day in the new one: the n-th morning
// period stays the n-th morning period. Nothing when its day or its part of the day no longer
// reaches that far.
std::optional<common::Position> mapPosition(const document::Week& from, const document::Week& to,
                                            common::Position p);

struct RenumberResult {
    bool ok = false;
    std::string error; // why nothing was changed
    int dropped = 0;   // positions left out
};

// Renumbers the positions of a file's two blocks for the new week; the old week is the file's
// weekly period line, which is then replaced. On failure (no valid weekly period line, a position
// that is not a number) both blocks are left exactly as they were.
//
// Renumbered: the limit and fixed-lesson lines of every class, venue, course, teacher and teaching
// group, the linked groups' fixed positions, the positions of the teachers' exclusion fields, the
// day numbers of the hour allocation, and the timetable cells ("sheet@" + class) of both blocks,
// where a dropped cell leaves an empty line.
RenumberResult renumberFileLines(std::vector<std::string>& conditionLines,
                                 std::vector<std::string>& timetableLines,
                                 const document::Week& to);

struct WeekChangeOutcome {
    bool ok = false;
    std::string message; // the text to show the person, success or failure
};

using common::FileWriter;

// Reads the file from disk, renumbers it, moves its earlier versions up by one (the file as it was
// becomes version 1) and writes it back through the verified write. Until the renumbering and the
// encoding have succeeded neither the file nor its versions are touched. writer defaults to
// common::writeFileVerified.
WeekChangeOutcome changeWeekInFile(const std::filesystem::path& file, const document::Week& to,
                                   const FileWriter& writer = {});

// The same for the session's current file. On success the document is emptied and the modified
// flag cleared; the caller then forgets the current file and resets the engine and the grid.
// Without a current file on disk nothing happens and the outcome says why.
WeekChangeOutcome changeWeek(shell::Session& session, const document::Week& to);

// What the document itself needs when the week window's OK is pressed.
enum class WeekDocumentStep {
    Appended,  // the document had no week section: one was added at its end, nothing more to do
    Unchanged, // the stored week already has these five values
    Change,    // a different week is stored: the file must be renumbered (changeWeek)
};

// Appends the week section when it is missing; otherwise only compares. The caller sets the
// modified flag in every case.
WeekDocumentStep applyWeekToDocument(document::ConditionDocument& document,
                                     const document::Week& to);

// What the week window shows when it opens: the stored week, or the defaults after saying that a
// stored week line could not be read (a week outside the limits included).
document::Week weekForWindow(const document::ConditionDocument& document,
                             common::UserDialogs& dialogs);

enum class WeekConfirmOutcome {
    Stay,      // the window stays open (no school type, the save or the change failed)
    Close,     // the week is stored or unchanged: the window closes
    Cancel,    // the person kept the old week: the window closes without a change
    Rewritten, // the file was renumbered: no file is current, the caller clears the grid
};

// The window's OK: the school type is required; a new week goes into the document; a different
// stored week asks whether to save first, then renumbers the file, tells the person to reopen it
// and forgets the current file. Everything is said through dialogs.
WeekConfirmOutcome confirmWeek(shell::Session& session, common::UserDialogs& dialogs,
                               const document::Week& week, std::optional<int> schoolType);

} // namespace tabwright::conditions
