/*
 * Turns the text of a FET school file into the lines of a new condition document. It also gathers
 * counts, renames and a list of what could not be imported. importFet parses the text and collects
 * the full-weight break slots of active constraints. From these and the day and hour counts it
 * plans the week. It then runs one Import, which registers names, maps classes, groups activities
 * into plan lines and reads the constraints into limits, fixed starts, rooms and teacher maxima.
 * The Import then names courses, places rooms, fixes lessons and writes the sections in one pass.
 * importSummary formats the result for the person.
 */
#include "tabwright/document/fet/fet_import.h"

#include "common/file_io.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/fet/fet_classes.h"
#include "tabwright/document/fet/fet_lessons.h"
#include "tabwright/document/fet/fet_names.h"
#include "tabwright/document/fet/fet_reader.h"
#include "tabwright/document/fet/fet_week.h"
#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/document/sections/venue_record.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace tabwright::document {

using namespace fet;

namespace {

// Appended to a constraint tag when a kind that has only a strict form in the document comes with
// a weight below 100.
constexpr std::string_view kWish = "（权重低于100%）";

// Position → "不排" or "尽量不排"; "不排" wins.
using Limits = std::map<std::string, std::string>;

// Merges one value into a class, teacher or venue limit map: a forbidden position stays forbidden
// whatever follows. Example: rather-not and then forbidden gives forbidden, while forbidden and
// then rather-not stays forbidden.
void limit(Limits& limits, const std::string& position, std::string_view value) {
    if (position.empty()) {
        return; // a break hour left out of the week: nothing is ever scheduled there
    }
    std::string& stored = limits[position];
    if (stored != values::forbidden) {
        stored = value;
    }
}

// Emits one item per position, in the map's ascending order of position text, so the output does
// not depend on the order of the constraints.
std::vector<std::string> limitLines(const Limits& limits) {
    std::vector<PositionItem> items;
    for (const auto& [position, value] : limits) {
        items.push_back({value, position});
    }
    return formatPositionItems(items);
}

// Used once per import through run(). It keeps references to the school, the week plan and the
// result, so all three must outlive it. All four name tables are given result.renamed, so renames
// made for courses, teachers, venues and classes end up in that one field of the result.
class Import {
public:
    Import(const FetSchool& school, const WeekPlan& week, FetImport& result)
        : m_school(school), m_week(week), m_result(result), m_courses(result.renamed),
          m_teachers(result.renamed), m_venues(result.renamed), m_classNames(result.renamed),
          m_classes(mapClasses(school)) {}

    // The order of the steps matters. Names are registered before anything looks them up. Rooms
    // are placed before write, which reads the room class counts. The unsupported list is copied
    // only after write, because write can still add the entry for rooms widened by merged lessons.
    TzContent run() {
        for (const std::string& subject : m_school.subjects) {
            m_courses.add(subject);
        }
        for (const std::string& teacher : m_school.teachers) {
            m_teachers.add(teacher);
        }
        for (const FetRoom& room : m_school.rooms) {
            m_venues.add(room.name);
            if (room.isVirtual) {
                m_unsupported.add("虚拟教室（按普通场地导入）");
            }
        }
        for (const std::string& name : m_classes.classes) {
            m_classNames.add(name);
        }
        // One limit map and one fixed-lesson map per class, indexed like m_classes.classes.
        m_classLimits.resize(m_classes.classes.size());
        m_fixed.resize(m_classes.classes.size());
        Lessons lessons = groupActivities(m_school, m_classes, m_unsupported);
        m_lines = std::move(lessons.lines);
        m_lineOfActivity = std::move(lessons.lineOfActivity);
        m_result.counts.activities = lessons.activities;
        m_result.counts.lessons = lessons.periods;
        // Maps an activity id to its index in school.activities. fixLessons uses it to reach the
        // activity's duration and its plan line.
        for (std::size_t k = 0; k < m_school.activities.size(); ++k) {
            m_activityIndex[m_school.activities[k].id] = k;
        }
        readConstraints();
        nameCourses(m_lines, m_courses, m_result.courseVariants);
        placeRooms();
        fixLessons();
        const ConditionDocument doc = write();
        m_result.notSupported = m_unsupported.lines();
        return {doc.lines(), std::nullopt};
    }

private:
    // Inactive constraints and kinds that isImportedKind rejects are only counted as unsupported.
    // The two basic compulsory kinds are skipped without a note. Teacher and room unavailability
    // accept any weight: full weight gives forbidden, lower gives rather-not. Every other imported
    // kind needs full weight.
    void readConstraints() {
        for (const FetConstraint& c : m_school.constraints) {
            if (!c.active) {
                m_unsupported.add("未启用的约束（未导入）");
                continue;
            }
            if (c.tag == "ConstraintBasicCompulsoryTime" ||
                c.tag == "ConstraintBasicCompulsorySpace") {
                continue; // what every timetable of the document keeps anyway
            }
            if (!isImportedKind(c.tag)) {
                m_unsupported.add(c.tag);
                continue;
            }
            const bool full = c.weight >= 100;
            if (c.tag == "ConstraintTeacherNotAvailableTimes") {
                for (const FetSlot& slot : c.slots) {
                    limit(m_teacherLimits[c.teacher], m_week.position(slot),
                          full ? values::forbidden : values::ratherNot);
                }
            } else if (c.tag == "ConstraintRoomNotAvailableTimes") {
                for (const FetSlot& slot : c.slots) {
                    limit(m_venueLimits[c.room], m_week.position(slot),
                          full ? values::forbidden : values::ratherNot);
                }
            } else if (!full) {
                // Class limits, fixed lessons, rooms and teacher features have no wish form.
                m_unsupported.add(c.tag + std::string(kWish));
            } else if (c.tag == "ConstraintBreakTimes") {
                // Uses the week plan's partialBreaks rather than this constraint's own slots, and
                // forbids each of them for every class. Repeating this for a second break
                // constraint changes nothing, since forbidden stays forbidden.
                for (const FetSlot& slot : m_week.partialBreaks) {
                    for (Limits& limits : m_classLimits) {
                        limit(limits, m_week.position(slot), values::forbidden);
                    }
                }
            } else if (c.tag == "ConstraintStudentsSetNotAvailableTimes") {
                // at() throws for a students set name that mapClasses never saw. importFet turns
                // such an exception into an error result.
                for (int k : m_classes.classesOf.at(c.students)) {
                    for (const FetSlot& slot : c.slots) {
                        limit(m_classLimits[static_cast<std::size_t>(k)], m_week.position(slot),
                              values::forbidden);
                    }
                }
            } else if (c.tag == "ConstraintActivityPreferredStartingTime") {
                // Only starts that give both day and hour are kept. They are applied in
                // fixLessons, once the plan lines exist.
                if (c.start) {
                    m_starts.emplace_back(c.activityId, *c.start);
                } else {
                    m_unsupported.add(c.tag + "（只指定了星期或节次）");
                }
            } else if (c.tag == "ConstraintActivityPreferredRoom" ||
                       c.tag == "ConstraintActivityPreferredRooms") {
                // Only the first room an activity or subject is given is kept. Later preferences
                // leave it unchanged without a note.
                preferRoom(c, m_activityRooms[c.activityId]);
            } else if (c.tag == "ConstraintSubjectPreferredRoom" ||
                       c.tag == "ConstraintSubjectPreferredRooms") {
                preferRoom(c, m_subjectRooms[c.subject]);
            } else {
                teacherFeature(c);
            }
        }
    }

    // The chosen room is the single room field, else the only entry of a one-room list. A list of
    // several rooms, or no room at all, counts as unsupported and leaves the stored room as it
    // was.
    void preferRoom(const FetConstraint& c, std::string& room) {
        const std::string chosen = !c.room.empty()       ? c.room
                                   : c.rooms.size() == 1 ? c.rooms.front()
                                                         : std::string();
        if (chosen.empty()) {
            m_unsupported.add(c.tag + "（从多个教室中任选）");
        } else if (room.empty()) {
            room = chosen;
        }
    }

    // The tag decides between the days and the hours maps. Across constraints the smallest number
    // wins: 5 and then 3 gives 3. A constraint without a teacher lowers the maximum of every
    // teacher of the school.
    void teacherFeature(const FetConstraint& c) {
        const bool days = c.tag.find("MaxDaysPerWeek") != std::string::npos;
        if (c.number < 1) {
            m_unsupported.add(c.tag + "（数值小于1）");
            return;
        }
        std::map<std::string, int>& maxima = days ? m_maxDays : m_maxHours;
        const auto lower = [&](const std::string& teacher) {
            const auto [found, added] = maxima.emplace(teacher, c.number);
            if (!added) {
                found->second = std::min(found->second, c.number);
            }
        };
        if (c.teacher.empty()) {
            for (const std::string& teacher : m_school.teachers) {
                lower(teacher);
            }
        } else {
            lower(c.teacher);
        }
    }

    // A line takes the room of the first of its activities that has one. A line whose activities
    // name different rooms is noted once, and the first room stays. A line with no activity room
    // falls back to its subject's room, which may be empty. Each room records the largest number
    // of classes of any line using it: a line merging 3 classes makes that room hold 3.
    void placeRooms() {
        for (Line& line : m_lines) {
            bool differs = false;
            for (std::size_t k : line.activities) {
                const auto found = m_activityRooms.find(m_school.activities[k].id);
                if (found == m_activityRooms.end() || found->second.empty()) {
                    continue;
                }
                if (line.room.empty()) {
                    line.room = found->second;
                } else if (found->second != line.room) {
                    differs = true;
                }
            }
            if (differs) {
                m_unsupported.add("同一教学计划行的活动指定了不同教室（只用第一个）");
            }
            if (line.room.empty()) {
                line.room = m_subjectRooms[line.subject];
            }
            if (!line.room.empty()) {
                int& held = m_roomClasses[line.room];
                held = std::max(held, static_cast<int>(line.classes.size()));
            }
        }
    }

    // Each start fills duration consecutive hours of its day. Filling stops at the end of the day
    // or at an hour left out of the week, and the earlier hours stay fixed. Per class, a position
    // already taken keeps its first course and the activity is noted as clashing. fixedLessons
    // counts only new entries. Example: a duration of 2 for a line of 2 classes adds up to 4.
    void fixLessons() {
        for (const auto& [id, start] : m_starts) {
            const std::size_t k = m_activityIndex.at(id);
            const int l = m_lineOfActivity[k];
            if (l < 0) {
                continue; // the activity itself is not imported and already counted
            }
            const Line& line = m_lines[static_cast<std::size_t>(l)];
            bool clash = false;
            for (int step = 0; step < m_school.activities[k].duration; ++step) {
                const FetSlot slot{start.day, start.hour + step};
                if (slot.hour >= static_cast<int>(m_school.hours.size())) {
                    m_unsupported.add("固定时间超出当天的活动（超出部分未预排）");
                    break;
                }
                const std::string position = m_week.position(slot);
                if (position.empty()) {
                    m_unsupported.add("固定在休息时间的活动（未预排）");
                    break;
                }
                for (int c : line.classes) {
                    const auto [found, added] =
                        m_fixed[static_cast<std::size_t>(c)].emplace(position, line.course);
                    clash = clash || !added;
                    m_result.counts.fixedLessons += added ? 1 : 0;
                }
            }
            if (clash) {
                m_unsupported.add("固定时间与其他固定活动冲突的活动（冲突处只预排先到的）");
            }
        }
    }

    // Builds one plan row per line for class c. The longest block is the larger half-day count
    // capped at 5: with 4 morning and 3 afternoon periods it is 4, and with 6 and 4 it is 5. A
    // merged line is written for each of its classes, but its unsupported blocks are counted only
    // at its first class.
    std::vector<std::string> planLines(int c, const std::vector<const Line*>& lines) {
        const int longestBlock =
            std::min(5, std::max(m_week.week.morningcount, m_week.week.afternooncount));
        std::vector<std::string> out;
        for (const Line* line : lines) {
            std::vector<int> durations;
            for (std::size_t k : line->activities) {
                durations.push_back(m_school.activities[k].duration);
            }
            const Blocks blocks = blocksOf(durations, longestBlock);
            if (c == line->classes.front()) { // counted once for a merged lesson
                m_unsupported.add("连堂节数超过上午或下午节数或5节的活动（按单节导入）",
                                  blocks.tooLong);
                m_unsupported.add("同一课程连堂节数不一的活动（较短的连堂按单节导入）",
                                  blocks.shorter);
            }
            PlanRecord record = PlanRecord::newRow(line->course);
            if (!line->teachers.empty()) {
                // The first teacher goes into the teacher field, and the remaining ones are joined
                // with '&' into the teacher group.
                record.set(PlanRecord::Teacher, *m_teachers.find(line->teachers.front()));
            }
            record.set(PlanRecord::Weekly, std::to_string(blocks.weekly) + "节");
            if (!line->room.empty()) {
                record.set(PlanRecord::Venue, *m_venues.find(line->room));
            }
            if (blocks.length == 1) {
                record.set(PlanRecord::DoubleCount, std::string(values::noDoubles));
            } else {
                // Block counts up to 7 are written as a number. Larger counts use the unlimited
                // value, and single-period lessons get the no-doubles value.
                record.set(PlanRecord::DoubleCount, blocks.count <= 7
                                                        ? std::to_string(blocks.count) + "次连课"
                                                        : std::string(values::unlimitedDoubles));
                record.set(PlanRecord::DoubleLength, std::to_string(blocks.length) + "节连上");
            }
            std::vector<std::string> others;
            for (int other : line->classes) {
                if (other != c) {
                    others.push_back(className(other));
                }
            }
            if (!others.empty()) {
                record.set(PlanRecord::CombinedClasses, listText(others, ','));
            }
            if (line->teachers.size() > 1) {
                std::vector<std::string> group;
                for (std::size_t t = 1; t < line->teachers.size(); ++t) {
                    group.push_back(*m_teachers.find(line->teachers[t]));
                }
                record.set(PlanRecord::TeacherGroup, listText(group, '&'));
            }
            out.push_back(record.format());
        }
        return out;
    }

    // The class's name as written to the document, after any renaming by m_classNames.
    const std::string& className(int c) const {
        return *m_classNames.find(m_classes.classes[static_cast<std::size_t>(c)]);
    }

    // Writes the sections in a fixed order: week, course list, class list, teacher list, venues
    // when there are any, and per class its plan, limit and fixed sections. Teacher limits and
    // venue limits follow at the end. The counts in the result are filled along the way.
    ConditionDocument write() {
        ConditionDocument doc;
        FetImportCounts& counts = m_result.counts;
        appendSection(doc, singletonSection(section::week), {m_week.week.format()});

        std::vector<std::string> lines;
        // Courses come from the school's subjects first, then from the variants nameCourses
        // created, so counts.courses includes both.
        for (const std::string& subject : m_school.subjects) {
            lines.push_back(CourseRecord::newRow(*m_courses.find(subject)).format());
        }
        for (const auto& [subject, course] : m_result.courseVariants) {
            lines.push_back(CourseRecord::newRow(course).format());
        }
        counts.courses = static_cast<int>(lines.size());
        writeList(doc, section::course, lines);

        lines.clear();
        for (std::size_t c = 0; c < m_classes.classes.size(); ++c) {
            lines.push_back(ClassRecord::newRow(className(static_cast<int>(c))).format());
        }
        counts.classes = static_cast<int>(lines.size());
        writeList(doc, section::className, lines);

        lines.clear();
        for (const std::string& name : m_school.teachers) {
            lines.push_back(teacherLine(name));
        }
        counts.teachers = static_cast<int>(lines.size());
        writeList(doc, section::teacher, lines);

        lines.clear();
        int widened = 0;
        for (const FetRoom& room : m_school.rooms) {
            VenueRecord record = VenueRecord::newRow(*m_venues.find(room.name));
            // A room holds one activity at a time; a merged lesson is one activity of several
            // classes, and the venue counts classes.
            const int held = std::max(1, m_roomClasses[room.name]);
            widened += held > 1 ? 1 : 0;
            // Up to 15 classes is written as that number of classes, for example 3 gives three
            // classes. Above 15 the venue capacity default is used.
            record.set(VenueRecord::Capacity, held <= 15 ? std::to_string(held) + "个班"
                                                         : values::venueCapacity().defaultValue());
            lines.push_back(record.format());
        }
        if (widened > 0) {
            m_unsupported.add("合班课所用的教室（容量按合班班级数，同一时间可有几个班）", widened);
        }
        counts.venues = static_cast<int>(lines.size());
        if (!lines.empty()) {
            appendSection(doc, singletonSection(section::venue), lines);
        }

        // Holds pointers into m_lines, which stay valid because nothing changes m_lines after this
        // point.
        std::vector<std::vector<const Line*>> byClass(m_classes.classes.size());
        for (const Line& line : m_lines) {
            for (int c : line.classes) {
                byClass[static_cast<std::size_t>(c)].push_back(&line);
            }
        }
        for (std::size_t c = 0; c < byClass.size(); ++c) {
            const std::string& name = className(static_cast<int>(c));
            // A merged line is counted once for each class it belongs to.
            counts.planLines += static_cast<int>(byClass[c].size());
            appendSection(doc, entitySection(prefix::classPlan, name),
                          planLines(static_cast<int>(c), byClass[c]));
            counts.limits += static_cast<int>(m_classLimits[c].size());
            appendSection(doc, entitySection(prefix::classLimit, name),
                          limitLines(m_classLimits[c]));
            std::vector<PositionItem> fixed;
            for (const auto& [position, course] : m_fixed[c]) {
                fixed.push_back({course, position});
            }
            appendSection(doc, entitySection(prefix::classFixed, name), formatPositionItems(fixed));
        }
        for (const auto& [teacher, limits] : m_teacherLimits) {
            counts.limits += static_cast<int>(limits.size());
            appendSection(doc, entitySection(prefix::teacherLimit, *m_teachers.find(teacher)),
                          limitLines(limits));
        }
        for (const auto& [room, limits] : m_venueLimits) {
            counts.limits += static_cast<int>(limits.size());
            appendSection(doc, entitySection(prefix::venueLimit, *m_venues.find(room)),
                          limitLines(limits));
        }
        return doc;
    }

    // The days limit is written only when it is below the week's day count and at most 6. The
    // hours limit is written only when it is below the periods of a day and at most 13. Example: a
    // maximum of 5 days in a 5-day week writes nothing.
    std::string teacherLine(const std::string& name) const {
        TeacherRecord record = TeacherRecord::newRow(*m_teachers.find(name));
        const Week& week = m_week.week;
        if (const auto found = m_maxDays.find(name);
            found != m_maxDays.end() && found->second < week.daycount && found->second <= 6) {
            record.set(TeacherRecord::WeekSpread, std::to_string(found->second) + " 天");
        }
        if (const auto found = m_maxHours.find(name); found != m_maxHours.end() &&
                                                      found->second < week.periodcount() &&
                                                      found->second <= 13) {
            record.set(TeacherRecord::DailyMaximum, std::to_string(found->second) + "节");
        }
        return record.format();
    }

    // The document is new, so sections are appended rather than looked for first (which would
    // make a school of many classes take quadratic time); empty content writes nothing.
    static void appendSection(ConditionDocument& doc, const Marker& marker,
                              const std::vector<std::string>& content) {
        if (!content.empty()) {
            doc.appendLine(marker.begin);
            doc.appendLines(content);
            doc.appendLine(marker.end);
        }
    }

    // A list section; present even when empty, since initialisation needs its markers.
    static void writeList(ConditionDocument& doc, std::string_view name,
                          const std::vector<std::string>& lines) {
        const Marker marker = singletonSection(name);
        doc.appendLine(marker.begin);
        doc.appendLines(lines);
        doc.appendLine(marker.end);
    }

    const FetSchool& m_school;
    const WeekPlan& m_week;
    FetImport& m_result;
    Unsupported m_unsupported;
    NameTable m_courses;
    NameTable m_teachers;
    NameTable m_venues;
    NameTable m_classNames;
    ClassMap m_classes;
    std::vector<Line> m_lines;
    std::vector<int> m_lineOfActivity;
    std::map<int, std::size_t> m_activityIndex;
    std::map<int, std::string> m_activityRooms;
    std::map<std::string, std::string> m_subjectRooms;
    std::map<std::string, int> m_roomClasses;
    std::vector<std::pair<int, FetSlot>> m_starts;
    std::map<std::string, int> m_maxDays;
    std::map<std::string, int> m_maxHours;
    std::map<std::string, Limits> m_teacherLimits;
    std::map<std::string, Limits> m_venueLimits;
    std::vector<Limits> m_classLimits;
    std::vector<std::map<std::string, std::string>> m_fixed; // position → course, per class
};

} // namespace

// Only active break constraints of full weight shape the week. Their slots are merged into one
// set, so a slot named twice counts once.
FetImport importFet(std::string_view xmlText, const FetImportOptions& options) {
    FetImport result;
    FetRead read = readFet(xmlText);
    if (!read.school) {
        result.error = read.error;
        return result;
    }
    const FetSchool& school = *read.school;
    std::set<std::pair<int, int>> breaks;
    for (const FetConstraint& c : school.constraints) {
        if (c.active && c.tag == "ConstraintBreakTimes" && c.weight >= 100) {
            for (const FetSlot& slot : c.slots) {
                breaks.insert({slot.day, slot.hour});
            }
        }
    }
    const WeekPlanResult week =
        planWeek(static_cast<int>(school.days.size()), static_cast<int>(school.hours.size()),
                 breaks, options.morningPeriods);
    // A week that cannot be planned ends the import before any line is built, with only the week
    // error set.
    if (!week.plan) {
        result.error = week.error;
        return result;
    }
    result.week = week.plan->week;
    result.split = week.plan->split;
    try {
        result.content = Import(school, *week.plan, result).run();
    } catch (const std::exception& e) {
        // Reading checked every reference the import follows; this is only a safety net.
        FetImport failed;
        failed.error = std::string("导入FET文件时出错：") + e.what();
        return failed;
    }
    return result;
}

FetImport importFetFile(const std::filesystem::path& path, const FetImportOptions& options) {
    std::string error;
    // A file that cannot be read yields an error naming the path together with the reader's
    // message, and no import is attempted.
    const std::optional<std::string> bytes = common::readWholeFile(path, error);
    if (!bytes) {
        FetImport result;
        result.error = "无法读取文件 " + path.string() + "：" + error;
        return result;
    }
    return importFet(*bytes, options);
}

// Three lines always come first: the week with how its half-days were divided, the entity counts
// and the lesson counts. Blocks for unsupported items, renames and course variants follow only
// when non-empty, each with its own count.
std::vector<std::string> importSummary(const FetImport& import) {
    const FetImportCounts& c = import.counts;
    const Week& w = import.week;
    // Any split other than Given or Break is described as even halves, with the extra period going
    // to the morning when the count is odd.
    const char* split = import.split == MorningSplit::Given ? "按指定的上午节数划分上下午"
                        : import.split == MorningSplit::Break
                            ? "按FET文件中的休息时间划分上下午"
                            : "上下午各半，节数为单数时上午多一节";
    std::vector<std::string> lines = {
        "每周 " + std::to_string(w.daycount) + " 天，每天上午 " + std::to_string(w.morningcount) +
            " 节、下午 " + std::to_string(w.afternooncount) + " 节（" + split + "）",
        "课程 " + std::to_string(c.courses) + "，教师 " + std::to_string(c.teachers) + "，场地 " +
            std::to_string(c.venues) + "，班级 " + std::to_string(c.classes),
        "活动 " + std::to_string(c.activities) + " 个，每周 " + std::to_string(c.lessons) +
            " 节课，教学计划 " + std::to_string(c.planLines) + " 行，预排 " +
            std::to_string(c.fixedLessons) + " 节，不排或尽量不排 " + std::to_string(c.limits) +
            " 处"};
    if (!import.notSupported.empty()) {
        lines.push_back("未能导入（" + std::to_string(import.notSupported.size()) + " 类）：");
        for (const std::string& line : import.notSupported) {
            lines.push_back("  " + line);
        }
    }
    if (!import.renamed.empty()) {
        lines.push_back("改名（" + std::to_string(import.renamed.size()) + " 个）：");
        for (const auto& [original, name] : import.renamed) {
            lines.push_back("  " + original + " → " + name);
        }
    }
    if (!import.courseVariants.empty()) {
        lines.push_back("同一班级同一科目有不同教师或合班，另建课程（" +
                        std::to_string(import.courseVariants.size()) + " 门）：");
        for (const auto& [subject, course] : import.courseVariants) {
            lines.push_back("  " + subject + " → " + course);
        }
    }
    return lines;
}

} // namespace tabwright::document
