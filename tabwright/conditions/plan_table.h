#pragma once

// The grid of the window "请输入班级教学计划[班级]": one row per line of the class's plan section
// ("classplan@" + class), the columns mapped onto the plan line's fields, the column menus, the
// weekly totals line, the double-lesson and odd/even-week partner checks, saving, and copying the
// plan to other classes by overwriting or by modifying.

#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::conditions {

inline constexpr int kPlanColumns = 17;
using PlanRow = std::vector<std::string>; // kPlanColumns texts, in column order

// Grid columns (0-based). The order differs from the plan line's fields (planColumnField).
enum PlanColumn {
    PlanCourse = 0,
    PlanTeacher,
    PlanTeacherGroup,
    PlanWeekly,
    PlanEarly,
    PlanEvening,
    PlanVenue,
    PlanDoubleType,
    PlanDoubleCount,
    PlanDoubleLength,
    PlanMorning,
    PlanCombined,
    PlanSync,
    PlanDaysApart,
    PlanMainSubject,
    PlanPartner,
    PlanStudentGroup,
};

const std::array<std::string_view, kPlanColumns>& planColumnTitles();
// The plan line field (1-based) a column stores.
int planColumnField(int column);
// The columns in the order their cells are written into a plan line.
const std::array<int, kPlanColumns>& planWriteOrder();

// A new row: the defaults of the menu columns, the rest empty.
PlanRow defaultPlanRow();

// One item of a column's menu.
struct PlanMenuItem {
    enum class Kind {
        SetValue,           // the cell becomes value
        SetCheckedCount,    // value as the double-lesson count after doubleCountRefusal
        SetCheckedLength,   // value as the double-lesson length after doubleLengthRefusal
        ChooseVenue,        // the venue chooser
        ChooseCombined,     // the combined-classes chooser
        ChooseSync,         // the synchronous-course chooser
        ChoosePartner,      // the odd/even-week partner chooser (PlanTable::choosePartner)
        ChooseStudentGroup, // the student-group chooser
    };
    std::string caption;
    Kind kind = Kind::SetValue;
    std::string value;
};

// The menu of a column, in the order shown; empty for the course and teacher columns, which
// open choosers of their own.
const std::vector<PlanMenuItem>& planColumnMenu(int column);

// The status line of the weekly totals of the rows.
std::string planTotalsText(const std::vector<PlanRow>& rows);

enum class PlanCopyMode { None, Overwrite, Modify };

class PlanTable {
public:
    PlanTable(); // one default row, no class

    // The rows of the class's plan lines whose course is in the course section; one default row
    // when there are none. Clears the clicked flag.
    void load(const document::ConditionDocument& document, std::string className);

    const std::string& className() const { return m_class; }
    std::string title() const { return "请输入班级教学计划[" + m_class + "]"; }
    const std::vector<PlanRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string text);

    bool clicked() const { return m_clicked; }
    void markClicked() { m_clicked = true; }

    std::string totalsText() const { return planTotalsText(m_rows); }

    // A default row above row (at the end when row is out of range); its index.
    int insertRow(int row);
    int appendRow();
    // "删除课程": asks, then removes the row; the only row gives way to a default row.
    bool deleteRow(int row, common::UserDialogs& dialogs);
    // "清除该班所有课程": asks, then leaves one default row.
    bool clearRows(common::UserDialogs& dialogs);

    // Why the count (a value of the count menu) cannot be set in row, or the empty text.
    std::string doubleCountRefusal(int row, std::string_view count) const;
    // Why the length (a value of the length menu) cannot be set in row, or the empty text.
    std::string doubleLengthRefusal(int row, std::string_view length) const;
    // Applies a SetValue or checked item chosen in (row, column), showing a refusal; true when the
    // cell changed. The chooser kinds change nothing here.
    bool applyMenuItem(int row, int column, const PlanMenuItem& item, common::UserDialogs& dialogs);

    // The course chooser over the document's courses: a course the plan already has is refused;
    // otherwise the row takes the course and the course's main-subject feature. True when the
    // cell changed.
    bool chooseCourse(int row, const document::ConditionDocument& document,
                      common::UserDialogs& dialogs);
    // The teacher and teacher-group cells: a filled cell is emptied; an empty one asks for one
    // teacher, or for several, each followed by "&". True when the cell changed.
    bool chooseTeacher(int row, const document::ConditionDocument& document,
                       common::UserDialogs& dialogs);
    bool chooseTeacherGroup(int row, const document::ConditionDocument& document,
                            common::UserDialogs& dialogs);

    // An odd/even-week course: the weekly periods hold a half period.
    bool isOddEvenWeek(int row) const;
    // Offers the other odd/even-week courses of the grid as partners of row; false when refused or
    // nothing was chosen.
    bool choosePartner(int row, common::UserDialogs& dialogs);
    // The venue (over the document's venues), combined classes (over its classes; never the
    // class itself), synchronous course (over this plan's courses; never the row's own) and
    // student group (over the walking-class groups) choosers. True when the cell changed.
    bool chooseFromDocument(int row, PlanMenuItem::Kind kind,
                            const document::ConditionDocument& document,
                            common::UserDialogs& dialogs);

    // Why the rows cannot be saved, or the empty text.
    std::string saveRefusal() const;
    // The plan line of every row, empty rows included.
    std::vector<std::string> sectionLines() const;
    // Shows the refusal and returns false, or replaces the class's plan section and clears the
    // clicked flag. The caller sets the modified flag before.
    bool save(document::ConditionDocument& document, common::UserDialogs& dialogs);

    // Every chosen class's plan becomes the lines of this grid with only the course and the
    // chosen columns (1..16) kept.
    void copyOverwrite(document::ConditionDocument& document, const std::vector<int>& columns,
                       const std::vector<std::string>& classes) const;
    // In every chosen class that has a plan, the lines of a course of this grid take the chosen
    // columns' cells. Older lines are first brought to the current layout.
    void copyModify(document::ConditionDocument& document, const std::vector<int>& columns,
                    const std::vector<std::string>& classes) const;
    // The copy command: asks for the columns and the classes and copies in the given mode; false
    // when nothing was copied. Does not save this class.
    bool copyToClasses(document::ConditionDocument& document, PlanCopyMode mode,
                       common::UserDialogs& dialogs) const;

    // The print list of the grid as shown: the title "教学计划", then for every column and every
    // row (header row first) the text "|" column "." row "|", both 1-based.
    std::vector<std::string> previewLines() const;

private:
    std::vector<PlanRow> m_rows;
    std::string m_class;
    bool m_clicked = false;
};

// The class chooser before the plan window; nothing when no class was chosen.
std::optional<std::string> choosePlanClass(const document::ConditionDocument& document,
                                           common::UserDialogs& dialogs);
// The class step places away from className in the class section; nothing past either end or
// when the class is not there.
std::optional<std::string> neighbourClass(const document::ConditionDocument& document,
                                          const std::string& className, int step);

// The text of the copy options' help button.
std::string_view planCopyHelpText();

} // namespace tabwright::conditions
