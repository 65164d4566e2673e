#pragma once

// The window "关联课设置": linked groups, lessons of two or more classes taught at the same time
// (electives among them). The group names are the lines of "guanlian_begin" … "guanlian_end";
// the members of a group are the lines of "guanlianplan@" + group, one per class: class, course,
// the group's weekly periods, teacher, venue and double lessons (fields 1-6, the grid's columns
// 0-5). Every command writes the document at once and sets the session's modified flag; the
// window needs no save.

#include "tabwright/document/sections/linked_group_records.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions {

// Grid columns (0-based): field column + 1 of the member line.
enum LinkedColumn {
    LinkedClass = 0,
    LinkedCourse,
    LinkedPeriods,
    LinkedTeacher,
    LinkedVenue,
    LinkedDoubles,
    kLinkedColumns
};

const std::array<std::string_view, kLinkedColumns>& linkedColumnTitles();

// The text of "功能提示".
std::string_view linkedCoursesHelpText();

// The group list and the members of the selected group. Questions and messages go through the
// session's dialogs.
class LinkedCourses {
public:
    // Reads the group names; no group is selected.
    explicit LinkedCourses(shell::Session& session);

    // The group names again; the selected group stays selected (its members read again) while
    // its name is still listed.
    void reload();

    const std::vector<std::string>& groups() const { return m_groups; }
    // The empty text when no group is selected.
    const std::string& selected() const { return m_selected; }
    // Shows the group's members; a name not listed selects none.
    void select(const std::string& group);

    const std::vector<document::LinkedMemberRecord>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::string& cell(int row, int column) const;

    // "增　加": a name not yet listed goes before "guanlian_end" (the section is made when
    // missing). A name the document cannot hold is refused with a message. True when added.
    bool addGroup(const std::string& name);

    // The group commands. Each needs a selected group ("您没有选择关联组，请相应的关联组！") and
    // returns true when the document changed.

    // Deletes the group's name line (looked for only inside the name section) and its member
    // section; nothing is selected after.
    bool deleteGroup();
    // The classes chooser: two or more chosen classes become the members, with no course yet.
    bool chooseClasses();
    // A course chooser per member class with a plan, in row order; then the group's periods,
    // the teacher-conflict question and the rewrite. A cancelled chooser or No to the question
    // ends the command with the section as it was.
    bool chooseCoursesByClass();
    // The same for the member in row only.
    bool chooseCourse(int row);
    // The classes chooser for one more member, which takes the group's periods and double
    // lessons.
    bool addClass();
    // Removes the member in row.
    bool removeClass(int row);
    // Asks for the group's weekly periods, at most every member's plan periods.
    bool setPeriods();
    // Asks for the group's double lessons: 1 (none) up to the group's periods.
    bool setDoubles();

    // "功能提示".
    void showHelp();

private:
    bool needGroup();
    bool needMember(int row);
    // The course chooser of rows[row]; false when cancelled or the class has no plan (then
    // planned is false).
    bool chooseCourseOf(std::vector<document::LinkedMemberRecord>& rows, int row, bool& planned);
    // Periods of all rows from their plan lines, the teacher question, the rewrite.
    bool finishCourses(std::vector<document::LinkedMemberRecord> rows);
    // The group's member section becomes rows; sets the modified flag.
    void write(std::vector<document::LinkedMemberRecord> rows);

    shell::Session& m_session;
    std::vector<std::string> m_groups;
    std::string m_selected;
    std::vector<document::LinkedMemberRecord> m_rows;
};

} // namespace tabwright::conditions
