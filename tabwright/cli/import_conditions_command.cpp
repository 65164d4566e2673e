// tabwright-cli import-conditions: courses, classes, teachers and plans (or, with --venues, the
// venues) from a workbook or tab-separated text, written to a new .tz file.
#include "tabwright/cli/command_support.h"

#include "common/file_io.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/reports/condition_import.h"

#include <ostream>

namespace tabwright::cli {

// Order of work: check arguments, read the table, open the school, import into its document, then
// save. Each step returns at once on failure. Every refusal returns kUsage except a failed write,
// which returns kFailed. There must be exactly two positionals: the school file, then the table.
int importConditionsCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 2 || !a.option("-o")) {
        return fail(err,
                    std::string("import-conditions 需要一个课表文件、一个Excel表格（或 --tsv "
                                "文字表格）和 -o 输出文件\n") +
                        commandUsage("import-conditions"),
                    kUsage);
    }
    // When --school-type is absent the type is Senior. An unknown name is refused before any file
    // is read. The type is passed only to importConditions.
    reports::SchoolType type = reports::SchoolType::Senior;
    if (const auto name = a.option("--school-type")) {
        const auto named = reports::schoolTypeNamed(*name);
        if (!named) {
            return fail(err, "--school-type 应为 primary、junior、senior 或 vocational", kUsage);
        }
        type = *named;
    }
    const std::string& tablePath = a.positional[1];
    const reports::TableUse use =
        a.has("--venues") ? reports::TableUse::Venues : reports::TableUse::Conditions;
    reports::TableRead read;
    // With --tsv the file is read whole and parsed as text here; otherwise readTableFile is given
    // the path. On failure, either way leaves read.table empty.
    if (a.has("--tsv")) {
        std::string error;
        const std::optional<std::string> text = common::readWholeFile(tablePath, error);
        if (!text) {
            return fail(err, tablePath + "：" + error, kUsage);
        }
        read = reports::tableFromText(*text, use);
    } else {
        read = reports::readTableFile(tablePath);
    }
    if (!read.table) {
        return fail(err, oneLine(read.error), kUsage);
    }

    int code = kOk;
    // The table is read before the school is opened, so a bad table is reported without opening
    // the school.
    std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    // --venues selects importVenues, which takes no school type.
    const reports::ConditionImportResult result =
        use == reports::TableUse::Venues
            ? reports::importVenues(school->document, *read.table)
            : reports::importConditions(school->document, *read.table, type);
    if (!result.ok) {
        return fail(err, oneLine(result.message), kUsage);
    }
    // The result goes to the -o path, not back to the school file. contentToSave reads the
    // document that the import changed.
    const std::string to = *a.option("-o");
    const document::TzContent content = engine::contentToSave(school->document, school->engine);
    const common::FileResult written = document::writeTzFile(to, content);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    // The counts printed depend on the use. --venues prints the added venues and the plan lines
    // given a venue; otherwise it prints courses, classes, teachers and plans written.
    out << oneLine(result.message) << "\n";
    if (use == reports::TableUse::Venues) {
        out << "新增场地 " << result.venuesAdded << " 个，设定场地的教学计划 "
            << result.planLinesGivenVenue << " 条\n";
    } else {
        out << "新增课程 " << result.coursesAdded << " 门、班级 " << result.classesAdded
            << " 个、教师 " << result.teachersAdded << " 名，写入 " << result.plansWritten
            << " 个班级的教学计划\n";
    }
    out << "已保存到 " << to << "\n";
    return kOk;
}

} // namespace tabwright::cli
