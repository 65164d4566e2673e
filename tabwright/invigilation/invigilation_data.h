#pragma once

// The invigilation data as the arrangement works on it: rooms, the exam plan, invigilators, the
// invigilation sheet, and what the session keeps for the program run (the arrangement options
// and the sheet). Plain data, no behaviour beyond the sheet's indexing, so the session can hold it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::invigilation {

// The document sections.
inline constexpr std::string_view kRoomSection = "jiankaoground";
inline constexpr std::string_view kPlanSection = "kaoshixiangxi";
inline constexpr std::string_view kInvigilatorSection = "kaoshiteacher";
inline constexpr std::string_view kOccupiedSection = "jiankaoxiangxijieci";
inline constexpr std::string_view kSheetSection = "jiankaosheet";
inline constexpr std::string_view kOptionSection = "jiankaoxuanxiang";

// One examination room (jiankao_ground).
struct Room {
    std::string name;
    int invigilators = 0;        // first number of the count text ("2 位" → 2)
    std::string referenceGrades; // "7 年级,8 年级," or "无所谓" or empty
};

// A grade of one subject at one exam time and the rooms it uses (Mgradename).
struct GradeRooms {
    std::string grade; // "7 年级", may be empty
    std::vector<std::string> rooms;
};

// A subject examined at one exam time (Mcoursename).
struct ExamSubject {
    std::string name;
    std::vector<GradeRooms> grades;
};

// One exam time of the plan (kaoshixiangxi).
struct ExamTime {
    std::string text;     // date, "\n", "(", hh:mm--hh:mm, ")"
    std::string occupied; // "d@a-b" or empty
    std::vector<ExamSubject> subjects;
};

// One invigilator (jiankao_teacher). Restriction lists hold whole names; "不限制" is empty.
struct Invigilator {
    bool eligible = false; // working flag of the arrangement
    double score = 0;      // working score of the arrangement
    std::string name;
    int quota = -1; // -1: "不限制"
    bool chief = false;
    std::vector<std::string> gradeRestriction;
    std::vector<std::string> subjectRestriction;
    std::vector<std::string> timeRestriction;
    std::vector<std::string> exclusive;
    bool reducedQuota = false; // set by the arrangement
};

// One cell of the invigilation sheet (sheetinf).
struct SheetCell {
    bool active = false;
    int roomIndex = 0;
    std::string roomName;
    int examIndex = 0;
    std::string examTime;
    std::vector<std::string> invigilators; // in order; stored as names each followed by ","
    std::string subjects;                  // grade + ":" + subject + "," per entry using the room
};

// The sheet: exam times × rooms, exam time by exam time.
struct Sheet {
    int examCount = 0;
    int roomCount = 0;
    std::vector<SheetCell> cells;

    bool empty() const { return examCount <= 0 || roomCount <= 0; }
    SheetCell& at(int exam, int room) {
        return cells[static_cast<std::size_t>(exam) * static_cast<std::size_t>(roomCount) +
                     static_cast<std::size_t>(room)];
    }
    const SheetCell& at(int exam, int room) const {
        return cells[static_cast<std::size_t>(exam) * static_cast<std::size_t>(roomCount) +
                     static_cast<std::size_t>(room)];
    }
    bool contains(int exam, int room) const {
        return exam >= 0 && room >= 0 && exam < examCount && room < roomCount;
    }
};

// The tables an arrangement works on, loaded from the document and the window's plan tree.
struct Tables {
    std::vector<Room> rooms;
    std::vector<Invigilator> invigilators;
    std::vector<ExamTime> plan;
    std::vector<std::string> occupiedLines; // "exam time|" or "exam time|d@a-b|"
};

// The options of "第4步：自动排设监考表", all off at program start; the document keeps them in
// its options section.
struct ArrangementOptions {
    bool subjectFirst = false;        // "本学科教师优先"
    bool subjectAvoid = false;        // "本学科教师尽量回避"
    bool gradeFirst = false;          // "本年级教师优先"
    bool gradeAvoid = false;          // "本年级教师尽量回避"
    bool sameRoom = false;            // "尽量监考同一考室"
    bool avoidSameRoom = false;       // "尽量避免同一考室"
    bool unexaminedGradesOff = false; // "未参测年级教师不监考"
    bool avoidLessons = false;        // "跨年级教师避开上课时间"
    bool subjectsInTable = false;     // "监考表内：显示监考科目"
    bool subjectsInDetails = false;   // "教师监考明细表：显示监考科目"
};

// Every option once: its caption (the window's box and the document's options line), its
// command-line name (empty for the two display options) and its field.
struct OptionField {
    std::string_view caption;
    std::string_view cliName;
    bool ArrangementOptions::*field;
};

inline constexpr OptionField kOptionFields[] = {
    {"本学科教师优先", "subject-first", &ArrangementOptions::subjectFirst},
    {"本学科教师尽量回避", "subject-avoid", &ArrangementOptions::subjectAvoid},
    {"本年级教师优先", "grade-first", &ArrangementOptions::gradeFirst},
    {"本年级教师尽量回避", "grade-avoid", &ArrangementOptions::gradeAvoid},
    {"尽量监考同一考室", "same-room", &ArrangementOptions::sameRoom},
    {"尽量避免同一考室", "avoid-same-room", &ArrangementOptions::avoidSameRoom},
    {"未参测年级教师不监考", "unexamined-grades-off", &ArrangementOptions::unexaminedGradesOff},
    {"跨年级教师避开上课时间", "avoid-lessons", &ArrangementOptions::avoidLessons},
    {"监考表内：显示监考科目", "", &ArrangementOptions::subjectsInTable},
    {"教师监考明细表：显示监考科目", "", &ArrangementOptions::subjectsInDetails},
};

// What the program keeps between openings of the invigilation window: the options (replaced by
// a document's options section when the window opens), the sheet until the document is cleared
// (new, open, restore).
struct InvigilationState {
    ArrangementOptions options;
    std::optional<Sheet> sheet;
};

} // namespace tabwright::invigilation
