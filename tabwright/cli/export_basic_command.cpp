// tabwright-cli export-basic: the teaching plans of chosen classes as the workbook of
// "将排课基本数据导出到Excel ".
#include "tabwright/cli/command_support.h"

#include "spreadsheet/xlsx_writer.h"
#include "tabwright/reports/basic_export.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace tabwright::cli {

// Arguments are checked before the file is opened, so usage mistakes end with kUsage without
// reading anything.
int exportBasicCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string usage = "\n" + commandUsage("export-basic");
    if (a.positional.size() != 1 || !a.option("--classes") || !a.option("-o")) {
        return fail(err, "export-basic 需要一个课表文件、--classes 和 -o" + usage, kUsage);
    }
    const std::filesystem::path output = *a.option("-o");
    // Only the exact extensions .xlsx and .XLSX pass; mixed case such as .Xlsx is refused.
    if (output.extension() != ".xlsx" && output.extension() != ".XLSX") {
        return fail(err, "-o 的文件名要以 .xlsx 结尾：" + output.string(), kUsage);
    }
    const std::vector<std::string> chosen = nameList(*a.option("--classes"));
    if (chosen.empty()) {
        return fail(err, "--classes 没有给出班级" + usage, kUsage);
    }

    int code = kOk;
    const std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    // Every chosen name must be among the exportable classes; if the document yields none, every
    // chosen name is unknown. All unknown names are joined with 、 and reported together.
    const std::vector<std::string> known =
        reports::exportableClasses(school->document).value_or(std::vector<std::string>{});
    std::string unknown;
    for (const std::string& name : chosen) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            unknown += (unknown.empty() ? "" : "、") + name;
        }
    }
    if (!unknown.empty()) {
        return fail(err, "未知班级 " + unknown, kUsage);
    }

    const reports::BasicExport exported = reports::buildBasicExport(school->document, chosen);
    // Export messages go to err but do not stop the workbook from being written.
    for (const std::string& message : exported.messages) {
        err << message << "\n";
    }
    const common::FileResult written = spreadsheet::writeXlsx(exported.workbook, output);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    // The course count printed is lastCourseColumn minus 2, e.g. 7 gives 5 courses.
    out << "已将 " << chosen.size() << " 个班级、" << exported.lastCourseColumn - 2
        << " 门课程的排课基本数据导出到 " << output.string() << "\n";
    return kOk;
}

} // namespace tabwright::cli
