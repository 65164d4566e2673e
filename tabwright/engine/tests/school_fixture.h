/*
 * Builds condition-document lines for a small test school, and an engine initialised from them.
 * School holds the lines of each section. teacherLine and lesson make pipe-joined lines whose
 * fields a test can override by 1-based field number. build wraps each section in
 * key_begin/key_end lines in a fixed order, then appends the extra sections. A test edits school
 * first and then calls SchoolTest::start, which resets the engine, initialises it from a fresh
 * build and constructs the rules; only after that do the name-based helpers read and write engine
 * cells.
 */
#pragma once

// A small school built from condition-document lines, and an engine initialised from it with the
// placement rules over its tables: the common ground of the pass and manual-move tests.

#include "common/testing/scripted_dialogs.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::engine::school_fixture {

using Lines = std::vector<std::string>;
using Changes = std::map<int, std::string>;

// Content goes between a "<key>_begin" and a "<key>_end" line, and empty content still yields both
// markers: section("x", {"a"}) is {"x_begin", "a", "x_end"}.
inline Lines section(const std::string& key, const Lines& content) {
    Lines lines{key + "_begin"};
    lines.insert(lines.end(), content.begin(), content.end());
    lines.push_back(key + "_end");
    return lines;
}

// Every field is followed by "|", so a line always ends in a separator and an empty list gives "".
// For example {"a", "", "b"} becomes "a||b|".
inline std::string joined(const Lines& fields) {
    std::string line;
    for (const std::string& field : fields) {
        line += field + "|";
    }
    return line;
}

// What a rule or a manual move says: allowed or not, and the message (or notices) shown.
struct Answer {
    bool allowed = true;
    std::string message;

    // Both the verdict and the message take part in equality, so EXPECT_EQ checks both, and
    // operator<< lets gtest print either side of a mismatch.
    friend bool operator==(const Answer&, const Answer&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Answer& a) {
        return os << (a.allowed ? "allow" : "refuse") << " \"" << a.message << "\"";
    }
};

inline Answer refuse(std::string message) { return {false, std::move(message)}; }

// Field numbers of a teacher line.
namespace tf {
// Numbers are 1-based, as used in Changes; teacherLine turns number n into index n - 1.
inline constexpr int concentrate = 2;
inline constexpr int spread = 3;
inline constexpr int maxPerDay = 4;
inline constexpr int maxPerMorning = 5;
inline constexpr int morningDays = 6;
inline constexpr int exclusive = 8;
inline constexpr int crossGrade = 9;
inline constexpr int differentSubject = 10;
inline constexpr int unwanted = 11;
inline constexpr int noon = 12;
inline constexpr int ampm = 13;
inline constexpr int afternoonDays = 14;
inline constexpr int eveningDays = 15;
inline constexpr int linkType = 16;
// Same field number as linkType, so a change under either name writes field 16.
inline constexpr int doubleKind = linkType;
inline constexpr int linkDays = 17;
inline constexpr int locked = 18;
} // namespace tf

// Field numbers of a class plan line.
namespace pf {
// Same 1-based numbering as tf; fields 1 to 3 are the course, teacher and weekly count that lesson
// takes as arguments.
inline constexpr int venue = 4;
inline constexpr int linkType = 5;
inline constexpr int linkCount = 6;
inline constexpr int linkLength = 7;
inline constexpr int morning = 8;
inline constexpr int merged = 9;
inline constexpr int early = 11;
inline constexpr int evening = 12;
inline constexpr int spacing = 13;
inline constexpr int mainSubject = 14;
inline constexpr int partner = 15;
inline constexpr int teacherGroup = 16;
inline constexpr int studentGroup = 17;
} // namespace pf

// A teacher who asks for nothing: every feature "无所谓" or "自动", not locked.
inline std::string teacherLine(const std::string& name, const Changes& changes = {}) {
    // The eighteen defaults fill fields 1 to 18, so every change number must lie in 1..18 to index
    // this vector.
    Lines f = {name,     "较均匀", "较连续", "自动",   "自动", "自动", "正常",     "", "无所谓",
               "无所谓", "无所谓", "无所谓", "无所谓", "",     "",     "同天上午", "", "0"};
    for (const auto& [n, value] : changes) {
        f[static_cast<std::size_t>(n - 1)] = value;
    }
    return joined(f);
}

// A plan line without doubles, morning count, merged classes, self-study or spacing.
inline std::string lesson(const std::string& course, const std::string& teacher,
                          const std::string& weekly, const Changes& changes = {}) {
    // Seventeen default fields; change numbers must lie in 1..17, and number n overwrites index n
    // - 1.
    Lines f = {course,   teacher, weekly,       "",         "连课连上", "不连课",
               "",       "自动",  "不是合班课", "无同步课", "0 节",     "0 节",
               "无所谓", "",      "",           "",         ""};
    for (const auto& [n, value] : changes) {
        f[static_cast<std::size_t>(n - 1)] = value;
    }
    return joined(f);
}

// 5 days of 4 morning (1-4) and 3 afternoon (5-7) periods unless a test says otherwise.
struct School {
    Lines week = {"5|0|4|3|0|"};
    Lines courses = {
        "语文|自动|自动|是|不是|正常|无所谓||",   "数学|自动|自动|是|不是|正常|无所谓||",
        "英语|自动|自动|是|不是|正常|无所谓||",   "物理|自动|自动|是|不是|正常|无所谓||",
        "音乐|自动|自动|不是|不是|正常|无所谓||", "美术|自动|自动|不是|不是|正常|无所谓||",
        "体育|自动|自动|不是|不是|正常|无所谓||"};
    Lines teachers = {teacherLine("张三"), teacherLine("李四"), teacherLine("王五"),
                      teacherLine("赵六")};
    Lines venues = {"机房|正常|1个班|"};
    Lines classes = {"初一1班|正常|7 年级|", "初一2班|正常|7 年级|", "初一3班|正常|7 年级|"};
    // Plan sections keyed by class name; being a std::map, build emits them in key order, not in
    // the order a test adds them.
    std::map<std::string, Lines> plans;
    // Already-wrapped sections from add, emitted after all the standard ones in the order they
    // were added.
    Lines extra;

    // The match is on "name|", so a name never matches a longer name that begins with it. A
    // matched line is rebuilt from the defaults plus these changes, so earlier changes to that
    // teacher are lost. An unknown name is appended.
    void teacher(const std::string& name, const Changes& changes) {
        bool found = false;
        for (std::string& line : teachers) {
            if (line.starts_with(name + "|")) {
                line = teacherLine(name, changes);
                found = true;
            }
        }
        if (!found) {
            teachers.push_back(teacherLine(name, changes));
        }
    }
    void add(const std::string& key, const Lines& content) {
        const Lines more = section(key, content);
        extra.insert(extra.end(), more.begin(), more.end());
    }

    // The local lambda add shadows the member add and appends lines unwrapped. This is why extra,
    // already wrapped by the member, goes in as it stands.
    document::ConditionDocument build() const {
        Lines lines;
        auto add = [&lines](const Lines& more) {
            lines.insert(lines.end(), more.begin(), more.end());
        };
        add(section("weekcount", week));
        add(section("course", courses));
        add(section("teacher", teachers));
        add(section("ground", venues));
        add(section("classname", classes));
        for (const auto& [name, plan] : plans) {
            add(section("classplan@" + name, plan));
        }
        add(extra);
        return document::ConditionDocument(lines);
    }
};

// Tests edit school and then call start. rules stays empty until start emplaces it, so nothing may
// dereference it before then.
class SchoolTest : public ::testing::Test {
protected:
    School school;
    Engine engine;
    std::optional<PlacementRules> rules;
    common::testing::ScriptedDialogs dialogs;

    // Builds the tables from the school and the rules over them; the timetable starts empty.
    void start() {
        // Tests that loop over cases call start once per case; each run begins with this reset.
        engine.reset();
        // Initialisation gets its own dialog script, separate from the fixture's dialogs member.
        common::testing::ScriptedDialogs initDialogs;
        const InitResult result = initialise(engine, school.build(), initDialogs);
        // An ASSERT in a helper returns only from start, and the test carries on; on failure rules
        // is not rebuilt for this run.
        ASSERT_TRUE(result.ok) << result.message;
        // The rules get a second build of the same school, so they see the same lines as
        // initialise did.
        rules.emplace(engine, school.build());
    }

    int cls(std::string_view name) const {
        // A negative index is reported as a non-fatal failure but still returned, so later calls
        // receive it.
        const int c = engine.classIndex(name);
        EXPECT_GE(c, 0) << name;
        return c;
    }
    int line(std::string_view className, std::string_view course) const {
        // The class is looked up without cls's check, so an unknown class shows up only as a
        // negative line.
        const int l = engine.planLine(engine.classIndex(className), course);
        EXPECT_GE(l, 0) << className << " " << course;
        return l;
    }
    int teacher(std::string_view name) const {
        const int t = engine.teacherIndex(name);
        EXPECT_GE(t, 0) << name;
        return t;
    }
    const classsheetinfm& at(std::string_view className, common::Position p) {
        // engine.cell is dereferenced with no null check, so the position must lie inside the
        // week.
        return *engine.cell(cls(className), p);
    }
    void put(std::string_view className, std::string_view course, common::Position p,
             cellstatus status = cellstatus::placed) {
        engine.putLine(cls(className), line(className, course), p, status);
    }
    void block(std::string_view className, common::Position p) {
        // The cell is cleared before being marked, so a blocked cell never keeps a course; the
        // full-run test checks exactly that.
        engine.clearCell(cls(className), p);
        engine.cell(cls(className), p)->status = cellstatus::blocked;
    }
    // A period split between two half-period lines of the class.
    void putSplit(std::string_view className, std::string_view first, std::string_view second,
                  common::Position p, cellstatus status = cellstatus::placed) {
        put(className, first, p, status);
        // The first line goes in through put. The second half is then copied from its plan line
        // straight into the cell's second-course fields, not through putLine.
        const classplaninfm& half = *engine.planLineOf(cls(className), line(className, second));
        classsheetinfm& cell = *engine.cell(cls(className), p);
        cell.secondCourse = half.course;
        cell.secondTeacher = half.teacher;
        cell.secondVenue = half.venue;
    }
    // The positions ("d.p") of the class's cells holding the course as first course.
    Lines positionsOf(std::string_view className, std::string_view course) const {
        // Walks days 1..daycount and periods 1..periodcount() in that order. Only first courses
        // count, so a line sitting as secondCourse is not found.
        Lines found;
        const int c = engine.classIndex(className);
        for (int d = 1; d <= engine.week.daycount; ++d) {
            for (int p = 1; p <= engine.week.periodcount(); ++p) {
                const classsheetinfm* cell = engine.cell(c, {d, p});
                if (cell && cell->occupied() && cell->course == course) {
                    found.push_back(common::positionText(d, p));
                }
            }
        }
        return found;
    }
};

} // namespace tabwright::engine::school_fixture
