/*
 * Builds a one-sheet workbook from the class plan sections of a condition document and saves it as
 * .xlsx, without changing the document. runBasicExport lists the classes of the class section,
 * lets the user pick some and a file, then calls buildBasicExport. buildBasicExport reads each
 * chosen class's plan lines once. A first pass fills the teacher table and gives courses columns
 * in the order they are first met; a second pass reuses the stored plans and the course-to-column
 * map to write period numbers beside that table. Warnings gathered while building are shown before
 * the file is written.
 */
#include "tabwright/reports/basic_export.h"

#include "common/fields.h"
#include "common/user_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/class_record.h"
#include "tabwright/shell/session.h"

#include <unordered_map>
#include <utility>

namespace tabwright::reports {

namespace {

// Workbook positions are 0-based; the layout speaks of 1-based rows and columns.
void putText(spreadsheet::Sheet& sheet, int row, int column, std::string text,
             spreadsheet::CellFormat format = {}) {
    // Empty text is skipped unless the cell is forced to text format, so class names, written as
    // text, always take their cell, while an empty teacher leaves the cell blank.
    if (!text.empty() || format.text) {
        sheet.setText(row - 1, column - 1, std::move(text), format);
    }
}

void putTitle(spreadsheet::Sheet& sheet, int firstColumn, int lastColumn, std::string_view title) {
    spreadsheet::CellFormat centred;
    centred.centred = true;
    // The title goes in row 1 (index 0) and is merged across firstColumn..lastColumn, e.g. 2..W
    // for the teacher table.
    sheet.setText(0, firstColumn - 1, std::string(title), centred);
    sheet.merge(0, firstColumn - 1, 0, lastColumn - 1);
}

// The plan lines of a class, or nothing when it has no plan section. Lines without a single
// field are no plan lines.
std::optional<std::vector<std::string>> planLines(const document::ConditionDocument& doc,
                                                  const std::string& className) {
    const document::Marker marker = document::entitySection(document::prefix::classPlan, className);
    if (!doc.hasSection(marker)) {
        return std::nullopt;
    }
    std::vector<std::string> lines = doc.sectionLines(marker);
    // Lines without '|' have no fields 1, 2 and 3, which buildBasicExport reads as course, teacher
    // and weekly periods.
    std::erase_if(lines, [](const std::string& line) { return common::count(line, '|') == 0; });
    return lines;
}

} // namespace

std::string columnName(int column) {
    std::string name;
    while (column > 0) {
        // Subtracting 1 at each step makes 26 give "Z" rather than a carry. For 28: 27 % 26 = 1
        // gives "B" and column becomes 27 / 26 = 1, then 0 gives "A", so the result is "AB". Zero
        // or a negative number returns empty at once.
        const int digit = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

std::optional<std::vector<std::string>> exportableClasses(const document::ConditionDocument& doc) {
    const document::Marker marker = document::singletonSection(document::section::className);
    if (!doc.hasSection(marker)) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::string& line : doc.sectionLines(marker)) {
        std::string name = document::ClassRecord::parse(line).name();
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

BasicExport buildBasicExport(const document::ConditionDocument& doc,
                             const std::vector<std::string>& classes, common::Progress* progress) {
    BasicExport result;
    spreadsheet::Sheet& sheet = result.workbook.addSheet("Sheet1");
    const int n = static_cast<int>(classes.size());
    // R and W alias the result fields, so the counts go back with the workbook; both start at 2,
    // the row and column just before the first class and course.
    int& R = result.lastClassRow;
    int& W = result.lastCourseColumn;

    // Teachers: a row per class, a column per course the first time it is met.
    std::vector<std::string> courses; // column 3 + k holds courses[k]
    std::unordered_map<std::string, int> columnOf;
    // plans keeps each class's lines, indexed like classes, so the period pass does not read the
    // document again and class i is still on row 3 + i.
    std::vector<std::optional<std::vector<std::string>>> plans;
    plans.reserve(classes.size());
    spreadsheet::CellFormat asText;
    asText.text = true;
    for (int i = 0; i < n; ++i) {
        if (progress) {
            // Integer progress from 1 to 35: with 4 classes the steps are 8, 17, 26, 35. Inside
            // the loop n is at least 1, so there is no division by zero.
            progress->setValue((i + 1) * 35 / n);
            progress->keepAlive();
        }
        const std::string& className = classes[static_cast<std::size_t>(i)];
        // Every class takes a row, with or without a plan, so class i sits on row 3 + i.
        ++R;
        putText(sheet, R, 2, className, asText);
        plans.push_back(planLines(doc, className));
        if (!plans.back()) {
            continue;
        }
        for (const std::string& line : *plans.back()) {
            const std::string course = common::field(line, '|', 1);
            const std::string teacher = common::field(line, '|', 2);
            auto found = columnOf.find(course);
            if (found == columnOf.end()) {
                // A new course past kLastCourseColumn is dropped with one message per such line.
                // Because it never enters columnOf, each later line of that course adds another
                // message. Courses that already have a column are still filled.
                if (W + 1 > kLastCourseColumn) {
                    result.messages.emplace_back(kTooManyCourses);
                    continue;
                }
                ++W;
                courses.push_back(course);
                found = columnOf.emplace(course, W).first;
                putText(sheet, 2, W, course);
            }
            // A second line for the same course in one class overwrites the teacher cell.
            putText(sheet, R, found->second, teacher);
        }
    }

    // Markers: where the class names and the course headers are.
    putText(sheet, 1, 1, "B3");
    // With 3 classes and 5 courses R is 5 and W is 7, so these cells read B3, B5, C2 and G2.
    putText(sheet, 2, 1, "B" + std::to_string(R));
    putText(sheet, 3, 1, "C2");
    putText(sheet, 4, 1, columnName(W) + "2");

    // Titles, and the period table's headers repeating the teacher table's.
    putTitle(sheet, 2, W, kTeacherTableTitle);
    // With no course W stays 2 and the period table has no column, so its title is left out.
    if (W > 2) {
        putTitle(sheet, W + 1, 2 * W - 2, kPeriodTableTitle);
    }
    for (int k = 3; k <= W; ++k) {
        // Course column k is repeated at column W + k - 2; with W = 7, columns 3..7 map to 8..12.
        putText(sheet, 2, W + k - 2, courses[static_cast<std::size_t>(k - 3)]);
    }

    // Periods: the first decimal of the weekly field, under the course's repeated header.
    for (int i = 0; i < n; ++i) {
        if (progress) {
            // Progress continues from 37 to 97: with 4 classes the steps are 52, 67, 82, 97.
            progress->setValue((i + 1) * 60 / n + 37);
            progress->keepAlive();
        }
        const auto& plan = plans[static_cast<std::size_t>(i)];
        if (!plan) {
            continue;
        }
        const int row = 3 + i;
        for (const std::string& line : *plan) {
            // Courses dropped for want of a column have no entry in columnOf and are skipped here
            // too.
            const auto found = columnOf.find(common::field(line, '|', 1));
            if (found == columnOf.end()) {
                continue;
            }
            const double periods = common::firstdecimal(common::field(line, '|', 3));
            // The 0-based column W + c - 3 is the 1-based column W + c - 2, under the repeated
            // header of course column c.
            sheet.setNumber(row - 1, W + found->second - 2 - 1, periods);
        }
    }
    return result;
}

std::optional<std::filesystem::path> runBasicExport(shell::Session& session,
                                                    common::Progress& progress) {
    // as_const picks the read-only accessor, since this command only reads the document.
    const document::ConditionDocument& doc = std::as_const(session).document();
    const std::optional<std::vector<std::string>> classes = exportableClasses(doc);
    if (!classes) {
        return std::nullopt;
    }
    common::ChoiceRequest request;
    request.title = std::string(kBasicExportChooserTitle);
    request.items = *classes;
    request.multiple = true;
    const std::vector<std::string> chosen = session.dialogs().choose(request);
    // Rows follow the order of the chosen list; an empty choice ends the command.
    if (chosen.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> file = session.dialogs().chooseFile(
        {common::FileMode::Save, "将排课基本数据导出到Excel", std::string(kBasicExportFilter),
         "xlsx", session.startFolder().generic_string()});
    if (!file) {
        return std::nullopt;
    }
    std::filesystem::path path = *file;
    // Only an exact ".xlsx" or ".XLSX" extension is kept; otherwise ".xlsx" is appended, e.g.
    // "plan" becomes "plan.xlsx".
    if (path.extension() != ".xlsx" && path.extension() != ".XLSX") {
        path += ".xlsx"; // never workbook content under another name
    }

    progress.open(std::string(kBasicExportProgressCaption));
    progress.setValue(0);
    const BasicExport exported = buildBasicExport(doc, chosen, &progress);
    // Column-limit warnings appear while the progress window is still open, before the file is
    // written.
    for (const std::string& message : exported.messages) {
        session.dialogs().message(common::MessageKind::Warning, message);
    }
    const common::FileResult written = spreadsheet::writeXlsx(exported.workbook, path);
    // Progress reaches 100 and the window closes whether or not the write succeeded, so any error
    // box appears after the window is gone.
    progress.setValue(100);
    progress.close();
    if (!written.ok) {
        session.dialogs().message(common::MessageKind::Error,
                                  "排课基本数据没有导出：" + written.error);
        return std::nullopt;
    }
    return path;
}

} // namespace tabwright::reports
