#pragma once

// The window "班级教师场地特征输入": the class, teacher and venue grids (one row per line of their
// sections, the texts of the line's fields in column order), their menus, row commands and name
// imports, the save of all three together, the exclusive-teacher choice, and the teaching-group
// commands, which change the document at once.

#include "common/progress.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions {

enum class EntityKind { Classes, Teachers, Venues };

using EntityRow = std::vector<std::string>;

// Columns of the class grid.
enum ClassColumn { ClassNameColumn = 0, ClassPriorityColumn, ClassGradeColumn, kClassColumns };
// Columns of the teacher grid, fields 1-17 of the teacher line.
enum TeacherColumn {
    TeacherNameColumn = 0,
    WeekSpreadColumn,
    DaySpreadColumn,
    DailyMaximumColumn,
    MorningMaximumColumn,
    MorningDaysColumn,
    TeacherPriorityColumn,
    ExclusiveTeachersColumn,
    CrossGradeColumn,
    CrossSubjectColumn,
    UnwantedColumn,
    NoonAdjacencyColumn,
    MorningAfternoonColumn,
    AfternoonDaysColumn,
    EveningDaysColumn,
    DoubleKindColumn,
    DoubleDaysColumn,
    kTeacherColumns
};
// Columns of the venue grid.
enum VenueColumn { VenueNameColumn = 0, VenuePriorityColumn, VenueCapacityColumn, kVenueColumns };

int entityColumnCount(EntityKind kind);
const std::vector<std::string_view>& entityColumnTitles(EntityKind kind);
// "班级特征输入", "教师特征输入", "教学场地特征输入".
std::string_view entityTabCaption(EntityKind kind);
// The section the grid is saved into.
document::Marker entitySectionMarker(EntityKind kind);

// A new row: the name and the default of every other column.
EntityRow defaultEntityRow(EntityKind kind, std::string name = {});

// One item of a column's menu.
struct EntityMenuItem {
    enum class Kind {
        SetValue,        // the cell becomes value
        InvertColumn,    // every cell becomes value when it is not value, else other
        CycleColumn,     // every cell moves to the next of cycle (a text not in it to the first)
        CopyFirstRow,    // every cell takes the first row's value
        ChooseExclusive, // the exclusive-teacher chooser
        ChooseDays,      // the days chooser
        BySubject,       // a maximum or a number of mornings set by subject
        Cancel,          // nothing
    };
    std::string caption;
    Kind kind = Kind::Cancel;
    std::string value;
    std::string other;
    std::vector<std::string> cycle;
};

// The menu of a column, in the order shown; empty for the name column, which is typed into.
const std::vector<EntityMenuItem>& entityColumnMenu(EntityKind kind, int column);

// How the exclusive choice also sets the chosen teachers' cells.
enum class ExclusivePropagation {
    None,
    AllMutual,       // "所选教师均相互互斥"
    OnlyWithCurrent, // "仅所选教师与当前教师互斥"
};

class EntityGrid {
public:
    explicit EntityGrid(EntityKind kind); // one default row

    EntityKind kind() const { return m_kind; }
    // One row per line of the grid's section, or one default row without lines. Teacher lines
    // keep the fields after column 16 (the lock flag) as hidden texts of the row.
    void load(const document::ConditionDocument& document);

    const std::vector<EntityRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string text);
    // A name typed into the name column: one holding a character no name may hold ("|" above
    // all) is refused with the name validator's message naming the column ("班级名称",
    // "教师姓名", "场地名称"), and nothing is stored. True when stored.
    bool enterName(int row, std::string name, common::UserDialogs& dialogs);
    std::vector<std::string> names() const;

    bool changed() const { return m_changed; }
    void markChanged() { m_changed = true; }

    // Applies a menu item chosen in (row, column); the choosers and Cancel change nothing here.
    void applyMenuItem(int row, int column, const EntityMenuItem& item);

    int insertRow(int row); // a default row above row, at the end when out of range
    int appendRow();
    void removeRow(int row); // the only row gets the defaults back
    void clear();            // one default row
    int rowAfterEnter(int row);

    // "删除" and "全部清除" with their questions; true when rows changed.
    bool deleteRow(int row, common::UserDialogs& dialogs);
    bool clearRows(common::UserDialogs& dialogs);

    // Why the grid cannot be saved (a section marker as a name, a repeated name, empty names
    // included), or the empty text.
    std::string saveRefusal() const;
    // One line per row whose trimmed name is not empty, every text followed by "|".
    std::vector<std::string> sectionLines() const;

    // Whether the grid refuses the name (its refused keys, a list separator, or the document).
    bool refusesName(std::string_view name) const;
    // Whether the name editor takes no notice of the key (one character): every key the grid
    // refuses but "|", which enterName refuses with a message.
    bool ignoresKey(std::string_view character) const;
    // Puts the name into the last row when its name is empty, else into a new default row; false
    // when the name column already holds it.
    bool addName(const std::string& name);
    // One name per line: empty lines and names present are skipped; refused names are listed in
    // one message. The number added.
    int importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs);
    // Asks for a text file (UTF-8 or GB18030) and imports its lines; the number added.
    int importFile(common::UserDialogs& dialogs);

    // Teacher grid: asks for the exclusive teachers of row. Empty when nothing was chosen or the
    // row's own teacher was chosen (which is refused with a message).
    std::vector<std::string> chooseExclusive(int row, common::UserDialogs& dialogs) const;
    // Teacher grid: the row's cell becomes chosen ":" positions; the chosen teachers' cells
    // follow the propagation. Nothing happens without positions.
    void applyExclusive(int row, const std::vector<std::string>& chosen,
                        const std::vector<std::string>& positions,
                        ExclusivePropagation propagation);
    // Teacher grid: asks for days for the afternoon, evening or double-days column; false when
    // nothing was chosen.
    bool chooseDays(int row, int column, common::UserDialogs& dialogs);
    // Teacher grid: asks for a course and a number, then every teacher who teaches the course in
    // some class plan gets number + " 节" (or " 天" in the mornings column), under the progress
    // window "教师特征设置进度"; false when not set.
    bool setBySubject(int column, const document::ConditionDocument& document,
                      common::UserDialogs& dialogs, common::Progress& progress);

private:
    int rowOf(std::string_view name) const;

    EntityKind m_kind;
    std::vector<EntityRow> m_rows;
    bool m_changed = false;
    std::string m_daysTitle;
};

// The three grids of the window and the class names as they were when it was shown.
class EntityTables {
public:
    EntityTables();

    void load(const document::ConditionDocument& document);

    EntityGrid& grid(EntityKind kind);
    const EntityGrid& grid(EntityKind kind) const;
    const std::vector<std::string>& shownClassNames() const { return m_shownClassNames; }
    bool changed() const;

    // Checks all three grids first: a refusal is shown and nothing is written. Then, for every
    // shown class no longer in the class grid that has a plan, asks whether to delete its plan
    // and timetable (Cancel writes nothing). Then replaces the three sections, clears the changed
    // flags and remembers the new class names. The caller sets the modified flag before.
    bool save(document::ConditionDocument& document, common::UserDialogs& dialogs);

    // The print list of the three grids as shown, one below the other: the title
    // "全校班级、教师、场地特征值", then for the classes, teachers and venues in turn a title row
    // ("班级特征值", "教师特征值", "教学场地特征值" in column 1), the header row and one row per
    // grid row, column by column, each cell as text "|" column "." row "|" (both 1-based); an
    // empty row between two grids. Hidden texts of a teacher row are not printed.
    std::vector<std::string> previewLines() const;

private:
    EntityGrid m_classes{EntityKind::Classes};
    EntityGrid m_teachers{EntityKind::Teachers};
    EntityGrid m_venues{EntityKind::Venues};
    std::vector<std::string> m_shownClassNames;
};

bool saveEntities(shell::Session& session, EntityTables& tables, common::UserDialogs& dialogs);

enum class EntityCloseStep { Close, Stay };
// Without changes closes; otherwise "save the changes?": Yes saves (and stays when refused), No
// closes, Cancel stays.
EntityCloseStep confirmEntityClose(shell::Session& session, EntityTables& tables,
                                   common::UserDialogs& dialogs);

// The teaching-group tab. The group list may hold groups without members, which the document
// learns of only when members are chosen.
class TeachingGroups {
public:
    void load(const document::ConditionDocument& document);
    const std::vector<std::string>& groups() const { return m_groups; }

    // Refuses names holding "|", space, ":", ",", "&", "@" or what the document refuses; false
    // when refused or empty. A name already listed is not added twice.
    bool add(const std::string& name, common::UserDialogs& dialogs);
    static std::vector<std::string> members(const document::ConditionDocument& document,
                                            std::string_view group);
    // Adds the names to the group's members (no duplicates) and rewrites its line.
    static void addMembers(document::ConditionDocument& document, const std::string& group,
                           const std::vector<std::string>& names);
    // The chooser over the document's teachers; false when nothing was chosen.
    bool chooseMembers(document::ConditionDocument& document, const std::string& group,
                       common::UserDialogs& dialogs);
    // Lines of a names file: teachers of the document are added, the others listed in one
    // warning. The number of names found.
    int importMembers(document::ConditionDocument& document, const std::string& group,
                      const std::vector<std::string>& lines, common::UserDialogs& dialogs);
    void remove(document::ConditionDocument& document, const std::string& group);
    void removeAll(document::ConditionDocument& document);
    // Groups of grade + course + "组" (per grade) or course + "组" from the class plans' teachers.
    void generate(document::ConditionDocument& document, bool perGrade,
                  common::UserDialogs& dialogs);

private:
    std::vector<std::string> m_groups;
};

// The teaching groups a teacher chooser offers for its group order, as the document lists them.
std::vector<common::TeachingGroup>
teachingGroupChoices(const document::ConditionDocument& document);

} // namespace tabwright::conditions
