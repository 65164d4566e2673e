#pragma once

// The window "走班制排课信息导入": the students ("student@begin") and the walking-class student
// groups ("student_zhu@begin") from tables pasted out of a spreadsheet. Step 1 takes the student
// list, whose columns from the third on are groups named by their headers; step 2 takes the group
// table (group, teacher, weekly periods, member numbers from column D on). Either step appends to
// what is there, replacing lines of the same number or name, or discards the old lines first.
// A refused paste changes nothing.

#include "common/progress.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions {

inline constexpr std::string_view kWalkingClassCaption = "走班制排课信息导入";

// The paste options "追加到原有数据后面" and "清除原有数据重新导入".
enum class PasteMode { Append, Replace };

// The clipboard text as cells: one row per line (LF, CR LF or CR), cells split at tabs and trimmed
// of spaces, rows without any text left out.
std::vector<std::vector<std::string>> pastedRows(std::string_view text);

// The students grid: "学号", "姓名".
inline constexpr int kStudentColumns = 2;
using StudentRow = std::array<std::string, kStudentColumns>;
const std::array<std::string_view, kStudentColumns>& studentColumnTitles();
std::vector<StudentRow> studentRows(const document::ConditionDocument& document);

// The groups grid: "学生分组名称", "任课教师", "周课时数", "学生人数". A group of the student list
// has no teacher and no periods.
inline constexpr int kStudentGroupColumns = 4;
using StudentGroupRow = std::array<std::string, kStudentGroupColumns>;
const std::array<std::string_view, kStudentGroupColumns>& studentGroupColumnTitles();
std::vector<StudentGroupRow> studentGroupRows(const document::ConditionDocument& document);

// The members of the group at row of the groups grid, one per entry: number and name, or the
// number alone when the student list does not hold it. Empty outside the grid.
std::vector<std::string> groupMemberTexts(const document::ConditionDocument& document, int row);

// Why the two sections cannot be rewritten (one lost its end marker), or the empty text.
std::string walkingSectionsRefusal(const document::ConditionDocument& document);

// Step 1, "开始粘贴数据到表格": the first row must be headed 学号, 姓名; every further row with a
// number and a name is a student, every further column with a header a group of the students
// marked in it. Rewrites both sections (at the end of the document). False, with the message
// shown, when refused.
bool importStudentList(document::ConditionDocument& document, std::string_view text, PasteMode mode,
                       common::UserDialogs& dialogs, common::Progress& progress);

// Step 2, "开始粘贴数据": the first row must be headed 学生分组名称, 任课教师; every further row
// with a group name and a weekly-periods cell becomes a group line (the name, the teacher, the
// periods, two empty fields, the numbers from column D on), each number one of the student list.
// Rewrites the group section and says "导入成功！". False, with the message shown, when refused.
bool importStudentGroups(document::ConditionDocument& document, std::string_view text,
                         PasteMode mode, common::UserDialogs& dialogs, common::Progress& progress);

// "清除学生名单": deletes both sections; false when there was nothing to delete or a section is
// damaged (said).
bool clearStudentList(document::ConditionDocument& document, common::UserDialogs& dialogs);

// The same over the session's document, dialogs and progress window; a change sets the session's
// modified flag.
bool importStudentList(shell::Session& session, std::string_view text, PasteMode mode);
bool importStudentGroups(shell::Session& session, std::string_view text, PasteMode mode);
bool clearStudentList(shell::Session& session);

} // namespace tabwright::conditions
