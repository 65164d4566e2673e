#pragma once

// The print-item settings of "选择打印项目": what each group of print commands puts in a cell,
// the empty row after each timetable, and the batch titles. Kept for the program run only.

#include <optional>
#include <string>

namespace tabwright::reports {

// The items of a class cell (whole-school and class commands).
struct ClassCellItems {
    bool course = true;
    bool teacher = true;
    bool venue = true;
    friend bool operator==(const ClassCellItems&, const ClassCellItems&) = default;
};

struct TeacherCellItems {
    bool course = true;
    bool className = true;
    bool venue = true;
    friend bool operator==(const TeacherCellItems&, const TeacherCellItems&) = default;
};

struct VenueCellItems {
    bool course = true;
    bool className = true;
    bool teacher = true;
    friend bool operator==(const VenueCellItems&, const VenueCellItems&) = default;
};

struct PrintSettings {
    ClassCellItems wholeSchool{true, false, true}; // "总课表打印项目"
    ClassCellItems classes;                        // "班级打印项目"
    TeacherCellItems teachers;                     // "教师打印项目"
    VenueCellItems venues;                         // "场地打印项目"
    bool emptyRowAfterTimetables = false; // "在教师、班级课程表后面插入一个空行"
    // The titles in use, "@" standing for the name; empty: the command's own title.
    std::string teacherTitle;
    std::string classTitle;

    // "默认值": all twelve item boxes ticked.
    void tickAllItems();

    // "关　闭": the two title fields checked; the message of the first without "@", or nothing
    // (then each non-empty field becomes the title in use, an empty one leaves it unchanged).
    std::optional<std::string> applyTitles(const std::string& teacherField,
                                           const std::string& classField);

    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// A title with its first "@" replaced by the name.
std::string titleFor(const std::string& title, const std::string& name);

} // namespace tabwright::reports
