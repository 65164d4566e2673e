/*
 * Builds the texts a timetable view shows for one class, teacher or venue from the engine's cells,
 * plus the status and message texts about lessons still unplaced. classLines, teacherLines and
 * venueLines walk days and periods and turn each matching cell into a ViewLine with a first text,
 * a second text, a position and a fourth suffix. cellTexts then merges the lines that share a grid
 * position into one text. unplacedOf compares a plan line's weekly counts with the lessons already
 * placed in three bands: early, regular and evening. The status and message functions list every
 * line with a positive remainder; for a venue, venuePlanLines first finds those lines in the
 * condition document.
 */
#include "tabwright/views/view_lines.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"

#include <algorithm>

namespace tabwright::views {

using common::decimalText;
using common::Position;
using engine::classsheetinfm;
using engine::Engine;

namespace {

// Callers treat a null result as no cell at that day and period and skip it.
const classsheetinfm* cellAt(const Engine& engine, int c, int day, int period) {
    return engine.cell(c, {day, period});
}

// A cell counts only when one of its courses is set, so a cell holding just a teacher or venue
// yields no line.
bool shown(const classsheetinfm& cell) {
    return !cell.course.empty() || !cell.secondCourse.empty();
}

// The course text with the student group as the options ask: ":" and the group after a course,
// the group alone when the course is hidden or empty.
std::string withGroup(std::string course, const classsheetinfm& cell,
                      const DisplayOptions& options) {
    // With course "Math" and group "A" this gives "Math:A"; with the course option off it gives
    // "A" alone, and with no group the course is returned unchanged.
    if (!options.course) {
        course.clear();
    }
    if (options.studentGroups && !cell.studentGroup.empty()) {
        course += (course.empty() ? "" : ":") + cell.studentGroup;
    }
    return course;
}

// "a" then ":" and "b" when both are there; either alone otherwise.
std::string joined(const std::string& a, const std::string& b) {
    if (a.empty()) {
        return b;
    }
    return b.empty() ? a : a + ":" + b;
}

// Starts from the cell's own teacher and appends "&" plus each other member of the course's
// plan-line teacher group. For teacher "Li" in a group of Li and Wang the result is "Li&Wang".
// Members indexed outside teachertable are skipped, and when no plan line is found the teacher is
// returned alone.
std::string teacherTextOf(const Engine& engine, int c, const std::string& course,
                          const std::string& teacher) {
    std::string text = teacher;
    const engine::classplaninfm* line = engine.planLineOf(c, engine.planLine(c, course));
    if (!line) {
        return text;
    }
    for (int member : line->teacherGroup) {
        if (member < 0 || member >= static_cast<int>(engine.teachertable.size())) {
            continue;
        }
        const std::string& name = engine.teachertable[static_cast<std::size_t>(member)].name;
        if (name != teacher) {
            text += "&" + name;
        }
    }
    return text;
}

// A cell with two courses reads "Math/Art" before the group is added.
std::string classFirst(const classsheetinfm& cell, const DisplayOptions& options) {
    const std::string course =
        cell.secondCourse.empty() ? cell.course : cell.course + "/" + cell.secondCourse;
    return withGroup(course, cell, options);
}

// Option second gates the venue text and option third gates the teacher text; either or both may
// be empty, and joined drops the ":" for an empty side.
std::string classSecond(const Engine& engine, int c, const classsheetinfm& cell,
                        const DisplayOptions& options) {
    std::string venue;
    if (options.second) {
        venue = cell.secondVenue.empty() ? cell.venue : cell.venue + "/" + cell.secondVenue;
    }
    const std::string teacher = options.third ? cellTeacherText(engine, c, cell) : std::string();
    return joined(venue, teacher);
}

std::string count(double n) { return decimalText(n); }

} // namespace

// The four fields are joined with "|", and a "|" also ends the text.
std::string ViewLine::text() const {
    return first + "|" + second + "|" + common::positionText(position) + "|" + fourth + "|";
}

// The second course's teachers follow after "/", looked up by the second course name, so the two
// halves mirror classFirst's "Math/Art".
std::string cellTeacherText(const Engine& engine, int c, const classsheetinfm& cell) {
    std::string text = teacherTextOf(engine, c, cell.course, cell.teacher);
    if (!cell.secondCourse.empty()) {
        text += "/" + teacherTextOf(engine, c, cell.secondCourse, cell.secondTeacher);
    }
    return text;
}

// Early lessons are counted in periods 1 to earlycount, regular ones from firstMorning to
// lastAfternoon, and evening ones from firstEvening to periodcount, all over days 1 to daycount. A
// half lesson adds 0.5, so weekly 4 with hasHalf and 3 placed leaves 1.5. Each band is clamped at
// zero, so a band placed beyond its plan hides the surplus and does not offset another band.
Unplaced unplacedOf(const Engine& engine, int c, int l) {
    Unplaced result;
    const engine::classplaninfm* line = engine.planLineOf(c, l);
    if (!line) {
        return result;
    }
    const engine::weekstructure& week = engine.week;
    const int days = week.daycount;
    const double early =
        line->earlyWeekly - engine.countLessons(c, line->course, 1, days, 1, week.earlycount);
    const double regular =
        line->weekly + (line->hasHalf ? 0.5 : 0) -
        engine.countLessons(c, line->course, 1, days, week.firstMorning(), week.lastAfternoon());
    const double evening =
        line->eveningWeekly -
        engine.countLessons(c, line->course, 1, days, week.firstEvening(), week.periodcount());
    result.early = std::max(0.0, early);
    result.regular = std::max(0.0, regular);
    result.evening = std::max(0.0, evening);
    return result;
}

std::vector<ViewLine> classLines(const Engine& engine, int c, const DisplayOptions& options) {
    std::vector<ViewLine> lines;
    const engine::weekstructure& week = engine.week;
    // The loop runs one day past daycount, and that extra day is read as a holding row. Its lines
    // get ":" plus the course's total unplaced count, such as "Room1:Li:1.5".
    for (int d = 1; d <= week.daycount + 1; ++d) {
        const bool holding = d == week.daycount + 1;
        for (int p = 1; p <= week.periodcount(); ++p) {
            const classsheetinfm* cell = cellAt(engine, c, d, p);
            if (!cell || !shown(*cell)) {
                continue;
            }
            ViewLine line{
                classFirst(*cell, options), classSecond(engine, c, *cell, options), {d, p}, ""};
            if (holding) {
                // The plan line is looked up by the first course only; a second course in the same
                // holding cell does not add its own count.
                const int l = engine.planLine(c, cell->course);
                line.second += ":" + count(unplacedOf(engine, c, l).total());
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<ViewLine> teacherLines(const Engine& engine, int t, const DisplayOptions& options) {
    std::vector<ViewLine> lines;
    // An index outside teacherloadtable yields no lines, and so does an assignment with an empty
    // course.
    if (t < 0 || t >= static_cast<int>(engine.teacherloadtable.size())) {
        return lines;
    }
    const engine::weekstructure& week = engine.week;
    for (const engine::teacherrenke& a :
         engine.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
        // Only days 1 to daycount are scanned here, so the class's holding row never shows in a
        // teacher's view.
        for (int d = 1; d <= week.daycount; ++d) {
            for (int p = 1; p <= week.periodcount(); ++p) {
                const classsheetinfm* cell = cellAt(engine, a.classIndex, d, p);
                if (!cell || a.course.empty() ||
                    (cell->course != a.course && cell->secondCourse != a.course)) {
                    continue;
                }
                // When both slots hold the assigned course, the first slot wins and its venue is
                // shown.
                const bool first = cell->course == a.course;
                const std::string className = options.second ? a.className : std::string();
                const std::string& venue = first ? cell->venue : cell->secondVenue;
                lines.push_back({withGroup(a.course, *cell, options),
                                 joined(className, options.third ? venue : std::string()),
                                 {d, p},
                                 cell->isSplit() ? "<半>" : ""});
            }
        }
    }
    return lines;
}

std::vector<ViewLine> venueLines(const Engine& engine, const std::string& venue,
                                 const DisplayOptions& options) {
    std::vector<ViewLine> lines;
    if (venue.empty()) {
        return lines;
    }
    const engine::weekstructure& week = engine.week;
    // Every class in the timetable is scanned. A cell whose two venues both match is listed once,
    // and it uses the first course and teacher.
    for (std::size_t k = 0; k < engine.timetable.size(); ++k) {
        const int c = static_cast<int>(k);
        for (int d = 1; d <= week.daycount; ++d) {
            for (int p = 1; p <= week.periodcount(); ++p) {
                const classsheetinfm* cell = cellAt(engine, c, d, p);
                if (!cell || (cell->venue != venue && cell->secondVenue != venue)) {
                    continue;
                }
                const bool first = cell->venue == venue;
                const std::string className =
                    options.second ? engine.timetable[k].className : std::string();
                const std::string& teacher = first ? cell->teacher : cell->secondTeacher;
                lines.push_back(
                    {withGroup(first ? cell->course : cell->secondCourse, *cell, options),
                     joined(className, options.third ? teacher : std::string()),
                     {d, p},
                     ""});
            }
        }
    }
    return lines;
}

// Lines at the same (day, period) are stacked with newlines, and each line adds its first text, a
// newline, then its second text with the fourth suffix. Two lines A/B and C/D give "A\nB\nC\nD".
// The map is ordered by day, then period.
std::map<std::pair<int, int>, std::string> cellTexts(const std::vector<ViewLine>& lines) {
    std::map<std::pair<int, int>, std::string> texts;
    for (const ViewLine& line : lines) {
        std::string& text = texts[{line.position.day, line.position.period}];
        if (!text.empty()) {
            text += "\n";
        }
        text += line.first + "\n" + line.second + line.fourth;
    }
    return texts;
}

// ---- Status texts --------------------------------------------------------------------------

std::string classStatus(const Engine& engine, int c) {
    // The index is checked against classplantable, and classtable is then read with the same
    // index.
    if (c < 0 || c >= static_cast<int>(engine.classplantable.size())) {
        return {};
    }
    std::string early, regular, evening;
    const auto& lines = engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Unplaced u = unplacedOf(engine, c, static_cast<int>(l));
        const std::string& course = lines[l].course;
        if (u.early > 0) {
            early += course + " " + count(u.early) + "节; ";
        }
        if (u.regular > 0) {
            regular += course + " " + count(u.regular) + "节; ";
        }
        if (u.evening > 0) {
            evening += course + " " + count(u.evening) + "节; ";
        }
    }
    // A band title is added only when its list is non-empty. Bands are separated by "\n", so a
    // class with only regular remainders shows a single " 上下午: " part.
    std::string parts;
    for (const auto& [title, list] :
         {std::pair{" 早自习: ", &early}, std::pair{" 上下午: ", &regular},
          std::pair{" 晚自习: ", &evening}}) {
        if (!list->empty()) {
            parts += (parts.empty() ? "" : "\n") + std::string(title) + *list;
        }
    }
    const std::string& name = engine.classtable[static_cast<std::size_t>(c)].name;
    if (parts.empty()) {
        return name + " 课程已排完!(双击课程可以进入相应的教师任课表)";
    }
    return name + " 的未排完课程: " + parts + "(双击课程可以进入相应的教师任课表)";
}

// Builds the same per-band lists as classStatus but with "尚有…节未排," wording. Here bands are
// separated by "\r", and each title is followed by "\r" and an indent.
std::string classUnplacedMessage(const Engine& engine, int c) {
    if (c < 0 || c >= static_cast<int>(engine.classplantable.size())) {
        return {};
    }
    const std::string& name = engine.classtable[static_cast<std::size_t>(c)].name;
    std::string early, regular, evening;
    const auto& lines = engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Unplaced u = unplacedOf(engine, c, static_cast<int>(l));
        const std::string& course = lines[l].course;
        for (const auto& [n, list] : {std::pair{u.early, &early}, std::pair{u.regular, &regular},
                                      std::pair{u.evening, &evening}}) {
            if (n > 0) {
                *list += course + " 尚有" + count(n) + "节未排,";
            }
        }
    }
    std::string message;
    for (const auto& [title, list] :
         {std::pair{name + " 的早自习课程:", &early}, std::pair{name + " 的上下午课程:", &regular},
          std::pair{name + " 晚自习课程:", &evening}}) {
        if (!list->empty()) {
            message += (message.empty() ? "" : "\r") + title + "\r    " + *list;
        }
    }
    return message.empty() ? document::classPhrase(name) + "课程已排完！" : message;
}

// The class name is printed once per assignment, before the first band with a remainder; later
// bands of the same assignment start without it.
std::string teacherStatus(const Engine& engine, int t) {
    if (t < 0 || t >= static_cast<int>(engine.teacherloadtable.size())) {
        return {};
    }
    std::string parts;
    for (const engine::teacherrenke& a :
         engine.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
        // Assignments whose class and line index no longer resolve to a plan line are skipped
        // rather than counted as unplaced.
        if (!engine.planLineOf(a.classIndex, a.lineIndex)) {
            continue;
        }
        const Unplaced u = unplacedOf(engine, a.classIndex, a.lineIndex);
        if (u.early > 0) {
            parts += a.className + "早自习:" + a.course + count(u.early) + "节; ";
        }
        if (u.regular > 0) {
            parts += (u.early > 0 ? "" : a.className) + "上下午:" + a.course + " " +
                     count(u.regular) + "节; ";
        }
        if (u.evening > 0) {
            parts += (u.early > 0 || u.regular > 0 ? "" : a.className) + "晚自习:" + a.course +
                     " " + count(u.evening) + "节; ";
        }
    }
    const std::string& teacher = engine.teachertable[static_cast<std::size_t>(t)].name;
    if (parts.empty()) {
        return teacher + "　教师课程已排完！(双击课程可以进入相应的班级课程表)";
    }
    return teacher + "　教师未排课程:" + parts + "(双击课程可以进入相应的班级课程表)";
}

std::string teacherUnplacedMessage(const Engine& engine, int t) {
    if (t < 0 || t >= static_cast<int>(engine.teacherloadtable.size())) {
        return {};
    }
    std::string parts;
    for (const engine::teacherrenke& a :
         engine.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
        if (!engine.planLineOf(a.classIndex, a.lineIndex)) {
            continue;
        }
        const Unplaced u = unplacedOf(engine, a.classIndex, a.lineIndex);
        // Each assignment's text is built apart so that only assignments with some remainder add a
        // "\r"-ended entry.
        std::string text;
        if (u.early > 0) {
            text += a.className + " 早自习课程:‘" + a.course + "’尚有" + count(u.early) + "节未排,";
        }
        if (u.regular > 0) {
            text += (u.early > 0 ? "" : a.className) + " 上、下午课程:‘" + a.course + "’尚有" +
                    count(u.regular) + "节未排,";
        }
        if (u.evening > 0) {
            text += (u.early > 0 || u.regular > 0 ? "" : a.className) + " 晚自习课程:‘" + a.course +
                    "’尚有" + count(u.evening) + "节未排,";
        }
        if (!text.empty()) {
            parts += text + "\r";
        }
    }
    const std::string& teacher = engine.teachertable[static_cast<std::size_t>(t)].name;
    if (parts.empty()) {
        return "‘" + teacher + "’教师课程已排完！";
    }
    return "‘" + teacher + "’教师任课的班级中:\r" + parts;
}

namespace {

// The venue's planned lines found in the engine: (class, line index, class name).
struct PlannedLine {
    // The class and course pointers refer into the planned vector passed to plannedIn, so they are
    // valid only while that vector lives.
    int c;
    int l;
    const std::string* className;
    const std::string* course;
};

std::vector<PlannedLine>
plannedIn(const Engine& engine, const std::vector<std::pair<std::string, std::string>>& planned) {
    std::vector<PlannedLine> found;
    for (const auto& [className, course] : planned) {
        // Pairs whose class name or course no longer resolves in the engine are dropped silently.
        const int c = engine.classIndex(className);
        const int l = c >= 0 ? engine.planLine(c, course) : -1;
        if (l >= 0) {
            found.push_back({c, l, &className, &course});
        }
    }
    return found;
}

} // namespace

std::string venueStatus(const Engine& engine, const std::string& venue,
                        const std::vector<std::pair<std::string, std::string>>& plannedLines) {
    std::string parts;
    for (const PlannedLine& p : plannedIn(engine, plannedLines)) {
        const Unplaced u = unplacedOf(engine, p.c, p.l);
        const std::string& name = *p.className;
        const std::string& course = *p.course;
        std::string text;
        // The first band with a remainder opens with the class phrase. Later bands of the same
        // line open with "班" instead, so the class is named once per line.
        if (u.early > 0) {
            text +=
                document::classPhrase(name) + "早自习: " + course + " " + count(u.early) + "节; ";
        }
        if (u.regular > 0) {
            text += u.early > 0 ? "班上下午:" + course + "  " + count(u.regular) + "节; "
                                : document::classPhrase(name) + "上下午:" + course + " " +
                                      count(u.regular) + "节; ";
        }
        if (u.evening > 0) {
            text += u.early > 0 || u.regular > 0
                        ? "班晚自习:" + course + " " + count(u.evening) + "节; "
                        : document::classPhrase(name) + "晚自习: " + course + " " +
                              count(u.evening) + "节; ";
        }
        // Lines with nothing unplaced add no entry. When every line is done, or none was found in
        // the engine, the "已排完" text is returned.
        if (!text.empty()) {
            parts += text + "\n";
        }
    }
    if (parts.empty()) {
        return "计划在‘" + venue + "’上课的课程已排完！";
    }
    return "计划在‘" + venue + "’上课的班级未排课程:\n" + parts;
}

std::string
venueUnplacedMessage(const Engine& engine, const std::string& venue,
                     const std::vector<std::pair<std::string, std::string>>& plannedLines) {
    std::string parts;
    for (const PlannedLine& p : plannedIn(engine, plannedLines)) {
        const Unplaced u = unplacedOf(engine, p.c, p.l);
        const std::string& name = *p.className;
        const std::string& course = *p.course;
        std::string text;
        // Mirrors venueStatus with the message wording: the class name is printed only on the
        // first band with a remainder, and entries end with "\r".
        if (u.early > 0) {
            text += name + " 早自习课程:‘" + course + "’尚有" + count(u.early) + "节未排,";
        }
        if (u.regular > 0) {
            text += u.early > 0
                        ? "上下午课程:" + course + " 尚有" + count(u.regular) + "节未排,"
                        : name + " 上下午课程:‘" + course + "’尚有" + count(u.regular) + "节未排,";
        }
        if (u.evening > 0) {
            text += u.early > 0 || u.regular > 0
                        ? "晚自习课程:" + course + " 尚有" + count(u.evening) + "节未排,"
                        : name + " 晚自习课程:‘" + course + "’尚有" + count(u.evening) + "节未排,";
        }
        if (!text.empty()) {
            parts += text + "\r";
        }
    }
    if (parts.empty()) {
        return "在‘" + venue + "’教学场地上课的课程已排完！";
    }
    return "在‘" + venue + "’上课的班级中:\r" + parts;
}

std::vector<std::pair<std::string, std::string>>
venuePlanLines(const document::ConditionDocument& d, const std::string& venue) {
    std::vector<std::pair<std::string, std::string>> planned;
    // Class names come from field 1 of each line in the class-name section. Each of those classes'
    // plan lines is matched when field 4 equals the venue, and its course is taken from field 1.
    // Every matching line adds a pair, so the same class and course can appear more than once.
    for (const std::string& classLine :
         d.sectionLines(document::singletonSection(document::section::className))) {
        const std::string className = common::field(classLine, '|', 1);
        for (const std::string& line :
             d.sectionLines(document::entitySection(document::prefix::classPlan, className))) {
            if (common::field(line, '|', 4) == venue) {
                planned.emplace_back(className, common::field(line, '|', 1));
            }
        }
    }
    return planned;
}

} // namespace tabwright::views
