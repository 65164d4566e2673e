#pragma once

// The position editor: one week grid for the eight kinds of position conditions. Limits ("不排",
// "尽量不排", "最佳位置") of a class, course, teacher, venue or teaching group, and fixed lessons
// of a class, of a teacher's classes or of the linked groups, each kind written to its own
// sections. Fixing a lesson runs the checks a scheduler would trip over later, in a fixed order,
// and says the first that fails.

#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/week.h"
#include "tabwright/shell/session.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tabwright::engine {
class PlacementRules;
}

namespace tabwright::conditions {

enum class PositionCase {
    ClassFixed = 1,   // "按班级固定课程"
    ClassLimits = 2,  // "指定班级相应位置不排"
    CourseLimits = 3, // "指定课程相应位置不排"
    TeacherLimits = 4,
    VenueLimits = 5,
    TeacherFixed = 7, // "按教师固定课程"
    GroupLimits = 8,  // "指定教研组相应位置不排"
    LinkedFixed = 9,  // "固定关联课"
};

// What a menu command needs before its window: nothing, or a window the person agreed to open
// first (the command then ends).
enum class Prerequisite { Ready, OpenWeek, OpenCourses, OpenEntities, OpenLinkedCourses, Stop };

// Asks the question of a missing week or entity list; Yes names the window to open instead.
Prerequisite checkPrerequisites(PositionCase kind, const document::ConditionDocument& document,
                                common::UserDialogs& dialogs);
// The case's entities in their section's order (empty for the linked groups' one editor).
std::vector<std::string> positionEntities(PositionCase kind,
                                          const document::ConditionDocument& document);
// The chooser of the case's entities; nothing when nothing was chosen.
std::optional<std::string> choosePositionEntity(PositionCase kind,
                                                const document::ConditionDocument& document,
                                                common::UserDialogs& dialogs);

class PositionEditor {
public:
    enum class Restriction { Never, RatherNot, Best };

    PositionEditor(shell::Session& session, PositionCase kind, std::string entity);

    PositionCase kind() const { return m_kind; }
    const std::string& entity() const { return m_entity; }
    std::string title() const;
    std::string navigationNoun() const; // "班级", "课程", "教师", "场地", "教研组"
    bool limitsCase() const;
    bool fixedCase() const { return !limitsCase(); }

    // Grid: rows are periods 1..P, columns days 1..D (0-based indexes here).
    int rows() const { return m_week.periodcount(); }
    int columns() const { return m_week.daycount; }
    const document::Week& week() const { return m_week; }
    std::string text(int row, int column) const;

    // The lessons that can be fixed, and which one is chosen (-1: none).
    const std::vector<std::string>& lessons() const { return m_lessons; }
    void selectLesson(int index) { m_selected = index; }
    void setRestriction(Restriction restriction) { m_restriction = restriction; }
    // "合班课预排多班" (case 1): a combined lesson is fixed in its partner classes too.
    void setFixPartners(bool on) { m_fixPartners = on; }

    // A left click: empties a filled cell, fills an empty one (limits: the restriction; fixed
    // lessons: the chosen lesson after the checks). True when the cell changed.
    bool click(int row, int column);
    // A right click marks or unmarks a cell for "复制指定位置特征".
    void toggleMark(int row, int column);
    bool marked(int row, int column) const;

    // Writes the grid as the entity's section (case 7 has written as it went).
    void save();
    // "取        消": true when the window may close without saving.
    bool cancel();
    // Save, then move to the entity before or after this one in its section, or a chosen one.
    void previous();
    void next();
    void other();
    // "复制全部单元格" and "复制指定位置特征".
    void copyAll();
    void copyMarked();

private:
    using Cell = std::pair<int, int>; // day, period
    void load();
    void loadLessons();
    std::vector<document::PositionItem> items() const;
    void moveTo(const std::string& entity);
    // Why the selected lesson cannot be fixed at the position; empty when it can.
    std::string fixRefusal(const std::string& lesson, common::Position p);
    std::string classFixRefusal(const std::string& className, const std::string& course,
                                common::Position p, const engine::PlacementRules& rules);
    std::string linkedFixRefusal(const std::string& group, common::Position p);
    std::vector<std::string> copyTargets(const std::string& what);
    void writeSection(const std::string& entity, const std::vector<document::PositionItem>& items);

    shell::Session& m_session;
    PositionCase m_kind;
    std::string m_entity;
    document::Week m_week;
    std::map<Cell, std::string> m_cells; // shown value per slot
    // Items of the section the grid cannot show (outside the week, or no position): kept as read.
    std::vector<document::PositionItem> m_hidden;
    std::set<Cell> m_marks;
    std::vector<std::string> m_lessons;
    int m_selected = -1;
    Restriction m_restriction = Restriction::Never;
    bool m_fixPartners = false;
    // Partner classes' fixed lessons waiting for the save (case 1).
    std::map<std::string, std::vector<document::PositionItem>> m_partnerItems;
};

} // namespace tabwright::conditions
