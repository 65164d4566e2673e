/*
 * Turns a print command into a report buffer drawn from the scheduling engine. Commands that print
 * chosen objects ask for them through a chooser. A builder then walks the engine's week cells for
 * each chosen class, teacher, venue or course and appends one titled block of positioned text
 * lines per object. runPrintCommand is the path the shell takes: it initialises the engine, asks
 * for the selection, calls buildReport and stores the buffer in the session. The adjustment record
 * compares the live timetable with its snapshot cell by cell, and printCommands maps each command
 * to its menu text and command-line name.
 */
#include "tabwright/reports/print_commands.h"

#include "common/position.h"
#include "common/user_dialogs.h"
#include "tabwright/conditions/entity_tables.h"
#include "tabwright/shell/session.h"
#include "tabwright/views/view_lines.h"

#include <algorithm>
#include <iterator>

namespace tabwright::reports {

using engine::classsheetinfm;
using engine::Engine;

namespace {

constexpr std::string_view kSchoolTitle = "全校总课程表";
constexpr std::string_view kClassesTitle = "多班课程表";
constexpr std::string_view kTeachersTitle = "多位教师任课表";
constexpr std::string_view kVenuesTitle = "多个教学场地使用情况";
constexpr std::string_view kNoSnapshot = "以前没有原始课程表！";
constexpr std::string_view kNoAdjustment = "您打开课表后，并没有对课程进行调整！";

// "a", a line break and "b"; either alone when the other is empty.
std::string stacked(const std::string& a, const std::string& b) {
    // Example: stacked("Math", "T1:R1") is "Math\nT1:R1", and stacked("", "T1") is "T1".
    if (a.empty() || b.empty()) {
        return a + b;
    }
    return a + "\n" + b;
}

// "a", ":" and "b"; either alone when the other is empty.
std::string joined(const std::string& a, const std::string& b) {
    // joined("T1", "R1") is "T1:R1" and joined("", "R1") is "R1", so a hidden teacher leaves no
    // stray colon.
    if (a.empty() || b.empty()) {
        return a + b;
    }
    return a + ":" + b;
}

// The printed text of one class cell, each part present only when its item is switched on; a split
// cell shows both halves as "course/secondCourse" and "venue/secondVenue". With all items on,
// course Math, teacher text T1 and venue R1 give "Math\nT1:R1"; with every item off the text is
// empty, and classData drops the cell.
std::string classCellText(const Engine& e, int c, const classsheetinfm& cell,
                          const ClassCellItems& items) {
    std::string course;
    std::string teacher;
    std::string venue;
    if (items.course) {
        course = cell.secondCourse.empty() ? cell.course : cell.course + "/" + cell.secondCourse;
    }
    if (items.teacher) {
        teacher = views::cellTeacherText(e, c, cell);
    }
    if (items.venue) {
        venue = cell.secondVenue.empty() ? cell.venue : cell.venue + "/" + cell.secondVenue;
    }
    return stacked(course, joined(teacher, venue));
}

// Every cell of the class's week with a text, day by day, period by period.
std::vector<std::string> classData(const Engine& e, int c, const ClassCellItems& items) {
    std::vector<std::string> data;
    // Days and periods are 1-based and run to the engine week's counts; positions with no cell, or
    // whose text is empty, give no line.
    for (int d = 1; d <= e.week.daycount; ++d) {
        for (int p = 1; p <= e.week.periodcount(); ++p) {
            const classsheetinfm* cell = e.weekCell(c, {d, p});
            if (!cell) {
                continue;
            }
            const std::string text = classCellText(e, c, *cell, items);
            if (!text.empty()) {
                data.push_back(reportDataLine(text, d, p));
            }
        }
    }
    return data;
}

// The teacher's cells as the teacher view walks them (assignment by assignment, the half of a
// split cell whose course is the assigned one), with "(0.5节)" after a half lesson's course when
// halfMark.
std::vector<std::string> teacherData(const Engine& e, int t, const TeacherCellItems& items,
                                     bool halfMark) {
    std::vector<std::string> data;
    const views::DisplayOptions options{items.course, items.className, items.venue, false};
    for (const views::ViewLine& line : views::teacherLines(e, t, options)) {
        std::string course = line.first;
        // A non-empty fourth field is what marks a half lesson here; a line with no course gets no
        // mark.
        if (halfMark && !course.empty() && !line.fourth.empty()) {
            course += "(0.5节)";
        }
        const std::string text = stacked(course, line.second);
        if (!text.empty()) {
            data.push_back(reportDataLine(text, line.position.day, line.position.period));
        }
    }
    return data;
}

// Every class's cells using the venue (as first or second venue), class by class.
std::vector<std::string> venueData(const Engine& e, const std::string& venue,
                                   const VenueCellItems& items) {
    std::vector<std::string> data;
    // An empty name would match every cell with an empty first or second venue, so it yields no
    // lines.
    if (venue.empty()) {
        return data;
    }
    // k indexes e.timetable and also serves as the class index for weekCell and cellTeacherText.
    for (std::size_t k = 0; k < e.timetable.size(); ++k) {
        const int c = static_cast<int>(k);
        for (int d = 1; d <= e.week.daycount; ++d) {
            for (int p = 1; p <= e.week.periodcount(); ++p) {
                const classsheetinfm* cell = e.weekCell(c, {d, p});
                if (!cell || (cell->venue != venue && cell->secondVenue != venue)) {
                    continue;
                }
                // When both halves use the venue, the first half is the one printed.
                const bool first = cell->venue == venue;
                // The lesson using the venue alone, so its teacher text is that lesson's.
                classsheetinfm lesson;
                lesson.course = first ? cell->course : cell->secondCourse;
                lesson.teacher = first ? cell->teacher : cell->secondTeacher;
                const std::string course = items.course ? lesson.course : std::string();
                const std::string className =
                    items.className ? e.timetable[k].className : std::string();
                const std::string teacher =
                    items.teacher ? views::cellTeacherText(e, c, lesson) : std::string();
                // Example with all items on: Math in class C1 taught by T1 gives "Math\nC1:T1".
                const std::string text = stacked(course, joined(className, teacher));
                if (!text.empty()) {
                    data.push_back(reportDataLine(text, d, p));
                }
            }
        }
    }
    return data;
}

// A name counts only when its index has a row in teacherloadtable; any other name gives -1, and
// the reports skip it.
int teacherOf(const Engine& e, const std::string& name) {
    const int t = e.teacherIndex(name);
    return t >= 0 && t < static_cast<int>(e.teacherloadtable.size()) ? t : -1;
}

// The teachers with an assignment of the course, in engine order.
std::vector<int> teachersOfCourse(const Engine& e, const std::string& course) {
    std::vector<int> teachers;
    if (course.empty()) {
        return teachers;
    }
    // The loop stops at the shorter of the load table and the teacher table, so courseReport can
    // read the name of every index returned.
    for (std::size_t t = 0; t < e.teacherloadtable.size() && t < e.teachertable.size(); ++t) {
        const auto& assignments = e.teacherloadtable[t].assignments;
        if (std::any_of(assignments.begin(), assignments.end(),
                        [&](const engine::teacherrenke& a) { return a.course == course; })) {
            teachers.push_back(static_cast<int>(t));
        }
    }
    return teachers;
}

bool isStudentCommand(PrintCommand command) {
    return command == PrintCommand::VerticalStudents || command == PrintCommand::HorizontalStudents;
}

bool isCourseCommand(PrintCommand command) {
    return command == PrintCommand::VerticalTeachersByCourse ||
           command == PrintCommand::HorizontalTeachersByCourse;
}

// A report of a title line (kinds 2 and 4) and one block per object.
ReportBuffer titled(ReportKind kind, std::string_view title) {
    // Only horizontal and vertical reports get the title as their first line; stacked reports
    // start straight with the blocks.
    ReportBuffer buffer = ReportBuffer::ofKind(kind);
    if (kind == ReportKind::Horizontal || kind == ReportKind::Vertical) {
        buffer.lines.emplace_back(title);
    }
    return buffer;
}

// One block per class of classtable, in table order and named by the class, using the whole-school
// items; no selection is read.
BuiltReport schoolReport(const Engine& e, ReportKind kind, const ClassCellItems& items) {
    ReportBuffer buffer = titled(kind, kSchoolTitle);
    for (std::size_t c = 0; c < e.classtable.size(); ++c) {
        buffer.appendBlock(e.classtable[c].name, classData(e, static_cast<int>(c), items));
    }
    return {std::move(buffer), {}};
}

BuiltReport classesReport(const Engine& e, bool vertical, const PrintSelection& selection,
                          const PrintSettings& settings) {
    // Vertical prints a stacked report with per-class titles; horizontal prints a titled report
    // whose blocks carry just the class name.
    ReportBuffer buffer =
        vertical ? titled(ReportKind::Stacked, "") : titled(ReportKind::Horizontal, kClassesTitle);
    for (const std::string& name : selection.names) {
        const int c = e.classIndex(name);
        // Names not found among the classes are passed over silently, so a selection of only such
        // names gives a report with no blocks.
        if (c < 0) {
            continue;
        }
        std::string title = name;
        if (vertical) {
            // Example: class C1 with no class title setting gets "C1 课程表"; otherwise titleFor
            // forms the title from the setting.
            title = settings.classTitle.empty() ? name + " 课程表"
                                                : titleFor(settings.classTitle, name);
        }
        buffer.appendBlock(title, classData(e, c, settings.classes));
    }
    return {std::move(buffer), {}};
}

BuiltReport teachersReport(const Engine& e, bool vertical, const PrintSelection& selection,
                           const PrintSettings& settings) {
    ReportBuffer buffer =
        vertical ? titled(ReportKind::Stacked, "") : titled(ReportKind::Horizontal, kTeachersTitle);
    for (const std::string& name : selection.names) {
        const int t = teacherOf(e, name);
        if (t < 0) {
            continue;
        }
        std::string title = name;
        if (vertical) {
            title = settings.teacherTitle.empty() ? name + " 课程表"
                                                  : titleFor(settings.teacherTitle, name);
        }
        // Half lessons are marked only in the vertical form.
        buffer.appendBlock(title, teacherData(e, t, settings.teachers, vertical));
    }
    return {std::move(buffer), {}};
}

BuiltReport venuesReport(const Engine& e, bool vertical, const PrintSelection& selection,
                         const PrintSettings& settings) {
    ReportBuffer buffer =
        vertical ? titled(ReportKind::Stacked, "") : titled(ReportKind::Horizontal, kVenuesTitle);
    for (const std::string& name : selection.names) {
        // The venue is looked up only to skip unknown names; venueData matches cells by the name
        // itself.
        if (e.venueIndex(name) < 0) {
            continue;
        }
        buffer.appendBlock(vertical ? name + " 使用情况表" : name,
                           venueData(e, name, settings.venues));
    }
    return {std::move(buffer), {}};
}

BuiltReport courseReport(const Engine& e, bool vertical, const PrintSelection& selection,
                         const PrintSettings& settings) {
    const std::vector<int> teachers = teachersOfCourse(e, selection.course);
    // A course that nobody teaches gives neither a buffer nor a message, and runPrintCommand then
    // returns false without saying anything.
    if (teachers.empty()) {
        return {};
    }
    ReportBuffer buffer =
        vertical ? titled(ReportKind::Stacked, "") : titled(ReportKind::Horizontal, kTeachersTitle);
    for (int t : teachers) {
        const std::string& name = e.teachertable[static_cast<std::size_t>(t)].name;
        buffer.appendBlock(vertical ? name + " 任课表" : name,
                           teacherData(e, t, settings.teachers, true));
    }
    return {std::move(buffer), {}};
}

// Needs a snapshot and at least one changed cell; each failure returns no buffer and the message
// to show instead. Otherwise the buffer is a header with today's text followed by the
// adjustmentRecord lines.
BuiltReport adjustmentReport(const Engine& e, const std::string& today) {
    if (e.timetablesnapshot.empty()) {
        return {std::nullopt, std::string(kNoSnapshot)};
    }
    std::vector<std::string> record = adjustmentRecord(e);
    if (record.empty()) {
        return {std::nullopt, std::string(kNoAdjustment)};
    }
    ReportBuffer buffer = ReportBuffer::ofKind(ReportKind::Adjustments);
    buffer.lines.push_back("调课记录 (时间:" + today + ")");
    buffer.lines.insert(buffer.lines.end(), std::make_move_iterator(record.begin()),
                        std::make_move_iterator(record.end()));
    return {std::move(buffer), {}};
}

// The cell of a grid at a day and period, or an empty one where the grid has none.
const classsheetinfm& gridCell(const engine::classschedule& schedule, int day, int period) {
    // Out-of-range days and periods read as this default cell, so grids of different sizes compare
    // as if their missing cells were empty.
    static const classsheetinfm none;
    if (day < 1 || static_cast<std::size_t>(day) > schedule.cells.size()) {
        return none;
    }
    const auto& row = schedule.cells[static_cast<std::size_t>(day - 1)];
    if (period < 1 || static_cast<std::size_t>(period) > row.size()) {
        return none;
    }
    return row[static_cast<std::size_t>(period - 1)];
}

// The list to choose from, with a title for each command; whole-school, student and adjustment
// commands need no chooser and get nothing.
std::optional<common::ChoiceRequest> chooserOf(PrintCommand command, shell::Session& session) {
    const Engine& e = session.engine();
    common::ChoiceRequest request;
    request.multiple = true;
    switch (command) {
    case PrintCommand::VerticalClasses:
    case PrintCommand::HorizontalClasses:
        request.title = command == PrintCommand::VerticalClasses ? "请选择要打印课表的班级"
                                                                 : "请选择要打印总课表的班级";
        for (const auto& c : e.classtable) {
            request.items.push_back(c.name);
        }
        return request;
    case PrintCommand::VerticalTeachers:
    case PrintCommand::HorizontalTeachers:
        request.title = "请选择要打印哪些教师的任课表";
        for (const auto& t : e.teachertable) {
            request.items.push_back(t.name);
        }
        // Teacher choosers also offer the document's teaching groups.
        request.teachers = true;
        request.teachingGroups = conditions::teachingGroupChoices(session.document());
        return request;
    case PrintCommand::Venues:
    case PrintCommand::HorizontalVenues:
        request.title = "请选择要打印哪些教学场地的使用情况表";
        for (const auto& v : e.groundtable) {
            request.items.push_back(v.name);
        }
        return request;
    case PrintCommand::VerticalTeachersByCourse:
    case PrintCommand::HorizontalTeachersByCourse:
        request.title = "请选择要打印哪门课程的教师任课表";
        // A course report covers one course, so only one item may be chosen.
        request.multiple = false;
        for (const auto& c : e.coursetable) {
            request.items.push_back(c.name);
        }
        return request;
    case PrintCommand::VerticalSchool:
    case PrintCommand::HorizontalSchool:
    case PrintCommand::VerticalStudents:
    case PrintCommand::HorizontalStudents:
    case PrintCommand::Adjustments:
        break;
    }
    return std::nullopt;
}

} // namespace

// Kept in menu order; printCommandNamed returns the first entry whose menu text or command-line
// name equals the name given.
const std::vector<PrintCommandInfo>& printCommands() {
    static const std::vector<PrintCommandInfo> commands = {
        {PrintCommand::VerticalSchool, "打印竖式全校总课表", "vertical-school"},
        {PrintCommand::VerticalClasses, "打印竖式若干班级课程表", "vertical-classes"},
        {PrintCommand::VerticalTeachers, "打印竖式若干教师任课表", "vertical-teachers"},
        {PrintCommand::Venues, "打印若干场地使用情况表", "venues"},
        {PrintCommand::VerticalTeachersByCourse, "按科目打印竖式教师任课表",
         "vertical-teachers-by-course"},
        {PrintCommand::VerticalStudents, "打印竖式学生课程表", "vertical-students"},
        {PrintCommand::HorizontalSchool, "打印横式全校总课程表", "horizontal-school"},
        {PrintCommand::HorizontalClasses, "打印横式若干班级课程表", "horizontal-classes"},
        {PrintCommand::HorizontalTeachers, "打印横式若干教师任课表", "horizontal-teachers"},
        {PrintCommand::HorizontalVenues, "打印横式若干场地使用详情", "horizontal-venues"},
        {PrintCommand::HorizontalTeachersByCourse, "按科目打印横式教师任课表",
         "horizontal-teachers-by-course"},
        {PrintCommand::HorizontalStudents, "打印横式学生课程表", "horizontal-students"},
        {PrintCommand::Adjustments, "打印本次调课记录", "adjustments"},
    };
    return commands;
}

std::optional<PrintCommand> printCommandNamed(const std::string& menuTextOrCliName) {
    for (const PrintCommandInfo& info : printCommands()) {
        if (info.menuText == menuTextOrCliName || info.cliName == menuTextOrCliName) {
            return info.command;
        }
    }
    return std::nullopt;
}

// Dispatches each command to its builder; student commands build nothing here and get an empty
// result.
BuiltReport buildReport(const Engine& engine, PrintCommand command, const PrintSelection& selection,
                        const PrintSettings& settings, const std::string& today) {
    switch (command) {
    case PrintCommand::VerticalSchool:
        return schoolReport(engine, ReportKind::Vertical, settings.wholeSchool);
    case PrintCommand::HorizontalSchool:
        return schoolReport(engine, ReportKind::Horizontal, settings.wholeSchool);
    case PrintCommand::VerticalClasses:
    case PrintCommand::HorizontalClasses:
        return classesReport(engine, command == PrintCommand::VerticalClasses, selection, settings);
    case PrintCommand::VerticalTeachers:
    case PrintCommand::HorizontalTeachers:
        return teachersReport(engine, command == PrintCommand::VerticalTeachers, selection,
                              settings);
    case PrintCommand::Venues:
    case PrintCommand::HorizontalVenues:
        return venuesReport(engine, command == PrintCommand::Venues, selection, settings);
    case PrintCommand::VerticalTeachersByCourse:
    case PrintCommand::HorizontalTeachersByCourse:
        return courseReport(engine, command == PrintCommand::VerticalTeachersByCourse, selection,
                            settings);
    case PrintCommand::Adjustments:
        return adjustmentReport(engine, today);
    case PrintCommand::VerticalStudents:
    case PrintCommand::HorizontalStudents:
        break;
    }
    return {};
}

// For each class of the live timetable that has a snapshot entry with the same class name (the
// first such), lists every position whose six fields differ. Each line is the class, the position
// text and the six old then six new fields, every field followed by "|". A Math lesson of T1 in R1
// that left position P of class C1 gives "C1|P|Math|T1|R1||||||||||".
std::vector<std::string> adjustmentRecord(const Engine& engine) {
    std::vector<std::string> record;
    const int days = engine.week.daycount;
    const int periods = engine.week.periodcount();
    for (const engine::classschedule& live : engine.timetable) {
        const auto old = std::find_if(
            engine.timetablesnapshot.begin(), engine.timetablesnapshot.end(),
            [&](const engine::classschedule& s) { return s.className == live.className; });
        // A class with no snapshot entry gets no record lines.
        if (old == engine.timetablesnapshot.end()) {
            continue;
        }
        for (int d = 1; d <= days; ++d) {
            for (int p = 1; p <= periods; ++p) {
                const classsheetinfm& was = gridCell(*old, d, p);
                const classsheetinfm& now = gridCell(live, d, p);
                const std::string fields[] = {was.course,       was.teacher,       was.venue,
                                              was.secondCourse, was.secondTeacher, was.secondVenue,
                                              now.course,       now.teacher,       now.venue,
                                              now.secondCourse, now.secondTeacher, now.secondVenue};
                // The first six fields are the old cell and the last six the new one, so this
                // compares before with after.
                if (std::equal(fields, fields + 6, fields + 6)) {
                    continue;
                }
                std::string line = live.className + "|" + common::positionText(d, p) + "|";
                for (const std::string& field : fields) {
                    line += field + "|";
                }
                record.push_back(std::move(line));
            }
        }
    }
    return record;
}

bool runPrintCommand(shell::Session& session, PrintCommand command, const PrintSettings& settings,
                     const std::string& today) {
    // Student commands stop here with success and build nothing.
    if (isStudentCommand(command)) {
        return true; // the editor reopens on the last report
    }
    // The engine is initialised before each command so that the chooser and the builders read its
    // current tables; a failure shows its message, if it has one, and prints nothing.
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        if (!init.message.empty()) {
            session.dialogs().message(common::MessageKind::Error, init.message);
        }
        return false;
    }
    PrintSelection selection;
    if (const std::optional<common::ChoiceRequest> request = chooserOf(command, session)) {
        std::vector<std::string> chosen = session.dialogs().choose(*request);
        // An empty choice, whether cancelled or with nothing picked, ends the command with false.
        if (chosen.empty()) {
            return false;
        }
        if (isCourseCommand(command)) {
            // Course commands allow only one choice, so the first item is the course.
            selection.course = chosen.front();
        } else {
            selection.names = std::move(chosen);
        }
    }
    BuiltReport report = buildReport(session.engine(), command, selection, settings, today);
    // Any message is shown before the buffer is checked, so a refusal such as kNoSnapshot is still
    // said when nothing is printed.
    if (!report.message.empty()) {
        session.dialogs().message(common::MessageKind::Information, report.message);
    }
    if (!report.buffer) {
        return false;
    }
    // The built buffer replaces the session's report buffer.
    session.reportBuffer() = std::move(*report.buffer);
    return true;
}

} // namespace tabwright::reports
