#pragma once

// The print commands of the menu "打印课表": each builds the report buffer (kind, titles, one
// block per class, teacher or venue, the text of every cell) from the live timetable, and the
// adjustment record against the timetable as it was when the file was opened.

#include "tabwright/engine/engine.h"
#include "tabwright/reports/print_settings.h"
#include "tabwright/reports/report_buffer.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports {

enum class PrintCommand {
    VerticalSchool,             // "打印竖式全校总课表"
    VerticalClasses,            // "打印竖式若干班级课程表"
    VerticalTeachers,           // "打印竖式若干教师任课表"
    Venues,                     // "打印若干场地使用情况表"
    VerticalTeachersByCourse,   // "按科目打印竖式教师任课表"
    VerticalStudents,           // "打印竖式学生课程表"
    HorizontalSchool,           // "打印横式全校总课程表"
    HorizontalClasses,          // "打印横式若干班级课程表"
    HorizontalTeachers,         // "打印横式若干教师任课表"
    HorizontalVenues,           // "打印横式若干场地使用详情"
    HorizontalTeachersByCourse, // "按科目打印横式教师任课表"
    HorizontalStudents,         // "打印横式学生课程表"
    Adjustments,                // "打印本次调课记录"
};

struct PrintCommandInfo {
    PrintCommand command;
    std::string menuText; // as in the menu
    std::string cliName;  // tabwright-cli report --command NAME
};
// Every command in menu order.
const std::vector<PrintCommandInfo>& printCommands();
std::optional<PrintCommand> printCommandNamed(const std::string& menuTextOrCliName);

// What a command prints: the chosen classes, teachers or venues (names) or the course of the
// by-course commands; the whole-school commands and the record take none.
struct PrintSelection {
    std::vector<std::string> names;
    std::string course;
};

struct BuiltReport {
    std::optional<ReportBuffer> buffer; // nothing: nothing to print (and message says why)
    std::string message; // for the record: "以前没有原始课程表！" and the like
};

// The report of a command from an initialised engine. today: "yyyy-mm-dd" for the record title.
// Names the engine does not know are left out. The student commands build nothing (they reopen
// the editor on the last report).
BuiltReport buildReport(const engine::Engine& engine, PrintCommand command,
                        const PrintSelection& selection, const PrintSettings& settings,
                        const std::string& today);

// The adjustment record: a line of 14 "|"-terminated fields per cell that differs from
// timetablesnapshot, class by class, day by day, period by period.
std::vector<std::string> adjustmentRecord(const engine::Engine& engine);

// The menu command: engine initialisation (its failure shown, by every command), the chooser
// when the command has one (nothing chosen: nothing happens), then the buffer into
// session.reportBuffer() and the record's message, if any. True when the report editor should
// open (the student commands always open it on the buffer as it is).
bool runPrintCommand(shell::Session& session, PrintCommand command, const PrintSettings& settings,
                     const std::string& today);

} // namespace tabwright::reports
