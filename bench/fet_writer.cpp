/*
 * Turns a loaded school into the peer timetabler's XML file, keeping the hard conditions the
 * format can hold and tallying by kind what it cannot. writePeerFile runs a one-shot Writer that
 * gathers one Lesson per plan line with periods (once per merged lesson) and splits each into
 * blocks and singles, some with fixed starts. It plans real and virtual rooms for venues of
 * limited capacity, then writes the activities while buffering their own time and space
 * constraints, which are appended after the general ones. Position lists stay sorted by day then
 * period so binary searches and intersections over them hold. placedPeriods reuses the same lesson
 * grouping to count what a scheduled timetable already holds.
 */
#include "bench/fet_writer.h"

#include "tabwright/document/fet/fet_unsupported.h"

#include "common/position.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace tabwright::bench {

using namespace tabwright::engine;
using common::Position;
using document::Week;

namespace {

// Escapes the four characters that would break element text or a double-quoted attribute; every
// other byte, including those of multi-byte UTF-8 names, is copied unchanged.
std::string xml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One tab-indented element on its own line; only the text is escaped, so tags must be plain
// literals.
std::string element(std::string_view tag, std::string_view text) {
    return "\t<" + std::string(tag) + ">" + xml(text) + "</" + std::string(tag) + ">\n";
}

// Numbers go through the same path as text, so for example element("Duration", 2) gives
// "\t<Duration>2</Duration>\n".
std::string element(std::string_view tag, int value) { return element(tag, std::to_string(value)); }

// Every activity and constraint ends with these two elements; kInactive is used only for
// activities that have no start anywhere.
const char* const kClosing = "\t<Active>true</Active>\n\t<Comments></Comments>\n";
const char* const kInactive = "\t<Active>false</Active>\n\t<Comments></Comments>\n";

// Counts per kind, in the order first met: the importer's own tally.
using Tally = tabwright::document::fet::Unsupported;

// Day by day, period by period.
bool before(const Position& a, const Position& b) {
    // Lexicographic order by day, then period; every sorted position list, binary search and set
    // intersection in this file relies on it.
    return std::pair(a.day, a.period) < std::pair(b.day, b.period);
}

// The regular positions of the items of position lines whose value is the given one.
std::vector<Position> positionsOf(const std::vector<std::string>& lines, std::string_view value,
                                  const Week& week) {
    std::vector<Position> out;
    // Items whose position does not parse, lies outside the week's days or falls on a non-regular
    // period are dropped without notice.
    for (const document::PositionItem& item : document::parsePositionItems(lines)) {
        const std::optional<Position> p = common::parsePosition(item.position);
        if (item.value == value && p && p->day >= 1 && p->day <= week.daycount &&
            week.isRegular(p->period)) {
            out.push_back(*p);
        }
    }
    // Sorting and removing repeats is what lets callers binary_search and intersect the result.
    std::sort(out.begin(), out.end(), before);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<Position> forbidden(const std::vector<std::string>& lines, const Week& week) {
    // The "forbidden" value marks positions closed to the entity whose limit lines are given.
    return positionsOf(lines, document::values::forbidden, week);
}

// The peer's hours of a day: the regular periods, with a break hour between the morning and the
// afternoon when the day has both.
class Hours {
public:
    // Keeps a reference to the week, so an Hours must not outlive it. The noon hour exists only
    // when both halves of the day have periods.
    explicit Hours(const Week& week)
        : m_week(week), m_noon(week.morningcount > 0 && week.afternooncount > 0) {}

    bool hasNoon() const { return m_noon; }
    // With four morning and three afternoon periods the peer has eight hours: H1 to H4, Noon, H5
    // to H7.
    int count() const { return m_week.morningcount + m_week.afternooncount + (m_noon ? 1 : 0); }
    int noonHour() const { return m_week.morningcount; }
    std::string name(int hour) const {
        if (m_noon && hour == noonHour()) {
            return "Noon";
        }
        // Hours after the noon hour are renamed one lower so the names keep counting the real
        // periods: with four morning periods, hour 5 is named H5, not H6.
        return "H" + std::to_string(hour + 1 - (m_noon && hour > noonHour() ? 1 : 0));
    }
    int hourOf(int period) const {
        // Shifts the week's period numbers to hour indexes from zero and skips over the noon hour
        // for afternoon periods; if periods 3 to 6 are the morning and 7 is the first afternoon
        // period, period 7 gives 7 − 3 + 1 = 5, which is named H5.
        return period - m_week.firstMorning() + (m_noon && m_week.isAfternoon(period) ? 1 : 0);
    }
    // Day and hour elements of a position, at the indent given.
    std::string slot(Position p, std::string_view dayTag, std::string_view hourTag,
                     std::string_view indent = "\t\t") const {
        const std::string day(dayTag);
        const std::string hour(hourTag);
        return std::string(indent) + "<" + day + ">D" + std::to_string(p.day) + "</" + day + ">\n" +
               std::string(indent) + "<" + hour + ">" + name(hourOf(p.period)) + "</" + hour +
               ">\n";
    }
    // Every regular position of the week.
    std::vector<Position> all() const {
        std::vector<Position> out;
        for (int d = 1; d <= m_week.daycount; ++d) {
            // Walks from the first morning to the last afternoon period, so the list comes out
            // already sorted by day then period.
            for (int q = m_week.firstMorning(); q <= m_week.lastAfternoon(); ++q) {
                out.push_back({d, q});
            }
        }
        return out;
    }

private:
    const Week& m_week;
    bool m_noon;
};

// One plan line, once for a merged lesson: its classes (the line's own first), teachers, whole
// periods and blocks.
struct Lesson {
    // Points into the engine's plan table; lessons are valid only while that engine lives
    // unchanged.
    const classplaninfm* line = nullptr;
    std::vector<int> classes;
    std::vector<int> teachers;
    int weekly = 0;
    // A block length of 1 with zero blocks means the lesson is all single periods.
    int blockLength = 1;
    int blocks = 0;
};

void noteLine(const classplaninfm& line, Tally& notCarried) {
    // Records, per line, the features the file leaves out; the kinds are tallied even when the
    // line has no weekly periods.
    if (line.hasHalf) {
        notCarried.add("half periods (.5), left out");
    }
    if (line.linkLimit == DoubleLimit::Blocks && line.linkType != DoubleType::Consecutive) {
        notCarried.add("doubles apart in the day (连课分散, 分在上下午), as single periods");
    }
    if (line.linkLimit == DoubleLimit::Unlimited && line.linkLength > 1) {
        notCarried.add("doubles without a count (无限制), as single periods");
    }
    if (!line.allMorning && line.morningCount > 0 && line.morningCount < line.weekly) {
        notCarried.add("morning counts of lines");
    }
    if (line.spacingDays > 0) {
        notCarried.add("spacing days of lines");
    }
    if (line.earlyWeekly > 0 || line.eveningWeekly > 0) {
        notCarried.add("lines with early or evening self-study (only regular periods go)");
    }
    if (!line.syncCourse.empty()) {
        notCarried.add("sync courses");
    }
    if (!line.dayQuota.empty()) {
        notCarried.add("class hour allocations");
    }
    if (!line.studentGroup.empty()) {
        notCarried.add("student groups");
    }
}

std::vector<Lesson> lessonsOf(const Engine& e, Tally& notCarried) {
    // Class by class, line by line; each kept line becomes one Lesson, and the lines of merged
    // partners it names are marked so they are not written a second time.
    std::vector<Lesson> lessons;
    std::set<std::pair<int, int>> done; // (class, line) written with a merged lesson
    for (std::size_t c = 0; c < e.classplantable.size(); ++c) {
        const auto& lines = e.classplantable[c].lines;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const classplaninfm& line = lines[l];
            const int ci = static_cast<int>(c);
            // Lines without a course, and partner lines already written with an earlier merged
            // lesson, produce nothing.
            if (line.courseIndex < 0 || done.contains({ci, static_cast<int>(l)})) {
                continue;
            }
            noteLine(line, notCarried);
            // Noting comes first so a line without weekly periods still reports its features.
            if (line.weekly <= 0) {
                continue;
            }
            Lesson lesson;
            lesson.line = &line;
            lesson.classes = {ci};
            lesson.weekly = line.weekly;
            for (const std::string& name : line.mergedClasses) {
                const int k = e.classIndex(name);
                // A merged partner counts only if that class exists and has a plan line for the
                // same course; otherwise the partner is left out of the lesson.
                const int lk = k >= 0 ? e.planLine(k, line.course) : -1;
                if (lk < 0) {
                    notCarried.add("merged classes without the course");
                    continue;
                }
                if (std::find(lesson.classes.begin(), lesson.classes.end(), k) ==
                    lesson.classes.end()) {
                    lesson.classes.push_back(k);
                    // Marking the partner's line makes the outer loop skip it when it gets there,
                    // so the merged lesson comes only from the first class that names its
                    // partners.
                    done.insert({k, lk});
                }
            }
            // Negative indexes and repeats are dropped, so the line's own teacher and its group
            // members each appear once.
            const auto addTeacher = [&](int t) {
                if (t >= 0 && std::find(lesson.teachers.begin(), lesson.teachers.end(), t) ==
                                  lesson.teachers.end()) {
                    lesson.teachers.push_back(t);
                }
            };
            addTeacher(line.teacherIndex);
            for (int member : line.teacherGroup) {
                addTeacher(member);
            }
            if (line.linkLimit == DoubleLimit::Blocks && line.linkType == DoubleType::Consecutive &&
                line.linkLength > 1) {
                // Only consecutive doubles with a count become blocks. With 5 weekly periods,
                // length 2 and a count of 3, min(3, 5 / 2) gives 2 blocks, leaving 5 − 4 = 1
                // single.
                lesson.blockLength = line.linkLength;
                lesson.blocks = std::min(line.linkCount, line.weekly / line.linkLength);
            }
            lessons.push_back(std::move(lesson));
        }
    }
    return lessons;
}

void noteTeachersAndCourses(const Engine& e, Tally& notCarried) {
    // Tallies teacher and course rules the file cannot express; these depend on no lesson, so they
    // run once before the lessons are built.
    for (const teacherinfm& t : e.teachertable) {
        // Any value other than -1 is taken as a set morning maximum.
        if (t.maxPerMorning != -1) {
            notCarried.add("teacher morning maxima");
        }
        if (t.crossGrade == SameDayRule::Never || t.differentSubject == SameDayRule::Never) {
            notCarried.add("teacher same-day rules (不能同天)");
        }
        if (t.noonAdjacency == NoonRule::Never) {
            notCarried.add("teacher noon adjacency (不能连排)");
        }
        if (t.ampmSplit == HalfDayRule::NeverBoth) {
            notCarried.add("teacher mornings or afternoons only (不能同时出现)");
        }
        if (!t.exclusiveTeachers.empty()) {
            notCarried.add("exclusive teachers");
        }
    }
    for (const courseinfm& course : e.coursetable) {
        if (!course.exclusiveCourses.empty()) {
            notCarried.add("exclusive courses");
        }
    }
}

// A subactivity: its periods and, for a fixed lesson, its start.
struct Piece {
    int duration = 1;
    std::optional<Position> start;
};

// The subactivities of a lesson. Fixed periods in a row take whole blocks where they can and
// single periods otherwise; when single periods run out, a free block gives way to singles.
std::vector<Piece> piecesOf(const Lesson& lesson, const std::vector<Position>& fixed,
                            const Week& week, Tally& notCarried) {
    // The durations of the pieces always add up to the lesson's weekly periods: a fixed block uses
    // one block, a fixed single uses one single, and breaking a block turns its periods into
    // singles.
    const int length = lesson.blockLength;
    int blocks = lesson.blocks;
    int singles = lesson.weekly - blocks * length;
    std::vector<Piece> pieces;
    // Groups the sorted fixed positions into runs of adjacent periods on the same day and in the
    // same half of the day, since a block cannot cross the noon break.
    std::vector<std::vector<Position>> runs;
    for (const Position& p : fixed) {
        if (!runs.empty()) {
            const Position& last = runs.back().back();
            if (last.day == p.day && last.period + 1 == p.period &&
                week.isMorning(last.period) == week.isMorning(p.period)) {
                runs.back().push_back(p);
                continue;
            }
        }
        runs.push_back({p});
    }
    for (const std::vector<Position>& run : runs) {
        for (std::size_t k = 0; k < run.size();) {
            // A block is taken at the run's current position only while blocks remain and the rest
            // of the run is at least one block long.
            if (length > 1 && blocks > 0 && run.size() - k >= static_cast<std::size_t>(length)) {
                pieces.push_back({length, run[k]});
                --blocks;
                k += static_cast<std::size_t>(length);
                continue;
            }
            // Example: two blocks of 2 and no singles, with a lone fixed period; one block is
            // broken into two singles, one goes to the fixed period, and one block and one single
            // stay free.
            if (singles == 0 && blocks > 0) {
                --blocks;
                singles += length;
            }
            if (singles > 0) {
                pieces.push_back({1, run[k]});
                --singles;
            } else {
                notCarried.add("fixed lessons beyond their line's periods");
            }
            ++k;
        }
    }
    // Whatever blocks and singles the fixed runs did not use are appended without a start.
    pieces.insert(pieces.end(), static_cast<std::size_t>(blocks), Piece{length, std::nullopt});
    pieces.insert(pieces.end(), static_cast<std::size_t>(singles), Piece{1, std::nullopt});
    // Longest pieces come first, and the stable sort keeps fixed pieces ahead of free ones of the
    // same length. Example: weekly 5, blocks of 2, a fixed run of three periods gives a fixed
    // block, a free block and a fixed single, in that order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.duration > b.duration; });
    return pieces;
}

// The rooms of a venue of limited capacity.
struct VenueRooms {
    std::vector<std::string> real;
    bool single = false;                    // one room: no two lessons ever share the venue
    std::map<int, std::string> virtualRoom; // classes of a merged lesson → its virtual room
};

// Writes one file for one engine and document; it collects counters, buffers and reservations as
// it goes, so each instance runs only once.
class Writer {
public:
    Writer(const Engine& e, const document::ConditionDocument& document)
        : m_e(e), m_document(document), m_week(e.week), m_hours(e.week) {}

    // The order of steps matters: lessons and closures must exist before rooms are planned, and
    // rooms before activities, which use them and fill the constraint buffers read by
    // timeConstraints and spaceConstraints.
    PeerFile run() {
        noteTeachersAndCourses(m_e, m_notCarried);
        m_lessons = lessonsOf(m_e, m_notCarried);
        // One entry per class in class-table order, so a class index from a Lesson selects its
        // closures directly.
        for (const classinfm& c : m_e.classtable) {
            m_classClosed.push_back(forbidden(m_document.sectionLines(document::entitySection(
                                                  document::prefix::classLimit, c.name)),
                                              m_week));
        }
        for (const teacherinfm& t : m_e.teachertable) {
            m_teacherClosed.push_back(forbidden(t.limits, m_week));
        }
        planRooms();
        std::string activities = writeActivities();
        PeerFile file;
        file.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fet version=\"6.8.5\">\n\n"
                   "<Institution_Name>tabwright</Institution_Name>\n<Comments></Comments>\n\n";
        // Activities are written before this string is assembled so that their ids, counts and
        // buffered constraints are complete; the other parts add nothing to the tally.
        file.xml += lists() + "<Activities_List>\n" + activities + "</Activities_List>\n\n" +
                    "<Buildings_List>\n</Buildings_List>\n" + rooms() + timeConstraints() +
                    spaceConstraints() + "</fet>\n";
        file.activities = m_activities;
        file.periods = m_periods;
        // Taken last, so the tally also holds what room planning and activity writing added.
        file.notCarried = m_notCarried.lines();
        return file;
    }

private:
    std::string lists() const {
        // Days are named D1 onwards and hours by Hours::name; slot() uses the same names, so
        // constraints always name listed days and hours.
        std::string out = "<Days_List>\n" + element("Number_of_Days", m_week.daycount);
        for (int d = 1; d <= m_week.daycount; ++d) {
            out += "<Day><Name>D" + std::to_string(d) + "</Name></Day>\n";
        }
        out += "</Days_List>\n\n<Hours_List>\n" + element("Number_of_Hours", m_hours.count());
        for (int h = 0; h < m_hours.count(); ++h) {
            out += "<Hour><Name>" + m_hours.name(h) + "</Name></Hour>\n";
        }
        out += "</Hours_List>\n\n<Subjects_List>\n";
        for (const courseinfm& course : m_e.coursetable) {
            out +=
                "<Subject><Name>" + xml(course.name) + "</Name><Comments></Comments></Subject>\n";
        }
        out +=
            "</Subjects_List>\n\n<Activity_Tags_List>\n</Activity_Tags_List>\n\n<Teachers_List>\n";
        for (const teacherinfm& teacher : m_e.teachertable) {
            out += "<Teacher><Name>" + xml(teacher.name) +
                   "</Name><Target_Number_of_Hours>0</Target_Number_of_Hours>"
                   "<Qualified_Subjects></Qualified_Subjects><Comments></Comments></Teacher>\n";
        }
        out += "</Teachers_List>\n\n<Students_List>\n";
        // Each class becomes a whole year with no groups, so a lesson names its classes directly
        // as students.
        for (const classinfm& c : m_e.classtable) {
            out += "<Year><Name>" + xml(c.name) +
                   "</Name><Number_of_Students>0</Number_of_Students><Comments></Comments>"
                   "</Year>\n";
        }
        return out + "</Students_List>\n\n";
    }

    // A room name no other room has: venue names may look like made ones.
    std::string roomName(std::string name) {
        // Apostrophes are appended until the name is new; if a venue named "Lab#1" exists, the
        // first room made for a venue "Lab" becomes "Lab#1'".
        while (!m_roomNames.insert(name).second) {
            name += "'";
        }
        return name;
    }

    void planRooms() {
        // All venue names are reserved first so that no made room name can equal a venue name,
        // including the venues whose own name is used as their single room.
        for (const groundinfm& venue : m_e.groundtable) {
            m_roomNames.insert(venue.name);
        }
        for (std::size_t v = 0; v < m_e.groundtable.size(); ++v) {
            const groundinfm& venue = m_e.groundtable[v];
            // A capacity below one means the venue is unlimited, so it gets no rooms and any
            // closures of it are applied to lessons as time limits.
            if (venue.capacity < 1) {
                continue; // no limit: no room
            }
            // The distinct class counts of the lessons held in this venue.
            std::set<int> sizes;
            for (const Lesson& lesson : m_lessons) {
                if (lesson.line->venueIndex == static_cast<int>(v)) {
                    sizes.insert(static_cast<int>(lesson.classes.size()));
                }
            }
            const int k = venue.capacity;
            for (int m : sizes) {
                // Passes 1 for each distinct class count above the capacity and 0 for the others.
                m_notCarried.add("merged lessons of more classes than their venue holds",
                                 m > k ? 1 : 0);
            }
            VenueRooms& rooms = m_rooms[static_cast<int>(v)];
            // One room when no two lessons could ever share the venue: capacity 3 with class
            // counts {2, 3} gives 2 × 2 > 3, so a single room named as the venue.
            rooms.single = k == 1 || sizes.empty() || 2 * *sizes.begin() > k;
            if (rooms.single) {
                rooms.real = {venue.name};
                continue;
            }
            // Otherwise the capacity becomes that many real rooms, so capacity 4 for venue "Lab"
            // gives Lab#1 to Lab#4.
            for (int i = 1; i <= k; ++i) {
                rooms.real.push_back(roomName(venue.name + "#" + std::to_string(i)));
            }
            // Lessons of more than one class get a virtual room per class count, such as "Lab*2",
            // so such a lesson takes several real rooms at once.
            for (int m : sizes) {
                if (m > 1) {
                    rooms.virtualRoom[m] = roomName(venue.name + "*" + std::to_string(m));
                }
            }
        }
    }

    std::string rooms() const {
        std::string out = "<Rooms_List>\n";
        // Real rooms get a capacity far above any class size, so only the room count limits
        // sharing.
        const auto room = [](const std::string& name, bool isVirtual) {
            return "<Room>\n" + element("Name", name) +
                   "\t<Building></Building>\n\t<Capacity>30000</Capacity>\n\t<Virtual>" +
                   (isVirtual ? "true" : "false") + "</Virtual>\n";
        };
        for (const auto& [v, rooms] : m_rooms) {
            for (const std::string& name : rooms.real) {
                out += room(name, false) + "\t<Comments></Comments>\n</Room>\n";
            }
            const int k = static_cast<int>(rooms.real.size());
            for (const auto& [m, name] : rooms.virtualRoom) {
                // A virtual room for m classes asks for min(m, k) sets, each offering all k real
                // rooms; with k = 4 and m = 2 it takes two of the four rooms.
                const int sets = std::min(m, k);
                out += room(name, true) + element("Number_of_Sets_of_Real_Rooms", sets);
                for (int s = 0; s < sets; ++s) {
                    out += "\t<Set_of_Real_Rooms>\n\t" + element("Number_of_Real_Rooms", k);
                    for (const std::string& real : rooms.real) {
                        out += "\t" + element("Real_Room", real);
                    }
                    out += "\t</Set_of_Real_Rooms>\n";
                }
                out += "\t<Comments></Comments>\n</Room>\n";
            }
        }
        return out + "</Rooms_List>\n\n";
    }

    // The positions a lesson's activities may take when its venue (without rooms) or its
    // morning count limits them; nothing when every position is open.
    std::optional<std::vector<Position>> allowedPositions(const Lesson& lesson) const {
        const classplaninfm& line = *lesson.line;
        std::vector<Position> closed;
        // Closures of a venue with rooms are written as room not-available times instead, so here
        // they count only for venues without rooms.
        if (line.venueIndex >= 0 && !m_rooms.contains(line.venueIndex)) {
            closed = forbidden(m_e.groundtable[static_cast<std::size_t>(line.venueIndex)].limits,
                               m_week);
        }
        // A line is morning-only when every weekly period is a morning one; otherwise a morning
        // count of zero makes it afternoon-only.
        const bool morningOnly = line.allMorning || line.morningCount == line.weekly;
        const bool afternoonOnly = !morningOnly && line.morningCount == 0;
        if (closed.empty() && !morningOnly && !afternoonOnly) {
            return std::nullopt;
        }
        std::vector<Position> open;
        // Built from all(), so the result is sorted and can be binary-searched.
        for (const Position& p : m_hours.all()) {
            const bool partOpen = morningOnly     ? m_week.isMorning(p.period)
                                  : afternoonOnly ? m_week.isAfternoon(p.period)
                                                  : true;
            if (partOpen && !std::binary_search(closed.begin(), closed.end(), p, before)) {
                open.push_back(p);
            }
        }
        return open;
    }

    std::string writeActivities() {
        std::string out;
        for (const Lesson& lesson : m_lessons) {
            const classplaninfm& line = *lesson.line;
            // A merged lesson is fixed where every class of it has the course fixed.
            std::vector<Position> fixed;
            // Each class's fixed positions are those of its fixed section whose value is this
            // line's course.
            for (int c : lesson.classes) {
                const std::string& name = m_e.classtable[static_cast<std::size_t>(c)].name;
                const auto own = positionsOf(m_document.sectionLines(document::entitySection(
                                                 document::prefix::classFixed, name)),
                                             line.course, m_week);
                if (c == lesson.classes.front()) {
                    fixed = own;
                    continue;
                }
                std::vector<Position> both;
                std::set_intersection(fixed.begin(), fixed.end(), own.begin(), own.end(),
                                      std::back_inserter(both), before);
                // Positions fixed in only some of the classes are counted and dropped: class A
                // fixed at D1P1 and D2P3, class B at D1P1, leaves D1P1 and adds 2 + 1 − 2 = 1.
                m_notCarried.add("fixed lessons of only some classes of a merged lesson",
                                 static_cast<int>(fixed.size() + own.size() - 2 * both.size()));
                fixed = std::move(both);
            }
            std::vector<Piece> pieces = piecesOf(lesson, fixed, m_week, m_notCarried);
            // The group id is the id the first piece is about to get: with 10 activities written
            // and three pieces, the group is 11 and the ids are 11, 12 and 13. A lesson of one
            // piece has group 0.
            const int group = pieces.size() > 1 ? m_activities + 1 : 0;
            const std::optional<std::vector<Position>> allowed = allowedPositions(lesson);
            // Computed once per lesson and shared by every piece of it, fixed or free.
            const std::vector<Position> open = openPositions(lesson);
            for (Piece& piece : pieces) {
                // A fixed start that fails is dropped, and the piece is then written as a free
                // activity.
                if (piece.start && !fixedStands(lesson, piece, open)) {
                    piece.start.reset();
                    m_notCarried.add("fixed lessons at closed or already fixed periods, left free");
                }
                // The peer refuses a whole file with an activity that has no start at all; such
                // a lesson, which cannot be placed here either, stays in the file inactive.
                const bool placeable = piece.start || hasStart(open, piece.duration);
                if (!placeable) {
                    m_notCarried.add("lessons without an open start, inactive");
                }
                // Ids count from 1 in writing order; inactive pieces still take an id and count
                // towards the file's periods.
                const int id = ++m_activities;
                m_periods += piece.duration;
                out += "<Activity>\n";
                for (int t : lesson.teachers) {
                    out += element("Teacher", m_e.teachertable[static_cast<std::size_t>(t)].name);
                }
                out += element("Subject", line.course);
                for (int c : lesson.classes) {
                    out += element("Students", m_e.classtable[static_cast<std::size_t>(c)].name);
                }
                // The total duration is the lesson's weekly periods, which always equals the sum
                // of its pieces' durations.
                out += element("Duration", piece.duration) +
                       element("Total_Duration", lesson.weekly) + element("Id", id) +
                       element("Activity_Group_Id", group) + (placeable ? kClosing : kInactive) +
                       "</Activity>\n";
                // A kept fixed start becomes a locked starting time for that activity alone.
                if (piece.start) {
                    m_time += "<ConstraintActivityPreferredStartingTime>\n" +
                              element("Weight_Percentage", 100) + element("Activity_Id", id) +
                              m_hours.slot(*piece.start, "Preferred_Day", "Preferred_Hour", "\t") +
                              "\t<Permanently_Locked>true</Permanently_Locked>\n" + kClosing +
                              "</ConstraintActivityPreferredStartingTime>\n";
                }
                // Venue closures without rooms and the morning count go out as preferred slots on
                // each activity of the lesson.
                if (allowed) {
                    m_time += "<ConstraintActivityPreferredTimeSlots>\n" +
                              element("Weight_Percentage", 100) + element("Activity_Id", id) +
                              preferredSlots(*allowed) + kClosing +
                              "</ConstraintActivityPreferredTimeSlots>\n";
                }
                // Free pieces always get their room constraint; only fixed ones are checked, and
                // the check reserves the venue for them.
                if (!piece.start || fixedFits(lesson, piece)) {
                    m_space += roomConstraint(lesson, id);
                } else {
                    m_notCarried.add("fixed lessons beyond their venue's capacity, without a room");
                }
            }
        }
        return out;
    }

    // Whether a fixed subactivity may keep its start in the peer's file: every period of it open
    // to the lesson, and no class or teacher of it fixed there already. Such a lesson stands
    // here whatever the limits say, while the peer would refuse the whole file.
    bool fixedStands(const Lesson& lesson, const Piece& piece, const std::vector<Position>& open) {
        // Class indexes are kept as they are and teacher t is stored as −1 − t, so teachers 0 and
        // 3 become −1 and −4 and never clash with a class index.
        std::vector<std::tuple<int, int, int>> taken;
        for (int q = 0; q < piece.duration; ++q) {
            const Position p{piece.start->day, piece.start->period + q};
            // Every period the piece covers must be open; one past the day's end is never in the
            // list, so a block running off the day fails.
            if (!std::binary_search(open.begin(), open.end(), p, before)) {
                return false;
            }
            for (int c : lesson.classes) {
                taken.emplace_back(c, p.day, p.period);
            }
            for (int t : lesson.teachers) {
                taken.emplace_back(-1 - t, p.day, p.period);
            }
        }
        // Checked in full before anything is recorded, so a refused piece reserves nothing for the
        // pieces after it.
        for (const auto& slot : taken) {
            if (m_fixedTaken.contains(slot)) {
                return false;
            }
        }
        m_fixedTaken.insert(taken.begin(), taken.end());
        return true;
    }

    // The positions open to a lesson: none of its classes, teachers, course or venue has "不排"
    // there, and its venue and morning count allow it.
    std::vector<Position> openPositions(const Lesson& lesson) const {
        // Unlike allowedPositions, this also applies the closures of classes, teachers, the course
        // and any venue, including venues with rooms.
        const classplaninfm& line = *lesson.line;
        std::vector<const std::vector<Position>*> closed;
        for (int c : lesson.classes) {
            closed.push_back(&m_classClosed[static_cast<std::size_t>(c)]);
        }
        for (int t : lesson.teachers) {
            closed.push_back(&m_teacherClosed[static_cast<std::size_t>(t)]);
        }
        // The course and venue closures are locals whose addresses go into the list, so the list
        // is used only within this call.
        const std::vector<Position> course =
            forbidden(m_e.coursetable[static_cast<std::size_t>(line.courseIndex)].limits, m_week);
        closed.push_back(&course);
        const std::vector<Position> venue =
            line.venueIndex >= 0
                ? forbidden(m_e.groundtable[static_cast<std::size_t>(line.venueIndex)].limits,
                            m_week)
                : std::vector<Position>{};
        closed.push_back(&venue);
        const std::optional<std::vector<Position>> allowed = allowedPositions(lesson);
        std::vector<Position> open;
        // Candidates are the allowed positions when the lesson has any, otherwise every regular
        // position; both are sorted, so the result is too.
        for (const Position& p : allowed ? *allowed : m_hours.all()) {
            if (std::none_of(closed.begin(), closed.end(), [&p](const std::vector<Position>* c) {
                    return std::binary_search(c->begin(), c->end(), p, before);
                })) {
                open.push_back(p);
            }
        }
        return open;
    }

    // Whether some run of open positions in one part of a day takes the duration.
    bool hasStart(const std::vector<Position>& open, int duration) const {
        // An empty list gives false; for duration 1 any open position suffices.
        for (const Position& first : open) {
            bool fits = true;
            for (int q = 1; q < duration && fits; ++q) {
                const Position p{first.day, first.period + q};
                // A block may not cross from morning to afternoon: with duration 2, open D1P4 and
                // D1P5 where P4 ends the morning give no start.
                fits = m_week.isMorning(p.period) == m_week.isMorning(first.period) &&
                       m_week.isRegular(p.period) &&
                       std::binary_search(open.begin(), open.end(), p, before);
            }
            if (fits) {
                return true;
            }
        }
        return false;
    }

    // Whether the venue still holds a fixed lesson beside the fixed ones before it. A fixed lesson
    // stands whatever its venue holds, while the peer could never place a locked activity in a
    // full room; such a lesson goes without its room.
    bool fixedFits(const Lesson& lesson, const Piece& piece) {
        // Venues without rooms never limit a fixed lesson here.
        const auto found = m_rooms.find(lesson.line->venueIndex);
        if (found == m_rooms.end()) {
            return true;
        }
        const int m = static_cast<int>(lesson.classes.size());
        const int k = static_cast<int>(found->second.real.size());
        std::vector<int*> held;
        for (int q = 0; q < piece.duration; ++q) {
            const Position p{piece.start->day, piece.start->period + q};
            // A missing (venue, day, period) key starts at zero; std::map elements keep their
            // addresses as other keys are added, so the collected pointers stay valid.
            int& used = m_fixedHeld[{lesson.line->venueIndex, p.day, p.period}];
            // With four real rooms and two classes already fixed at a period, a fixed lesson of
            // three classes gives 2 + 3 > 4 and goes without a room.
            if (found->second.single ? used > 0 : used + m > k) {
                return false;
            }
            held.push_back(&used);
        }
        // The reservation is made only after every period has passed, so a refused piece reserves
        // nothing.
        for (int* used : held) {
            *used += m;
        }
        return true;
    }

    std::string roomConstraint(const Lesson& lesson, int id) const {
        // Lessons in venues without rooms get no room constraint at all.
        const auto found = m_rooms.find(lesson.line->venueIndex);
        if (found == m_rooms.end()) {
            return {};
        }
        const VenueRooms& rooms = found->second;
        const int m = static_cast<int>(lesson.classes.size());
        // A one-class lesson in a venue of several rooms may take any of them.
        if (!rooms.single && m == 1) {
            std::string out =
                "<ConstraintActivityPreferredRooms>\n" + element("Weight_Percentage", 100) +
                element("Activity_Id", id) +
                element("Number_of_Preferred_Rooms", static_cast<int>(rooms.real.size()));
            for (const std::string& room : rooms.real) {
                out += element("Preferred_Room", room);
            }
            return out + kClosing + "</ConstraintActivityPreferredRooms>\n";
        }
        // The virtual room for this class count always exists here, since planRooms made one for
        // every count above one among this venue's lessons.
        const std::string& room = rooms.single ? rooms.real.front() : rooms.virtualRoom.at(m);
        return "<ConstraintActivityPreferredRoom>\n" + element("Weight_Percentage", 100) +
               element("Activity_Id", id) + element("Room", room) +
               "\t<Permanently_Locked>false</Permanently_Locked>\n" + kClosing +
               "</ConstraintActivityPreferredRoom>\n";
    }

    // Slots are written at the default double indent, inside their Preferred_Time_Slot element.
    std::string preferredSlots(const std::vector<Position>& positions) const {
        std::string out =
            element("Number_of_Preferred_Time_Slots", static_cast<int>(positions.size()));
        for (const Position& p : positions) {
            out += "\t<Preferred_Time_Slot>\n" +
                   m_hours.slot(p, "Preferred_Day", "Preferred_Hour") +
                   "\t</Preferred_Time_Slot>\n";
        }
        return out;
    }

    // One constraint per entity, listing all of its closed positions at weight 100.
    std::string notAvailable(std::string_view tag, std::string_view whoTag, const std::string& who,
                             const std::vector<Position>& positions) const {
        std::string out =
            "<" + std::string(tag) + ">\n" + element("Weight_Percentage", 100) +
            element(whoTag, who) +
            element("Number_of_Not_Available_Times", static_cast<int>(positions.size()));
        for (const Position& p : positions) {
            out += "\t<Not_Available_Time>\n" + m_hours.slot(p, "Day", "Hour") +
                   "\t</Not_Available_Time>\n";
        }
        return out + kClosing + "</" + std::string(tag) + ">\n";
    }

    std::string timeConstraints() const {
        // Buffered per-activity constraints come after the general ones in the list.
        std::string out = "<Time_Constraints_List>\n<ConstraintBasicCompulsoryTime>\n" +
                          element("Weight_Percentage", 100) + kClosing +
                          "</ConstraintBasicCompulsoryTime>\n";
        // The noon hour is closed on every day, so no activity is placed in the break hour Hours
        // inserts.
        if (m_hours.hasNoon()) {
            out += "<ConstraintBreakTimes>\n" + element("Weight_Percentage", 100) +
                   element("Number_of_Break_Times", m_week.daycount);
            for (int d = 1; d <= m_week.daycount; ++d) {
                out += "\t<Break_Time>\n\t\t<Day>D" + std::to_string(d) + "</Day>\n\t\t<Hour>" +
                       m_hours.name(m_hours.noonHour()) + "</Hour>\n\t</Break_Time>\n";
            }
            out += std::string(kClosing) + "</ConstraintBreakTimes>\n";
        }
        for (std::size_t c = 0; c < m_e.classtable.size(); ++c) {
            if (!m_classClosed[c].empty()) {
                out += notAvailable("ConstraintStudentsSetNotAvailableTimes", "Students",
                                    m_e.classtable[c].name, m_classClosed[c]);
            }
        }
        const int regular = m_week.morningcount + m_week.afternooncount;
        for (const teacherinfm& t : m_e.teachertable) {
            // The same closures as m_teacherClosed, recomputed from the teacher's limits.
            const std::vector<Position> closed = forbidden(t.limits, m_week);
            if (!closed.empty()) {
                out +=
                    notAvailable("ConstraintTeacherNotAvailableTimes", "Teacher", t.name, closed);
            }
            // A day count equal to or above the week's days restricts nothing and is left out;
            // with five days, a value of 5 is skipped.
            if (t.concentrateDays >= 1 && t.concentrateDays < m_week.daycount) {
                out += "<ConstraintTeacherMaxDaysPerWeek>\n" + element("Weight_Percentage", 100) +
                       element("Teacher_Name", t.name) +
                       element("Max_Days_Per_Week", t.concentrateDays) + kClosing +
                       "</ConstraintTeacherMaxDaysPerWeek>\n";
            }
            // A daily maximum of at least the number of regular periods restricts nothing;
            // negative values mean none is set.
            if (t.maxPerDay >= 0 && t.maxPerDay < regular) {
                out += "<ConstraintTeacherMaxHoursDaily>\n" + element("Weight_Percentage", 100) +
                       element("Teacher_Name", t.name) +
                       element("Maximum_Hours_Daily", t.maxPerDay) + kClosing +
                       "</ConstraintTeacherMaxHoursDaily>\n";
            }
        }
        // Course closures become the complement: all activities of the subject may start only at
        // the positions left open.
        for (const courseinfm& course : m_e.coursetable) {
            const std::vector<Position> closed = forbidden(course.limits, m_week);
            if (closed.empty()) {
                continue;
            }
            std::vector<Position> open;
            for (const Position& p : m_hours.all()) {
                if (!std::binary_search(closed.begin(), closed.end(), p, before)) {
                    open.push_back(p);
                }
            }
            out += "<ConstraintActivitiesPreferredTimeSlots>\n" +
                   element("Weight_Percentage", 100) +
                   "\t<Teacher_Name></Teacher_Name>\n\t<Students_Name></Students_Name>\n" +
                   element("Subject_Name", course.name) +
                   "\t<Activity_Tag_Name></Activity_Tag_Name>\n\t<Duration></Duration>\n" +
                   preferredSlots(open) + kClosing + "</ConstraintActivitiesPreferredTimeSlots>\n";
        }
        return out + m_time + "</Time_Constraints_List>\n\n";
    }

    std::string spaceConstraints() const {
        // Venue closures become room not-available times only for venues with rooms, one
        // constraint for each real room.
        std::string out = "<Space_Constraints_List>\n<ConstraintBasicCompulsorySpace>\n" +
                          element("Weight_Percentage", 100) + kClosing +
                          "</ConstraintBasicCompulsorySpace>\n";
        for (const auto& [v, rooms] : m_rooms) {
            const std::vector<Position> closed =
                forbidden(m_e.groundtable[static_cast<std::size_t>(v)].limits, m_week);
            if (closed.empty()) {
                continue;
            }
            for (const std::string& room : rooms.real) {
                out += notAvailable("ConstraintRoomNotAvailableTimes", "Room", room, closed);
            }
        }
        // The buffered room constraints of single activities follow the general ones.
        return out + m_space + "</Space_Constraints_List>\n\n";
    }

    const Engine& m_e;
    const document::ConditionDocument& m_document;
    const Week& m_week;
    Hours m_hours;
    // Collects every kind the file cannot carry, with counts; read by run() only at the end.
    Tally m_notCarried;
    // Built once in run(); every later step walks it in the same order.
    std::vector<Lesson> m_lessons;
    std::map<int, VenueRooms> m_rooms; // by venue index, venues of limited capacity only
    // Venue names and all made room names, so roomName never gives out a name twice.
    std::set<std::string> m_roomNames;
    std::map<std::tuple<int, int, int>, int> m_fixedHeld; // (venue, day, period) → classes
    // (class index, or -1 - teacher index; day; period) of the fixed subactivities so far
    std::set<std::tuple<int, int, int>> m_fixedTaken;
    std::vector<std::vector<Position>> m_classClosed;   // "不排" by class
    std::vector<std::vector<Position>> m_teacherClosed; // by teacher
    std::string m_time;  // constraints of single activities, written after the others
    std::string m_space; // likewise
    // Both the last id given and the number of activities written.
    int m_activities = 0;
    // Sum of all pieces' durations, inactive ones included.
    int m_periods = 0;
};

} // namespace

// A fresh Writer for each call, since a Writer collects state while it runs.
PeerFile writePeerFile(const Engine& engine, const document::ConditionDocument& document) {
    return Writer(engine, document).run();
}

// Counts, lesson by lesson, the periods a scheduled timetable holds; the tally of features the
// file leaves out is not needed here and is thrown away.
PeerCount placedPeriods(const Engine& engine) {
    Tally ignored;
    PeerCount count;
    const Week& week = engine.week;
    for (const Lesson& lesson : lessonsOf(engine, ignored)) {
        int placed = 0;
        for (int d = 1; d <= week.daycount; ++d) {
            for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
                // A period counts only when every class of the lesson has an occupied cell there
                // whose first course is the line's course; a missing cell means not placed.
                placed += std::all_of(lesson.classes.begin(), lesson.classes.end(),
                                      [&](int c) {
                                          const classsheetinfm* cell = engine.weekCell(c, {d, q});
                                          return cell && cell->occupied() &&
                                                 cell->course == lesson.line->course;
                                      })
                              ? 1
                              : 0;
            }
        }
        // Capped at the weekly periods: a lesson of 4 with 5 matching cells counts 4, so placed
        // never exceeds periods.
        count.placed += std::min(placed, lesson.weekly);
        count.periods += lesson.weekly;
    }
    return count;
}

} // namespace tabwright::bench
