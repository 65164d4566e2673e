#pragma once

// The rows of the window "全校课程名称输入及特征设置": one row per course with its eight texts
// (the course line's fields in order), the menus that fill every column but the name, the rows'
// insert and delete rules, saving into the course section, the exclusive-course choice, the
// ready-made course names and the import of a text file of names.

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

inline constexpr int kCourseColumns = 8;
// Keys the name editor takes no notice of. A "|" is taken and refused with a message when the
// name is entered (enterName).
inline constexpr std::string_view kCourseNameIgnoredKeys = " :";
using CourseRow = std::vector<std::string>; // kCourseColumns texts

// Grid columns (0-based), in the order of the course line's fields.
enum CourseColumn {
    NameColumn = 0,
    DistributionColumn,
    TimingColumn,
    MainSubjectColumn,
    ScienceColumn,
    PriorityColumn,
    ProgressColumn,
    ExclusiveColumn,
};

const std::array<std::string_view, kCourseColumns>& courseColumnTitles();

// A new row: the name and the default of every menu column, no exclusive courses.
CourseRow defaultCourseRow(std::string name = {});

// One item of a column's menu.
struct CourseMenuItem {
    enum class Kind {
        SetValue,        // the cell becomes value
        SetColumn,       // every cell of the column becomes value
        InvertColumn,    // every cell becomes value when it is not value, else other
        ChooseExclusive, // the exclusive-course chooser (CourseTable::chooseExclusive)
        Cancel,          // nothing
    };
    std::string caption;
    Kind kind = Kind::Cancel;
    std::string value;
    std::string other;
};

// The menu of a column, in the order shown; empty for the name column, which is typed into.
const std::vector<CourseMenuItem>& courseColumnMenu(int column);

// A node of the ready-made course names.
struct CourseTreeNode {
    std::string name;
    std::vector<CourseTreeNode> children;
};

// The four top headings with their entries and sub-headings.
const std::vector<CourseTreeNode>& readyMadeCourses();
// Whether the name is one of the four top headings, which are never inserted as courses.
bool isCourseTreeHeading(std::string_view name);

// What the window does after its close question.
enum class CourseCloseStep { Close, Stay };

class CourseTable {
public:
    CourseTable(); // one default row

    // One row per line of the document's course section, or one default row without a section.
    // Clears the changed flag.
    void load(const document::ConditionDocument& document);

    const std::vector<CourseRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::string& cell(int row, int column) const;
    void setName(int row, std::string name);
    // A name typed into the grid: one holding a character no name may hold ("|" above all) is
    // refused with the name validator's message naming "课程名称", and nothing is stored. True
    // when stored.
    bool enterName(int row, std::string name, common::UserDialogs& dialogs);

    bool changed() const { return m_changed; }
    void markChanged() { m_changed = true; }

    // Applies a menu item chosen in (row, column). ChooseExclusive and Cancel change nothing here.
    void applyMenuItem(int row, int column, const CourseMenuItem& item);

    // A default row above row (at the end when row is out of range); its index.
    int insertRow(int row);
    int appendRow();
    // Removes the row; the only row is emptied and gets the defaults back.
    void removeRow(int row);
    // One default row.
    void clear();
    // Enter in row: the row the cursor moves to, appending a default row after the last.
    int rowAfterEnter(int row);

    // The grid's delete and clear commands with their questions; true when rows changed.
    bool deleteCourse(int row, common::UserDialogs& dialogs);
    bool clearCourses(common::UserDialogs& dialogs);

    // Why the rows cannot be saved (a reserved word, a repeated name, empty names included), or
    // the empty text.
    std::string saveRefusal() const;
    // The section lines: every row whose trimmed name is not empty, names kept as typed.
    std::vector<std::string> sectionLines() const;
    // Shows the refusal and returns false, or replaces the course section and clears the changed
    // flag. The caller sets the modified flag before (saveCourses does).
    bool save(document::ConditionDocument& document, common::UserDialogs& dialogs);

    // Asks for the exclusive courses of row among the names of the document's course section and
    // applies the choice; false when nothing was chosen.
    bool chooseExclusive(int row, const document::ConditionDocument& document,
                         common::UserDialogs& dialogs);
    // The row's cell becomes the chosen names; every row named in the chosen names plus the row's
    // own name gets that group without its own name. Other rows keep theirs.
    void applyExclusive(int row, const std::vector<std::string>& chosen);

    // Puts the name into the last row when its name is empty, else into a new default row; false
    // when the name column already holds it.
    bool addName(const std::string& name);
    // The tree's "插入所选课程": the selected names in tree order, top headings skipped; a name
    // already present is reported.
    void insertCourses(const std::vector<std::string>& selected, common::UserDialogs& dialogs);
    // The lines of a names file: empty lines and names already present are skipped; names the
    // grid or the document cannot hold are refused and listed in one message. The number added.
    int importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs);
    // Asks for a text file (UTF-8 or GB18030) and imports its lines; the number added.
    int importFile(common::UserDialogs& dialogs);

    // The preview list: the title, then for every column and every row (header row first) the
    // text "|" column "." row "|", both 1-based.
    std::vector<std::string> previewLines() const;

private:
    bool hasName(std::string_view name) const;

    std::vector<CourseRow> m_rows;
    bool m_changed = false;
};

// Sets the session's modified flag, then saves the rows into its document.
bool saveCourses(shell::Session& session, CourseTable& table, common::UserDialogs& dialogs);

// Closing or cancelling: without changes closes; otherwise asks whether to save (Yes saves and
// closes unless the save is refused, No closes, Cancel stays).
CourseCloseStep confirmCourseClose(shell::Session& session, CourseTable& table,
                                   common::UserDialogs& dialogs);

} // namespace tabwright::conditions
