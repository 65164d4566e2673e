// tabwright-cli template and import-timetable: the import template of a school and a filled-in
// template read back into its timetable, as the window "从excel表格中导入课程表" does.
#include "tabwright/cli/command_support.h"

#include "common/progress.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/reports/timetable_import.h"

#include <filesystem>
#include <ostream>

namespace tabwright::cli {

namespace {

// The extension is compared case-sensitively against exactly two spellings, so "book.xlsx" and
// "BOOK.XLSX" pass while "book.Xlsx" and a name with no extension are refused.
bool isXlsx(const std::filesystem::path& path) {
    return path.extension() == ".xlsx" || path.extension() == ".XLSX";
}

} // namespace

// Needs exactly one positional school file plus -o. Argument faults return kUsage, a school that
// cannot be opened returns the code openSchool set, and a failed write returns kFailed. The
// template is built from the opened engine and written as a workbook.
int templateCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string usage = "\n" + commandUsage("template");
    if (a.positional.size() != 1 || !a.option("-o")) {
        return fail(err, "template 需要一个课表文件和 -o 输出文件" + usage, kUsage);
    }
    const std::filesystem::path output = *a.option("-o");
    if (!isXlsx(output)) {
        return fail(err, "-o 的文件名要以 .xlsx 结尾：" + output.string(), kUsage);
    }
    // openSchool stores its exit code here when it returns no school, and that code is returned as
    // it stands.
    int code = kOk;
    const std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, "排课条件不完整，不能生成导入模板。");
    if (!school) {
        return code;
    }
    const common::FileResult written =
        spreadsheet::writeXlsx(reports::buildImportTemplate(school->engine), output);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    // The lesson count in the summary is days times periods per day; for example, 5 days of 8
    // periods reports 40.
    const engine::weekstructure& week = school->engine.week;
    out << "已生成导入模板 " << output.string() << "：" << school->engine.classtable.size()
        << " 个班级，" << week.daycount * week.periodcount() << " 节（" << week.daycount
        << " 天，每天 " << week.periodcount()
        << " 节）。在模板中填上课程名称，不能插入或删除行、列。\n";
    return kOk;
}

// Two positionals are needed: the school file, then the filled-in template. Unlike template, the
// school is opened without a message, and an engine whose initialisation failed is refused here
// with kFailed after its own message, if any, is printed.
int importTimetableCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string usage = "\n" + commandUsage("import-timetable");
    if (a.positional.size() != 2 || !a.option("-o")) {
        return fail(err, "import-timetable 需要一个课表文件、一个导入模板和 -o 输出文件" + usage,
                    kUsage);
    }
    int code = kOk;
    std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    if (!school->init.ok) {
        if (!school->init.message.empty()) {
            err << oneLine(school->init.message) << "\n";
        }
        return fail(err, std::string(reports::kImportNeedsConditions), kFailed);
    }
    const std::string& sheetFile = a.positional[1];
    // A workbook that cannot be read, or has no sheets, counts as a usage fault (kUsage); only the
    // first sheet is handed to the import.
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(sheetFile);
    if (!read.workbook) {
        return fail(err, read.error, kUsage);
    }
    if (read.workbook->sheets().empty()) {
        return fail(err, sheetFile + "：工作簿中没有工作表，不是课程表导入模板。", kUsage);
    }
    reports::TimetableImportOptions options;
    // Each flag flips a default: force only with --force, blanks skipped unless --import-blanks,
    // the timetable cleared first unless --no-clear.
    options.force = a.has("--force");
    options.skipBlanks = !a.has("--import-blanks");
    options.clearFirst = !a.has("--no-clear");
    common::SilentProgress progress;
    // Classes the template leaves empty keep their lessons unless asked.
    const bool clearEmpty = a.has("--clear-empty");
    // The callback ignores both ints it is given and gives the same --clear-empty answer every
    // time it is asked.
    const reports::TimetableImportResult result =
        reports::importTimetable(school->engine, school->document, read.workbook->sheets().front(),
                                 options, progress, [clearEmpty](int, int) { return clearEmpty; });
    // The result's messages are printed before the outcome is checked, so they also appear when
    // the import is refused or fails.
    for (const std::string& message : result.messages) {
        out << oneLine(message) << "\n";
    }
    // Refused is treated as a fault in the input (kUsage) and ApplyFailed as a failed run
    // (kFailed). Imported and Stopped both go on to saving.
    switch (result.outcome) {
    case reports::TimetableImportOutcome::Refused:
        return fail(err, sheetFile + "：" + oneLine(result.failure), kUsage);
    case reports::TimetableImportOutcome::ApplyFailed:
        if (!result.failure.empty()) {
            err << oneLine(result.failure) << "\n";
        }
        return fail(err, std::string(reports::kTimetableImportFailed), kFailed);
    case reports::TimetableImportOutcome::Imported:
    case reports::TimetableImportOutcome::Stopped: // not asked for here
        break;
    }
    // Saving works on a copy, so whatever contentToSave does to the document stays out of
    // school->document.
    document::ConditionDocument saved = school->document;
    const document::TzContent content = engine::contentToSave(saved, school->engine);
    const common::FileResult written = document::writeTzFile(*a.option("-o"), content);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    // The two counts are the sizes of the result's importedClasses and changedClasses, so changed
    // is a part of imported.
    out << reports::kTimetableImportFinished << "导入了 " << result.importedClasses.size()
        << " 个班级，其中 " << result.changedClasses.size() << " 个班级的课程表有改动，已保存到 "
        << *a.option("-o") << "\n";
    return kOk;
}

} // namespace tabwright::cli
