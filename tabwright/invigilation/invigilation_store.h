#pragma once

// The invigilation data as the entry window edits it and the document keeps it: the room grid, the
// exam plan tree, the invigilator grid and the occupied-periods list, their sections, the save with
// its checks, the tables an arrangement loads from them, and the invigilation sheet's section.
// Headless: the window only shows these models and forwards clicks to them.

#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/week.h"
#include "tabwright/invigilation/invigilation_data.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::invigilation {

// ---- names and lists

// Whether a room or invigilator name holds a separator of the invigilation sections ("," "|" or a
// line break); such names are refused where typed, imported or saved.
bool holdsSeparator(std::string_view name);
// The one message listing refused names.
std::string separatorMessage(std::string_view noun, const std::vector<std::string>& names);

// "A,B," from the items; the items of such a text (whole items, trimmed, empty ones dropped; a text
// without "," such as "不限制" is no list).
std::string listText(const std::vector<std::string>& items);
std::vector<std::string> listItems(std::string_view text);

// "1 年级" to "12 年级".
const std::vector<std::string>& gradeChoices();

// The courses of the document's course section (field 1 of each line, once each).
std::vector<std::string> subjectChoices(const document::ConditionDocument& document);

// ---- exam plan

// One exam entry: a plan line, a leaf of the plan tree.
struct PlanEntry {
    std::string examTime;
    std::string subject;
    std::string grade;    // may be empty
    std::string roomList; // "A,B,"
    friend bool operator==(const PlanEntry&, const PlanEntry&) = default;
};

// A plan line read: exam time; subject; grade; room list; or the older exam time; subject; room
// list. Nothing when exam time, subject or rooms is empty.
std::optional<PlanEntry> parsePlanLine(std::string_view line);
std::string planLine(const PlanEntry& entry);

// The exam time of the entry fields: date, line feed, "(" time ")"; empty unless both are
// filled (a time is filled when it holds a digit).
std::string examTimeText(std::string_view date, std::string_view time);
// The date (up to "(", line feeds removed) and time (between "(" and the last ")") of one.
std::string examDate(std::string_view examTime);
std::string examClock(std::string_view examTime);

struct PlanNode {
    enum class Kind { ExamTime, Subject, Grade, RoomList };
    Kind kind = Kind::ExamTime;
    std::string text;
    std::vector<PlanNode> children;
};

// Child indexes from the top: {exam time} {exam time, subject} ...
using NodePath = std::vector<int>;

// What a click on a node puts into the entry fields.
struct EntryFields {
    std::string date;
    std::string time;
    std::string subject;
    std::string grade;
    std::vector<std::string> rooms;
};

// "各科考试时间明细表": exam times, their subjects, below each subject grade nodes with one room
// list each, or a room list directly for an empty grade.
class PlanTree {
public:
    const std::vector<PlanNode>& examTimes() const { return m_examTimes; }
    bool empty() const { return m_examTimes.empty(); }
    void clear() { m_examTimes.clear(); }

    // The tree of the document's plan section (lines without exam time, subject or rooms
    // skipped).
    void load(const document::ConditionDocument& document);
    // Puts the entry in: an existing exam time, subject and grade get the new room list in place
    // of the old; without a grade the room list is one more child of the subject.
    void merge(const PlanEntry& entry);
    // "插入或修改==》": merges the fields' entry; false with the message when exam time, subject
    // or rooms is empty.
    bool insert(const EntryFields& fields, common::UserDialogs& dialogs);
    // "删除": the node and everything below it.
    bool remove(const NodePath& path);

    const PlanNode* node(const NodePath& path) const;
    // A click on a node: what goes into the entry fields.
    std::optional<EntryFields> fieldsOf(const NodePath& path) const;

    // The leaves in tree order (a grade node without its room list has none).
    std::vector<PlanEntry> entries() const;
    // The exam plan: exam times in order (occupied texts empty).
    std::vector<ExamTime> plan() const;
    std::vector<std::string> examTimeTexts() const;
    // The distinct trimmed exam times and subjects, in tree order.
    std::vector<std::string> distinctExamTimes() const;
    std::vector<std::string> distinctSubjects() const;

private:
    std::vector<PlanNode> m_examTimes;
};

// ---- menus of the grids

enum class MenuAction {
    SetText,         // writes the item's text
    ChooseGrades,    // the reference grades of a room / the grades a teacher does not watch
    SetAllCounts,    // "设置所有教师监考次数"
    ChooseSubjects,  // "请选择不监考的科目"
    ChooseTimes,     // "选择不在哪些时间监考"
    ChooseExclusive, // "选择互斥教师"
};

struct MenuItem {
    std::string caption;
    MenuAction action = MenuAction::SetText;
    std::string text; // for SetText
};

// ---- rooms

// "第1步：考室名称": nine columns, three groups of name, count and reference grades. Rooms run
// down the first group, then the second, then the third.
class RoomGrid {
public:
    static constexpr int kGroups = 3;
    static constexpr int kColumns = 9;
    enum Field { Name = 0, Count = 1, Grades = 2 };
    using Row = std::array<std::string, kColumns>;
    struct RoomCells {
        std::string name;
        std::string count;
        std::string grades;
    };
    static const std::array<std::string_view, kColumns>& columnTitles();
    static Field fieldOf(int column) { return static_cast<Field>(column % 3); }
    // The column menu (count and grade columns; nothing for names).
    static const std::vector<MenuItem>& columnMenu(int column);

    RoomGrid() { clearRows(); }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string text);

    // From the room section; one empty row without it.
    void load(const document::ConditionDocument& document);
    // n ÷ 3 rounded up rows (at least one), filled group by group.
    void layOut(const std::vector<RoomCells>& rooms);
    // The rooms with a name, group by group, top to bottom, as they stand (untrimmed), with the
    // cell each name is in.
    struct Placed {
        RoomCells cells;
        int row = 0;
        int column = 0;
    };
    std::vector<Placed> placedRooms() const;
    // The distinct trimmed names, group by group.
    std::vector<std::string> distinctNames() const;

    // "生成": rooms "第k考室" with "2 位"; without digits in the text, the message.
    bool generate(std::string_view countText, common::UserDialogs& dialogs);
    // "自动载入课表中的班级名称": a room per class, class + " 班教室"; without classes the
    // message.
    bool loadClassNames(const std::vector<std::string>& classNames, common::UserDialogs& dialogs);
    // Enter on a row: the next row, a new one (counts "2 位") after the last.
    int rowAfterEnter(int row);

    // The row menu: "插入整行", "添　　加", "删除整行", "全部清除", "从文本文件导入".
    void insertRow(int row);
    int appendRow();
    void deleteRow(int row);
    void clearRows();
    bool importFile(common::UserDialogs& dialogs);
    // The lines of a text file as the rooms; names with a separator are refused in one message.
    bool importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs);

    // The column menu's item for the cell; true when the grid changed.
    bool applyMenuItem(int row, int column, int index, common::UserDialogs& dialogs);

private:
    static Row newRow();
    std::vector<Row> m_rows;
};

// ---- invigilators

// "第3步：监考教师": one row per invigilator, seven cells as stored.
class InvigilatorGrid {
public:
    static constexpr int kColumns = 7;
    enum Column { Name, Count, Chief, GradeLimit, SubjectLimit, TimeLimit, Exclusive };
    using Row = std::array<std::string, kColumns>;
    static const std::array<std::string_view, kColumns>& columnTitles();
    static const std::vector<MenuItem>& columnMenu(int column);
    // An empty name and "不限制", "不是", "不限制" ×4.
    static Row defaultRow(std::string name = {});

    InvigilatorGrid() { clearRows(); }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const Row& row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string text);

    // From the invigilator section, else the teacher section with defaults, else one row.
    void load(const document::ConditionDocument& document);
    // The distinct trimmed non-empty names, in grid order.
    std::vector<std::string> names() const;

    int rowAfterEnter(int row);
    void insertRow(int row);
    int appendRow();
    void deleteRow(int row);
    void clearRows();
    bool importFile(common::UserDialogs& dialogs);
    bool importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs);

    // The column menu's item for the cell (choosers over the plan's subjects and exam times);
    // true when the grid changed.
    bool applyMenuItem(int row, int column, int index, const PlanTree& plan,
                       common::UserDialogs& dialogs);

private:
    std::vector<Row> m_rows;
};

// ---- occupied periods

enum class ExamDayPart { Morning, Afternoon, Evening };

// Periods of the whole school day (early ones first).
struct OccupiedPeriods {
    int day = 0;
    int first = 0;
    int last = 0;
    friend bool operator==(const OccupiedPeriods&, const OccupiedPeriods&) = default;
};

// What the dialog shows: periods counted within their part of the day.
struct OccupiedSetting {
    int day = 0; // 1 (星期一) .. 7 (星期天)
    ExamDayPart part = ExamDayPart::Morning;
    int first = 1;
    int last = 1;
    friend bool operator==(const OccupiedSetting&, const OccupiedSetting&) = default;
};

std::string_view dayName(int day);
std::string_view partName(ExamDayPart part);
// Periods of the part per day.
int periodsInPart(const document::Week& week, ExamDayPart part);

// "5@2-4"; nothing for anything else.
std::optional<OccupiedPeriods> parseOccupied(std::string_view text);
std::string occupiedText(const OccupiedPeriods& periods);
// Morning k is E + k, afternoon E + M + k, evening E + M + A + k; first and last in order.
OccupiedPeriods encodeOccupied(const OccupiedSetting& setting, const document::Week& week);
OccupiedSetting decodeOccupied(const OccupiedPeriods& periods, const document::Week& week);
// "“X”占用的课程时间是：星期五上午:第2节至第4节".
std::string occupiedDetail(std::string_view examTime, const OccupiedSetting& setting);

// The lines of the occupied-periods list: "exam time|" or "exam time|d@a-b|".
std::vector<std::string> occupiedLinesOf(const document::ConditionDocument& document);
std::string occupiedLineTime(std::string_view line);
std::optional<OccupiedPeriods> occupiedOfLine(std::string_view line);
// One line per exam time, in plan order: its line, else "exam time|".
std::vector<std::string> reconcileOccupied(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& examTimes);
void setOccupied(std::vector<std::string>& lines, std::string_view examTime,
                 const OccupiedPeriods& periods);
// The first exam time without its periods.
std::optional<std::string> firstUnsetExamTime(const std::vector<std::string>& lines);
// The closing warning of the dialog for that exam time.
std::string unsetWarning(std::string_view examTime);

// ---- save

struct SaveOutcome {
    bool saved = false;
    // On a refusal, the cell to select.
    enum class Grid { None, Rooms, Invigilators } grid = Grid::None;
    int row = -1;
    int column = -1;
};

// Checks the names (repeated rooms and invigilators, separators), then writes the room, plan,
// invigilator and occupied-periods sections. A refused save shows its message and writes nothing.
SaveOutcome saveEntry(document::ConditionDocument& document, const RoomGrid& rooms,
                      const PlanTree& plan, const InvigilatorGrid& invigilators,
                      const std::vector<std::string>& occupiedLines, common::UserDialogs& dialogs);

// ---- sheet

// The sheet section; nothing without one or with damaged dimensions. Cell lines outside the
// dimensions or with unreadable indexes are skipped.
std::optional<Sheet> readSheet(const document::ConditionDocument& document);
std::vector<std::string> sheetLines(const Sheet& sheet);
// Replaces the sheet section by the sheet (removes it without one).
void saveSheet(document::ConditionDocument& document, const std::optional<Sheet>& sheet);
// When the window shows: a sheet section replaces the kept sheet; without one it stays.
void reloadSheet(const document::ConditionDocument& document, InvigilationState& state);

// ---- options

// The options section: one line per option, its caption as on tab 4 and "1" (ticked) or "0",
// each followed by "|" ("本学科教师优先|1|").
std::vector<std::string> optionLines(const ArrangementOptions& options);
// The options of the section; nothing without one. Options it does not name are off; lines it
// cannot read are skipped.
std::optional<ArrangementOptions> readOptions(const document::ConditionDocument& document);
// Replaces the options section by the options.
void saveOptions(document::ConditionDocument& document, const ArrangementOptions& options);
// When the window shows: an options section replaces the kept options; without one they stay.
void reloadOptions(const document::ConditionDocument& document, InvigilationState& state);

// ---- tables

struct TableLoad {
    bool ask = false;          // the occupied-periods question may be asked
    bool avoidLessons = false; // "跨年级教师避开上课时间"
    // Opens "考试时间占用设置" (the question's Yes).
    std::function<void()> openOccupiedPeriods;
};

// The room table, the invigilator table, the exam plan of the tree and the occupied periods.
// occupiedLines is brought in line with the plan. Nothing on failure (its message shown once).
std::optional<Tables> loadTables(const document::ConditionDocument& document, const PlanTree& plan,
                                 std::vector<std::string>& occupiedLines, const TableLoad& load,
                                 common::UserDialogs& dialogs);
// The same from the document alone (the plan of its section), asking nothing.
std::optional<Tables> loadStoredTables(const document::ConditionDocument& document,
                                       bool avoidLessons, common::UserDialogs& dialogs);

} // namespace tabwright::invigilation
