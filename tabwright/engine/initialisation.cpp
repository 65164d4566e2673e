/*
 * Builds the engine's tables from a condition document, step by step in a fixed order, because
 * later steps look up indexes in the tables that earlier steps filled. A single Initialiser run
 * drives the steps. A failure in the week, courses, teachers, classes or plans stops the run and
 * leaves whatever was already read in place. Messages are collected along the way and returned
 * with the outcome. Only a run that reaches the end marks the engine initialised and loads a
 * pending timetable block.
 */
#include "tabwright/engine/initialisation.h"

#include "common/fields.h"
#include "tabwright/document/section_index.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/hour_allocation_records.h"
#include "tabwright/document/sections/student_records.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/document/week.h"
#include "tabwright/engine/timetable_block.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tabwright::engine {

using common::field;
using common::firstnumber;
using namespace tabwright::document;

namespace {

// Failure and warning texts reported to the caller when a required section is missing or a plan
// line names a course not in the course table.
const std::string kNoCourses = "没有输入课程特征，课程特征初始化失败！";
const std::string kNoTeachers = "没有输入教师特征，教师特征初始化失败!";
const std::string kNoClasses = "没有输入班级特征，不能完成排课！";
const std::string kUnknownCourse = "初始化课程时出现错误！";

constexpr char kBar = '|';

// The fields of a data line, split once: field n (1-based) is empty beyond the last one.
class Fields {
public:
    explicit Fields(const std::string& line) : m_fields(common::split(line, kBar)) {}
    int count() const { return static_cast<int>(m_fields.size()); }
    // Any n outside 1..count(), including 0 and negatives, returns a shared empty string, so
    // readers can test optional trailing fields without checking the count first.
    const std::string& operator()(int n) const {
        static const std::string empty;
        return n >= 1 && n <= count() ? m_fields[static_cast<std::size_t>(n - 1)] : empty;
    }

private:
    std::vector<std::string> m_fields;
};

// Lines of the per-entity section named by a prefix and an entity name; courses, teachers,
// teaching groups, venues and hour groups each read their own sections through this.
std::vector<std::string> sectionOf(const SectionIndex& document, std::string_view prefix,
                                   std::string_view name) {
    return document.sectionLines(entitySection(prefix, name));
}

// Holds one run's state: the engine it writes, a section index built once over the document, the
// dialogs used to ask the user, and the messages and failure text that finish reports. initialise
// builds a fresh one for each call.
class Initialiser {
public:
    Initialiser(Engine& engine, const ConditionDocument& document, common::UserDialogs& dialogs)
        : m_engine(engine), m_document(document), m_sections(document), m_dialogs(dialogs) {}

    InitResult run() {
        // Short-circuit order matters: courses are read only after a valid week, and teachers only
        // after courses.
        if (!readWeek() || !readCourses() || !readTeachers()) {
            return finish(false);
        }
        readVenues();
        if (!readClasses()) {
            return finish(false);
        }
        readStudentGroups();
        if (!readPlans()) {
            return finish(false);
        }
        readSettings();
        // Teacher loads are built from the plans, and deriveTeacherValues reads those loads and
        // their plan lines, so these two steps must follow readPlans in this order.
        buildTeacherLoads();
        readHourAllocation();
        deriveTeacherValues();
        m_engine.initialised = true;
        // A held-back timetable block is applied only now that the tables exist and at least one
        // class timetable can receive it; the snapshot is retaken so that it matches the loaded
        // timetable.
        if (m_engine.pendingTimetable && !m_engine.timetable.empty()) {
            loadTimetableBlock(m_engine, *m_engine.pendingTimetable);
            m_engine.pendingTimetable.reset();
            m_engine.takeSnapshot();
        }
        return finish(true);
    }

private:
    // On failure the reported message is the failure text, which can be empty; on success it is
    // the last collected message, if there is one. All collected messages are returned either way.
    InitResult finish(bool ok) {
        InitResult result;
        result.ok = ok;
        result.messages = m_messages;
        if (!ok) {
            result.message = m_failure.value_or(std::string());
        } else if (!m_messages.empty()) {
            result.message = m_messages.back();
        }
        return result;
    }

    // Records the failure, adds it to the message list only when it has text, and returns false so
    // that callers can write return fail(...).
    bool fail(const std::string& message) {
        m_failure = message;
        if (!message.empty()) {
            m_messages.push_back(message);
        }
        return false;
    }

    // Every count must be a whole number in a range that keeps the grids sane; a mixed week
    // (some counts new, some old) would make positions index outside the timetable.
    bool readWeek() {
        // The document's limits, the same for every reader of the week.
        const WeekRead read = document::readWeek(m_document);
        // When the document yields no valid week, its message becomes the failure, and both the
        // engine's week and its grids stay as they were.
        if (!read.week) {
            return fail(read.message);
        }
        const weekstructure week = *read.week;
        // The grids take the new shape at once, so that a later failing step never leaves a
        // timetable whose staging row reads as a day of the new week.
        if (!(week == m_engine.week)) {
            // Every class grid is reshaped before the week is replaced, so engine.week and the
            // grids agree once this step returns.
            for (classschedule& schedule : m_engine.timetable) {
                schedule = reshapeSchedule(schedule, week.daycount, week.periodcount());
            }
        }
        m_engine.week = week;
        return true;
    }

    bool readCourses() {
        // Without the course section the run fails before the course table is cleared, so the
        // previous table stays.
        if (!m_sections.hasSection(singletonSection(section::course))) {
            return fail(kNoCourses);
        }
        m_engine.coursetable.clear();
        for (const std::string& line : m_sections.sectionLines(singletonSection(section::course))) {
            const Fields f(line);
            courseinfm course;
            // A line with fewer than seven fields still adds a default course, so course indexes
            // keep following the section's line order.
            if (f.count() >= 7) {
                course.name = f(1);
                const std::string split = f(2);
                // Text other than the three words maps to 0; likewise, timing text other than the
                // two words maps to 0.
                course.ampmSplit = split == "上午多"   ? 1
                                   : split == "下午多" ? 2
                                   : split == "一样多" ? 3
                                                       : 0;
                const std::string timing = f(3);
                course.timing = timing == "尽量早些" ? 1 : timing == "尽量晚些" ? 2 : 0;
                course.mainSubject = f(4) == values::yes;
                course.science = f(5) == values::yes;
                course.priority = f(6) == values::scheduleFirst;
                course.sameProgress = f(7) == "进度一致";
                course.exclusiveCourses = f(8);
                course.limits = sectionOf(m_sections, prefix::courseLimit, course.name);
            }
            m_engine.coursetable.push_back(std::move(course));
        }
        return true;
    }

    bool readTeachers() {
        if (!m_sections.hasSection(singletonSection(section::teacher))) {
            return fail(kNoTeachers);
        }
        // Teaching groups are parsed once, before the teacher loop, so that every teacher is
        // checked against all of them.
        std::vector<TeachingGroupRecord> groups;
        for (const std::string& line :
             m_sections.sectionLines(singletonSection(section::teachingGroup))) {
            groups.push_back(TeachingGroupRecord::parse(line));
        }
        m_engine.teachertable.clear();
        for (const std::string& line :
             m_sections.sectionLines(singletonSection(section::teacher))) {
            const Fields f(line);
            const int fields = f.count();
            teacherinfm t;
            t.name = f(1);
            t.concentrateDays = firstnumber(f(2));
            // Only the exact text 较分散 turns continuity off; an empty or missing field leaves it
            // on.
            t.continuous = f(3) != "较分散";
            t.maxPerDay = firstnumber(f(4));
            t.maxPerMorning = firstnumber(f(5));
            t.morningDays = firstnumber(f(6));
            t.priority = f(7) == values::scheduleFirst;
            t.limits = sectionOf(m_sections, prefix::teacherLimit, t.name);
            // Membership compares whole names: a teacher named 李 is no member of "王明,李华,".
            for (const TeachingGroupRecord& group : groups) {
                if (group.hasMember(t.name)) {
                    const auto limits =
                        sectionOf(m_sections, prefix::teachingGroupLimit, group.name());
                    t.limits.insert(t.limits.end(), limits.begin(), limits.end());
                }
            }
            // Used for both the cross-grade and the different-subject fields: the two exact words
            // map to their rules, and any other text maps to indifferent.
            auto sameDay = [](const std::string& v) {
                return v == "尽量不同天" ? SameDayRule::RatherNot
                       : v == "不能同天" ? SameDayRule::Never
                                         : SameDayRule::Indifferent;
            };
            if (fields >= 9) {
                t.crossGrade = sameDay(f(9));
            }
            if (fields >= 10) {
                t.differentSubject = sameDay(f(10));
            }
            if (fields >= 11) {
                // Any text but the two words is a number; one without digits shares evenly.
                const std::string v = f(11);
                const int most = firstnumber(v);
                if (v == "无所谓") {
                    t.unwantedRule = UnwantedRule::Indifferent;
                } else if (v == "平均分配" || most < 0) {
                    t.unwantedRule = UnwantedRule::Evenly;
                } else {
                    t.unwantedRule = UnwantedRule::AtMost;
                    t.unwantedQuota = most;
                }
            }
            // A line too short for the noon field keeps "不能连排"; unknown text is indifferent.
            if (fields >= 12) {
                const std::string v = f(12);
                t.noonAdjacency = v == "不能连排"   ? NoonRule::Never
                                  : v == "尽量不连" ? NoonRule::RatherNot
                                                    : NoonRule::Indifferent;
            }
            if (fields >= 13) {
                const std::string v = f(13);
                t.ampmSplit = v == "尽量不同时出现" ? HalfDayRule::RatherNotBoth
                              : v == "不能同时出现" ? HalfDayRule::NeverBoth
                                                    : HalfDayRule::Indifferent;
            }
            // Locked only when the line reaches field 18 and that field holds the locked word.
            t.locked = fields >= 18 && f(18) == values::locked;
            if (fields >= 16) {
                // Texts found in the map give their placement; any other text in field 16, an
                // empty one included, gives same-day mornings. Lines shorter than 16 fields keep
                // the default from teacherinfm.
                static const std::map<std::string, DoublePlacement> kinds{
                    {"上、下午", DoublePlacement::MorningAndAfternoon},
                    {"不同天的上午", DoublePlacement::DifferentDayMornings},
                    {"无所谓", DoublePlacement::Anywhere},
                    {"同天下午", DoublePlacement::SameDayAfternoons},
                    {"不同天的下午", DoublePlacement::DifferentDayAfternoons}};
                const auto kind = kinds.find(f(16));
                t.linkType = kind == kinds.end() ? DoublePlacement::SameDayMornings : kind->second;
            }
            if (fields >= 17) {
                t.linkDays = f(17);
            }
            // Afternoon and evening days are read together, and only when the line reaches field
            // 15, so a line of exactly 14 fields leaves both unset.
            if (fields >= 15) {
                t.afternoonDays = f(14);
                t.eveningDays = f(15);
            }
            // Field 8 holds either a comma list of teachers, or that list followed by a colon and
            // the exclusive periods; for example "A,B:3" gives teachers A and B with periods "3".
            const std::string exclusive = f(8);
            const std::size_t colon = exclusive.find(':');
            if (colon != std::string::npos) {
                t.exclusivePeriods = exclusive.substr(colon + 1);
                // A comma is appended before splitting and empty names are erased afterwards, so a
                // list with or without a trailing comma gives the same names.
                t.exclusiveTeachers = common::split(exclusive.substr(0, colon) + ",", ',');
            } else if (!exclusive.empty()) {
                t.exclusiveTeachers = common::split(exclusive + ",", ',');
            }
            std::erase(t.exclusiveTeachers, std::string());
            m_engine.teachertable.push_back(std::move(t));
        }
        return true;
    }

    void readVenues() {
        if (!m_sections.hasSection(singletonSection(section::venue))) {
            return; // the venue table keeps what it had
        }
        // Venue indexes follow the section's line order; plan lines read later resolve their venue
        // names against this table.
        m_engine.groundtable.clear();
        for (const std::string& line : m_sections.sectionLines(singletonSection(section::venue))) {
            const Fields f(line);
            groundinfm venue;
            venue.name = f(1);
            venue.priority = f(2) == values::scheduleFirst;
            venue.capacity = firstnumber(f(3));
            venue.limits = sectionOf(m_sections, prefix::venueLimit, venue.name);
            m_engine.groundtable.push_back(std::move(venue));
        }
    }

    bool readClasses() {
        if (!m_sections.hasSection(singletonSection(section::className))) {
            return fail(kNoClasses);
        }
        // The old timetable is moved aside so that each class of the new list can take back its
        // own schedule by name, reshaped to the current week, or else get an empty one. The
        // timetable then stays parallel to the class table, index for index.
        std::vector<classschedule> previous = std::move(m_engine.timetable);
        m_engine.classtable.clear();
        m_engine.timetable.clear();
        const weekstructure& week = m_engine.week;
        for (const std::string& line :
             m_sections.sectionLines(singletonSection(section::className))) {
            const Fields f(line);
            classinfm c;
            c.name = f(1);
            c.priority = f(2) == values::scheduleFirst;
            // Grade is -1 when the third field is missing.
            c.grade = f.count() >= 3 ? firstnumber(f(3)) : -1;
            m_engine.classtable.push_back(c);
            const auto old =
                std::find_if(previous.begin(), previous.end(),
                             [&c](const classschedule& s) { return s.className == c.name; });
            m_engine.timetable.push_back(
                old == previous.end() ? emptySchedule(c.name, week.daycount, week.periodcount())
                                      : reshapeSchedule(*old, week.daycount, week.periodcount()));
        }
        // Schedules whose class names are no longer in the list are dropped with the local vector,
        // unless they hold lessons and the user moves them to a class.
        for (const classschedule& old : previous) {
            if (m_engine.classIndex(old.className) < 0 && holdsLessons(old)) {
                offerMove(old);
            }
        }
        return true;
    }

    static bool holdsLessons(const classschedule& schedule) {
        // Returns true at the first occupied cell in any row.
        for (const auto& row : schedule.cells) {
            for (const classsheetinfm& cell : row) {
                if (cell.occupied()) {
                    return true;
                }
            }
        }
        return false;
    }

    void offerMove(const classschedule& old) {
        const std::string& name = old.className;
        const common::Answer answer =
            m_dialogs.ask("您已在‘班级特征输入’中删除或修改了 " + name + " 班级名称”，" + "\r" +
                              "您是否要保存 " + name + " 的课程表？",
                          common::Buttons::YesNoCancel, common::MessageKind::Warning);
        // Both No and Cancel drop the old schedule.
        if (answer != common::Answer::Yes) {
            return;
        }
        common::ChoiceRequest request;
        request.title = "你要将 " + name + " 的课程表保存到哪个班级";
        for (const classinfm& c : m_engine.classtable) {
            request.items.push_back(c.name);
        }
        const std::vector<std::string> chosen = m_dialogs.choose(request);
        if (chosen.empty()) {
            return;
        }
        // Only the first chosen item counts, and a name that is not found leaves the timetable
        // untouched.
        const int target = m_engine.classIndex(chosen.front());
        if (target < 0) {
            return;
        }
        // The chosen class's schedule is overwritten by a copy reshaped to the week and renamed to
        // that class, replacing whatever it took back by name above.
        classschedule moved =
            reshapeSchedule(old, m_engine.week.daycount, m_engine.week.periodcount());
        moved.className = m_engine.classtable[static_cast<std::size_t>(target)].name;
        m_engine.timetable[static_cast<std::size_t>(target)] = std::move(moved);
    }

    void readStudentGroups() {
        m_engine.studentzhutable.clear();
        std::vector<std::vector<std::string>> members;
        for (const std::string& line : m_sections.sectionLines(studentGroupSection())) {
            // Both shapes of group line are read by their record, so a group pasted from the
            // table takes its members from the member column, not from its teacher.
            const StudentGroupRecord group = StudentGroupRecord::parse(line);
            m_engine.studentzhutable.push_back({group.name(), {}});
            members.push_back(group.members());
        }
        // Two groups conflict when they share at least one member name, and each lists the other:
        // groups X {a,b} and Y {b,c} give X conflicts [Y] and Y conflicts [X]. The check compares
        // every ordered pair of groups.
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (std::size_t j = 0; j < members.size(); ++j) {
                if (i == j) {
                    continue;
                }
                const bool shared =
                    std::any_of(members[i].begin(), members[i].end(), [&](const std::string& m) {
                        return std::find(members[j].begin(), members[j].end(), m) !=
                               members[j].end();
                    });
                if (shared) {
                    m_engine.studentzhutable[i].conflicts.push_back(
                        m_engine.studentzhutable[j].name);
                }
            }
        }
    }

    static void setBlocks(classplaninfm& p, int blocks) {
        // A positive count means that many double-lesson blocks; zero means no double-lesson limit
        // of blocks.
        p.linkLimit = blocks > 0 ? DoubleLimit::Blocks : DoubleLimit::None;
        p.linkCount = blocks;
    }

    // Returns false when the value leaves the double lessons to the weekly periods.
    static bool readLinkCount(classplaninfm& p, const std::string& value) {
        if (value == values::unlimitedDoubles) {
            p.linkLimit = DoubleLimit::Unlimited;
            p.linkCount = 0;
            return true;
        }
        // The no-doubles word counts as zero blocks. A negative result from firstnumber sends
        // readPlanLine on to derive the count instead.
        const int blocks = value == values::noDoubles ? 0 : firstnumber(value);
        if (blocks < 0) {
            return false;
        }
        setBlocks(p, blocks);
        return true;
    }

    // "自动": a course of more periods than days gets a block on each day that takes the most.
    void deriveLinkCount(classplaninfm& p) const {
        const int days = m_engine.week.daycount;
        // The block length is the weekly count divided by days, rounded up, and the block count is
        // the remainder, or all days when the count divides evenly. With 5 days: weekly 7 gives
        // length 2 and 2 blocks; weekly 10 gives length 2 and 5 blocks; weekly 4 gives no blocks
        // and length 1.
        if (p.weekly > days) {
            p.linkLength = (p.weekly + days - 1) / days;
            setBlocks(p, p.weekly % days == 0 ? days : p.weekly % days);
        } else {
            setBlocks(p, 0);
            p.linkLength = 1;
        }
    }

    classplaninfm readPlanLine(const std::string& line) {
        const Fields f(line);
        classplaninfm p;
        const int fields = f.count();
        p.course = f(1);
        p.courseIndex = m_engine.courseIndex(p.course);
        if (p.courseIndex < 0) {
            // The line stays (line indexes keep their meaning) with no course; nothing places it.
            m_messages.push_back(kUnknownCourse);
            return p;
        }
        p.teacher = f(2);
        p.teacherIndex = m_engine.teacherIndex(p.teacher);
        const std::string weekly = f(3);
        p.weekly = firstnumber(weekly);
        // A weekly count that firstnumber cannot read warns the user and returns the line with
        // zero periods; the venue, doubles and all later fields stay unread.
        if (p.weekly < 0) {
            p.weekly = 0;
            const std::string message =
                "“" + p.course + "”" + "课程没有设置周课时数，不能完成排课!";
            m_dialogs.message(common::MessageKind::Warning, message);
            m_messages.push_back(message);
            return p;
        }
        // hasHalf needs ".5" after at least one character, so text that starts with ".5" has no
        // half; buildTeacherLoads adds the half to the teacher's hours.
        const std::size_t half = weekly.find(".5");
        p.hasHalf = half != std::string::npos && half >= 1;
        p.venue = f(4);
        p.venueIndex = m_engine.venueIndex(p.venue);

        // Twelve or more fields mark the current layout, which has a double-lesson type at field 5
        // and so moves every later field one place on. The older layout ends at the evening count
        // and takes its main-subject flag from the course.
        const bool current = fields >= 12;
        const int base = current ? 5 : 4; // the older layout has no double-lesson type
        if (current) {
            const std::string type = f(5);
            p.linkType = type == "连课分散"     ? DoubleType::MaySplit
                         : type == "分在上下午" ? DoubleType::MorningAndAfternoon
                                                : DoubleType::Consecutive;
        }
        // The length is read before any derivation, so in the current layout a block count raises
        // a length below 2 to 2. A count that could not be read is then derived from the weekly
        // periods, and the derivation overwrites both count and length.
        const bool counted = readLinkCount(p, f(base + 1));
        p.linkLength = std::max(firstnumber(f(base + 2)), 1);
        if (current && p.linkLimit == DoubleLimit::Blocks) {
            p.linkLength = std::max(p.linkLength, 2);
        }
        if (!counted) {
            deriveLinkCount(p);
        }
        const std::string morning = f(base + 3);
        p.allMorning = morning == values::allInMorning;
        // All in the morning sets the morning count to the whole weekly count.
        p.morningCount = p.allMorning ? p.weekly : firstnumber(morning);
        const std::string merged = f(base + 4);
        // Merged classes form a comma list unless the field holds the not-combined word; empty
        // names are dropped.
        if (merged != values::notCombined) {
            p.mergedClasses = common::split(merged, ',');
            std::erase(p.mergedClasses, std::string());
        }
        const std::string sync = f(base + 5);
        p.syncCourse = sync == values::noSyncCourse ? std::string() : sync;
        // Negative results from firstnumber become zero for both the early count and the evening
        // count.
        p.earlyWeekly = std::max(firstnumber(f(base + 6)), 0);
        p.eveningWeekly = std::max(firstnumber(f(base + 7)), 0);
        const courseinfm& course = m_engine.coursetable[static_cast<std::size_t>(p.courseIndex)];
        if (!current) {
            p.mainSubject = course.mainSubject;
            return p;
        }
        // Spacing days stay -1 when the line has fewer than 13 fields.
        p.spacingDays = fields >= 13 ? firstnumber(f(13)) : -1;
        p.partnerCourse = fields >= 15 ? f(15) : std::string();
        if (fields >= 17) {
            p.studentGroup = f(17);
            p.studentGroupIndex = m_engine.studentGroupIndex(p.studentGroup);
        }
        if (fields >= 16) {
            std::string group = f(16);
            // Teacher-group names are joined by '&'; a trailing '&' is added when it is missing so
            // that the last name splits out like the others. Names not found in the teacher table
            // are kept as -1, which buildTeacherLoads skips.
            if (!group.empty() && group.back() != '&') {
                group += '&';
            }
            for (const std::string& name : common::split(group, '&')) {
                p.teacherGroup.push_back(m_engine.teacherIndex(name));
            }
        }
        const std::string main = f(14);
        // Field 14 overrides the course's main-subject flag only when it is present and non-empty;
        // any text other than the yes word then means not a main subject.
        p.mainSubject = fields >= 14 && !main.empty() ? main == values::yes : course.mainSubject;
        return p;
    }

    bool readPlans() {
        // Plans are built one per class, in class order, so a plan's index equals its class index.
        m_engine.classplantable.clear();
        if (m_engine.classtable.empty()) {
            // An empty class section fails here with no message text.
            return fail({});
        }
        for (std::size_t c = 0; c < m_engine.classtable.size(); ++c) {
            tclassplan plan;
            plan.className = m_engine.classtable[c].name;
            plan.classIndex = static_cast<int>(c);
            const Marker marker = entitySection(prefix::classPlan, plan.className);
            // A class plan section that is present but has no range fails the run with no message
            // text.
            if (m_sections.hasSection(marker) && !m_sections.sectionRange(marker)) {
                return fail({});
            }
            for (const std::string& line : m_sections.sectionLines(marker)) {
                plan.lines.push_back(readPlanLine(line));
            }
            m_engine.classplantable.push_back(std::move(plan));
        }
        // Partner links run both ways: a line that names a partner course points to that line of
        // the same class, and the partner line points back to it.
        for (std::size_t c = 0; c < m_engine.classplantable.size(); ++c) {
            auto& lines = m_engine.classplantable[c].lines;
            for (std::size_t l = 0; l < lines.size(); ++l) {
                if (lines[l].partnerCourse.empty()) {
                    continue;
                }
                const int partner = m_engine.planLine(static_cast<int>(c), lines[l].partnerCourse);
                lines[l].partnerLine = partner;
                if (partner >= 0) {
                    lines[static_cast<std::size_t>(partner)].partnerLine = static_cast<int>(l);
                }
            }
        }
        makeMutual();
        return true;
    }

    // Sync courses and merged classes hold for both sides, whichever side names them.
    void makeMutual() {
        auto& plans = m_engine.classplantable;
        for (std::size_t c = 0; c < plans.size(); ++c) {
            for (std::size_t l = 0; l < plans[c].lines.size(); ++l) {
                // The line is copied so that writing the other side, which can be a line of the
                // same class, does not change the values this pass reads.
                const classplaninfm line = plans[c].lines[l];
                if (!line.syncCourse.empty()) {
                    const int other = m_engine.planLine(static_cast<int>(c), line.syncCourse);
                    if (other >= 0) {
                        plans[c].lines[static_cast<std::size_t>(other)].syncCourse = line.course;
                    }
                }
                // Class A's line with merged classes [B, C] gives B's line of the same course [A,
                // C] and C's line [B, A]: each other class's list names the rest, with itself
                // replaced by A.
                for (const std::string& d : line.mergedClasses) {
                    const int otherClass = m_engine.classIndex(d);
                    const int otherLine = m_engine.planLine(otherClass, line.course);
                    if (otherLine < 0) {
                        continue;
                    }
                    std::vector<std::string> mirrored = line.mergedClasses;
                    std::replace(mirrored.begin(), mirrored.end(), d, plans[c].className);
                    plans[static_cast<std::size_t>(otherClass)]
                        .lines[static_cast<std::size_t>(otherLine)]
                        .mergedClasses = std::move(mirrored);
                }
            }
        }
    }

    void readSettings() {
        schedulersettings s;
        const std::vector<std::string> lines =
            m_sections.sectionLines(singletonSection(section::settings));
        // Only the first line of the settings section is read; without any line the defaults
        // stand.
        if (lines.empty()) {
            m_engine.settings = s;
            return;
        }
        const std::string& line = lines.front();
        const int fields = common::count(line, kBar);
        bool ok = true;
        // Every whole-number read goes through strict, and any failure clears ok so that the whole
        // line falls back to defaults at the end.
        auto strict = [&](int n) {
            const auto value = common::strictInteger(field(line, kBar, n));
            ok = ok && value.has_value();
            return value.value_or(0);
        };
        // Optional weights: missing or not positive gives the fallback.
        auto weight = [&](int n, int factor, int fallback) {
            if (fields < n) {
                return fallback;
            }
            const int value = strict(n);
            return value > 0 ? value * factor : fallback;
        };
        s.weeklySplit = strict(1);
        // Some fields are scaled into weights: field 2 = 2 gives earlyLate 6, and field 6 = 3
        // gives evenSpread 30.
        s.earlyLate = strict(2) * 3;
        s.coursePriority = strict(3);
        s.mixDifficulty = strict(4);
        s.mixScience = strict(5);
        s.evenSpread = strict(6) * 10;
        s.teacherDaySpread = strict(7);
        s.teacherPriority = strict(8);
        s.venuePriority = strict(9);
        s.earlyMorningPeriods = strict(10);
        s.earlyAfternoonPeriods = strict(11);
        s.placeAll = field(line, kBar, 12) == values::on;
        // Field 13 = 2 gives 12, while zero or a negative value gives 6. A field that is present
        // but not a whole number still sends the whole line to the defaults, because weight reads
        // through strict.
        s.teacherWeekSpread = weight(13, 6, 6);
        s.crossGrade = weight(14, 7, 10);
        s.differentSubject = weight(15, 7, 10);
        if (fields >= 16) {
            s.unwantedMorningFrom = firstnumber(field(line, kBar, 16));
            s.unwantedMorningTo = firstnumber(field(line, kBar, 17));
            s.unwantedAfternoonFrom = firstnumber(field(line, kBar, 18));
            s.unwantedAfternoonTo = firstnumber(field(line, kBar, 19));
        }
        // When any strict read failed, defaults replace every setting, including ones that parsed,
        // and two of them are set to their own values.
        if (!ok) {
            s = schedulersettings{};
            s.earlyLate = 2;
            s.teacherWeekSpread = 30;
        }
        m_engine.settings = s;
    }

    // Every plan line is an assignment of its teacher and of each member of its teacher group,
    // listed per teacher in class order and line order. A teacher named twice is the first one;
    // a teacher who is also in the line's own teacher group is assigned the line once. Indexes are
    // checked, so this step cannot fail.
    void buildTeacherLoads() {
        auto& loads = m_engine.teacherloadtable;
        loads.clear();
        // One load per teacher, in table order, so a load's index equals its teacher index; the
        // loop below depends on this when it indexes loads by teacherIndex.
        for (std::size_t t = 0; t < m_engine.teachertable.size(); ++t) {
            teacherrenkeinfm load;
            load.name = m_engine.teachertable[t].name;
            load.teacherIndex = static_cast<int>(t);
            loads.push_back(std::move(load));
        }
        for (const tclassplan& plan : m_engine.classplantable) {
            for (std::size_t l = 0; l < plan.lines.size(); ++l) {
                const classplaninfm& line = plan.lines[l];
                // Lines with unknown courses are kept only to hold their indexes, and they add no
                // load.
                if (line.courseIndex < 0) {
                    continue;
                }
                std::vector<int> teachers;
                // A teacher name that is not in the table adds no assignment, even when the line
                // names one.
                if (!line.teacher.empty() && line.teacherIndex >= 0) {
                    teachers.push_back(line.teacherIndex);
                }
                for (int member : line.teacherGroup) {
                    if (member >= 0 &&
                        std::find(teachers.begin(), teachers.end(), member) == teachers.end()) {
                        teachers.push_back(member);
                    }
                }
                for (int t : teachers) {
                    teacherrenkeinfm& load = loads[static_cast<std::size_t>(t)];
                    teacherrenke a;
                    a.className = plan.className;
                    a.classIndex = plan.classIndex;
                    a.course = line.course;
                    a.courseIndex = line.courseIndex;
                    a.lineIndex = static_cast<int>(l);
                    // A half period counts here: weekly 3 with a half gives 3.5 to each assigned
                    // teacher, so a shared line adds its full hours to every member's total.
                    a.weekly = line.weekly + (line.hasHalf ? 0.5 : 0.0);
                    load.total += a.weekly;
                    // A teacher's timing becomes 1 once any of their main-subject lines belongs to
                    // a course whose timing is 1, and it is never reset to another value here.
                    if (line.mainSubject &&
                        m_engine.coursetable[static_cast<std::size_t>(line.courseIndex)].timing ==
                            1) {
                        load.timing = 1;
                    }
                    load.assignments.push_back(std::move(a));
                }
            }
        }
    }

    // Each hour group names a comma list of classes; its allocation lines set per-day quotas on
    // the plan line of the record's course in each of those classes. The quota list is sized to
    // the week on first use, and a later item for the same day replaces the earlier one.
    void readHourAllocation() {
        for (const std::string& groupLine :
             m_sections.sectionLines(singletonSection(section::hourGroup))) {
            const std::string group = field(groupLine, kBar, 1);
            const std::vector<std::string> classes = common::split(field(groupLine, kBar, 2), ',');
            for (const std::string& line : sectionOf(m_sections, prefix::hourAllocation, group)) {
                const HourAllocationRecord record = HourAllocationRecord::parse(line);
                for (const HourAllocationRecord::Item& item : record.items()) {
                    // Items with a negative amount, or a day outside 1..daycount, are skipped,
                    // which keeps item.day - 1 inside the quota list.
                    if (item.amount < 0 || item.day < 1 || item.day > m_engine.week.daycount) {
                        continue;
                    }
                    // A half day other than morning or afternoon leaves the quota with no day
                    // part.
                    std::optional<DayPart> part;
                    if (item.halfDay == HourAllocationRecord::HalfDay::Morning) {
                        part = DayPart::Morning;
                    } else if (item.halfDay == HourAllocationRecord::HalfDay::Afternoon) {
                        part = DayPart::Afternoon;
                    }
                    for (const std::string& className : classes) {
                        const int c = m_engine.classIndex(className);
                        const int l = m_engine.planLine(c, record.course());
                        if (l < 0) {
                            continue;
                        }
                        classplaninfm& p = m_engine.classplantable[static_cast<std::size_t>(c)]
                                               .lines[static_cast<std::size_t>(l)];
                        if (p.dayQuota.empty()) {
                            p.dayQuota.assign(static_cast<std::size_t>(m_engine.week.daycount), {});
                        }
                        p.dayQuota[static_cast<std::size_t>(item.day - 1)] = {item.amount, part};
                    }
                }
            }
        }
    }

    void deriveTeacherValues() {
        const int classes = static_cast<int>(m_engine.classtable.size());
        const int teachers = static_cast<int>(m_engine.teachertable.size());
        for (teacherrenkeinfm& load : m_engine.teacherloadtable) {
            teacherinfm& teacher =
                m_engine.teachertable[static_cast<std::size_t>(load.teacherIndex)];
            bool anyMain = false;
            for (teacherrenke& a : load.assignments) {
                // Each assignment's remaining count starts at its full weekly count.
                a.remaining = a.weekly;
                anyMain = anyMain || m_engine.planLineOf(a.classIndex, a.lineIndex)->mainSubject;
            }
            // A positive morning-day setting is kept. A setting of -1 for a teacher with any
            // main-subject line gives half the week plus one, so a 5-day week gives 3. Anything
            // else gives -1.
            if (teacher.morningDays >= 1) {
                load.morningDays = teacher.morningDays;
            } else if (teacher.morningDays == -1 && anyMain) {
                load.morningDays = m_engine.week.daycount / 2 + 1;
            } else {
                load.morningDays = -1;
            }
            if (teacher.unwantedRule == UnwantedRule::AtMost) {
                load.unwantedQuota = teacher.unwantedQuota;
            } else if (teacher.unwantedRule == UnwantedRule::Evenly) {
                // The even share is the week's days times 2 times the class count, divided by the
                // teacher count. It grows by 2 without main subjects and by 1 unless the last
                // assignment's course has timing 1. With 5 days, 10 classes and 20 teachers, a
                // main-subject teacher whose last course has timing 0 gets 5 + 0 + 1 = 6. The
                // result is written to the teacher as well as to the load.
                const bool lastEarly =
                    !load.assignments.empty() &&
                    m_engine.coursetable[static_cast<std::size_t>(
                                             load.assignments.back().courseIndex)]
                            .timing == 1;
                teacher.unwantedQuota =
                    m_engine.week.daycount * 2 * classes / std::max(teachers, 1) +
                    (anyMain ? 0 : 2) + (lastEarly ? 0 : 1);
                load.unwantedQuota = teacher.unwantedQuota;
            } else {
                load.unwantedQuota = 0;
            }
        }
    }

    Engine& m_engine;
    const ConditionDocument& m_document;
    // Built once from the document at construction; every reader looks its sections up through it.
    const SectionIndex m_sections;
    common::UserDialogs& m_dialogs;
    std::vector<std::string> m_messages;
    std::optional<std::string> m_failure;
};

} // namespace

InitResult initialise(Engine& engine, const ConditionDocument& document,
                      common::UserDialogs& dialogs) {
    // initialised is cleared first, so any failing step leaves it false; only the end of a
    // successful run sets it again.
    engine.initialised = false;
    engine.documentRevision = document.revision();
    ++engine.initialisations;
    return Initialiser(engine, document, dialogs).run();
}

} // namespace tabwright::engine
