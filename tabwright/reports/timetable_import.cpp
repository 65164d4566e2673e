/*
 * Builds a spreadsheet template with one column per class and one row per period, and reads a
 * filled-in template back into the engine's timetable. buildImportTemplate lays out the day,
 * day-part and period labels in columns A–C. templateMismatch compares a sheet against that same
 * layout, which rowLabels rebuilds, and templateRowPosition turns a sheet row into a day and
 * period. importTimetable refuses a sheet that does not match, then finds the classes from the
 * header row, can ask about all-blank columns and run a hook before anything changes, and
 * snapshots those classes. It then applies class restrictions and hands each column to
 * importColumn, which checks each lesson with the placement rules. runImportTemplate and
 * runTimetableImport wrap all this with engine initialisation, file dialogs and messages.
 */
#include "tabwright/reports/timetable_import.h"

#include "common/fields.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tabwright::reports {

using common::Position;
using document::Week;
using engine::cellstatus;
using engine::classsheetinfm;

namespace {

// The sheet's first class column (D), 0-based.
constexpr int kFirstClassColumn = 3;

// Day numbers are 1-based into dayNames. A day of 0, or one past the table's size, gives an empty
// string rather than reading out of range.
std::string dayName(int day) {
    return day >= 1 && day <= static_cast<int>(document::values::dayNames.size())
               ? std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)])
               : std::string();
}

// A day part's label and its number of periods, as the Week gives it.
struct PartBlock {
    std::string_view name;
    int count;
};

// The day parts that have periods, in the order of the day.
std::vector<PartBlock> partBlocks(const Week& week) {
    std::vector<PartBlock> blocks;
    for (const PartBlock& block :
         {PartBlock{"早自习", week.earlycount}, PartBlock{"上午", week.morningcount},
          PartBlock{"下午", week.afternooncount}, PartBlock{"晚自习", week.eveningcount}}) {
        // A part with no periods gets no rows and no label. buildImportTemplate and rowLabels both
        // use this list, so the two agree on which rows exist and in what order.
        if (block.count > 0) {
            blocks.push_back(block);
        }
    }
    return blocks;
}

// What columns A-C of the template say on each period row, the first data row first: the day
// name on a day's first row, the day part on a part's first row, the number within the part.
std::vector<std::array<std::string, 3>> rowLabels(const Week& week) {
    // For a week of two days, each with two morning periods and one afternoon period, this gives
    // six rows. Day 1's rows are (day 1's name, morning, "1"), ("", "", "2") and ("", afternoon,
    // "1"), and day 2's three rows follow the same pattern.
    std::vector<std::array<std::string, 3>> rows;
    const std::vector<PartBlock> blocks = partBlocks(week);
    for (int d = 1; d <= week.daycount; ++d) {
        bool firstOfDay = true;
        for (const PartBlock& block : blocks) {
            for (int n = 1; n <= block.count; ++n) {
                rows.push_back({firstOfDay ? dayName(d) : std::string(),
                                n == 1 ? std::string(block.name) : std::string(),
                                std::to_string(n)});
                // Cleared after the first row, so only a day's first row carries its name. The
                // template writes the name only there and merges it downwards.
                firstOfDay = false;
            }
        }
    }
    return rows;
}

std::string quoted(const std::string& text) {
    // An empty text is shown as the word for blank rather than as an empty pair of quotes, so a
    // missing label still reads clearly in the message.
    return text.empty() ? std::string("空白") : "“" + text + "”";
}

std::string mismatchText(int row, int column, const std::string& expected,
                         const std::string& actual) {
    // templateMismatch only passes columns 0–2, which become the letters A to C.
    const char columnName = static_cast<char>('A' + column);
    return "导入模板与本课表的周课时特征不符：第" + std::to_string(row) + "行" + columnName +
           "列应为" + quoted(expected) + "，模板中却是" + quoted(actual) +
           "。模板中可能插入或删除了行，或者它是为其他课表生成的。没有导入任何课程，"
           "请重新生成导入模板后再填写。";
}

// The engine's check of a lesson of line l at p, as manual placement runs it: the slot-filling
// chain in the morning and afternoon, the self-study chain in early and evening periods. The
// line's working flag and score are put back afterwards.
engine::Verdict checkLesson(engine::PlacementRules& rules, engine::Engine& e, int c, int l,
                            Position p) {
    // A reference into the class's plan, so the flag and score set below change the real line
    // until they are restored.
    engine::classplaninfm& line =
        e.classplantable[static_cast<std::size_t>(c)].lines[static_cast<std::size_t>(l)];
    const bool candidate = line.candidate;
    const double score = line.score;
    line.candidate = true;
    line.score = 0;
    engine::Verdict verdict = e.week.isRegular(p.period) ? rules.slotFillingCheck(c, l, p)
                                                         : rules.selfStudyCheck(c, l, p);
    line.candidate = candidate;
    line.score = score;
    return verdict;
}

// The lesson of line a, and of line b as the second half when there is one.
void putLesson(engine::Engine& e, int c, int a, int b, Position p) {
    // The first line is placed through the engine. The second half's course, teacher and venue are
    // then copied onto the cell, but only when planLineOf gives a line for b and the cell exists.
    e.putLine(c, a, p, cellstatus::placed);
    const engine::classplaninfm* second = e.planLineOf(c, b);
    classsheetinfm* cell = e.cell(c, p);
    if (second && cell) {
        cell->secondCourse = second->course;
        cell->secondTeacher = second->teacher;
        cell->secondVenue = second->venue;
    }
}

// One class column of the second pass.
void importColumn(engine::Engine& e, engine::PlacementRules& rules, const spreadsheet::Sheet& sheet,
                  int column, int c, const TimetableImportOptions& options,
                  std::vector<std::string>& messages) {
    const Week& week = e.week;
    const std::string& className = e.classtable[static_cast<std::size_t>(c)].name;
    // The last 1-based sheet row holding a period, below the header row. With 5 days of 8 periods,
    // rows 2 to 41 are read.
    const int lastRow = 1 + week.daycount * week.periodcount();
    for (int row = 2; row <= lastRow; ++row) {
        const std::optional<Position> at = templateRowPosition(week, row);
        classsheetinfm* cell = at ? e.cell(c, *at) : nullptr;
        // Rows that map to no position, or to no cell of this class, are passed over without a
        // message.
        if (!cell) {
            continue;
        }
        const Position p = *at;
        // Sheet access is 0-based, so sheet row 2 is index 1.
        const std::string text = sheet.text(row - 1, column);
        if (text.empty()) {
            // A blank cell empties the timetable slot unless skipBlanks is set. With skipBlanks
            // set, the slot keeps its lesson.
            if (!options.skipBlanks) {
                e.clearCell(c, p);
            }
            continue;
        }
        // Only the first '/' splits the text, so "A/B" gives the first course "A" and the second
        // course "B".
        const std::size_t slash = text.find('/');
        const bool paired = slash != std::string::npos;
        const std::string first = paired ? text.substr(0, slash) : text;
        const std::string second = paired ? text.substr(slash + 1) : std::string();
        const std::string prefix = " 模板中 " + className + " " + e.week.slotName(p) + "：" + text;
        if (e.courseIndex(first) < 0 || (paired && e.courseIndex(second) < 0)) {
            // An unknown course name empties the slot as well as being reported.
            e.clearCell(c, p);
            messages.push_back(
                prefix + " 课程在排课软件课程名称中没有找到！请检查该名称是否有空格或不同的写法。");
            continue;
        }
        const int a = e.planLine(c, first);
        const int b = paired ? e.planLine(c, second) : -1;
        // A known course with no plan line in this class is only reported, and the slot keeps what
        // it held.
        if (a < 0) {
            messages.push_back(prefix + " 课程在排课软件该班的教学计划中没有相应的计划安排！"
                                        "请检查该班教学计划中是否有该门课程安排。");
            continue;
        }
        // The lesson replaces what the cell holds, so it is checked against the cell emptied.
        const classsheetinfm held = *cell;
        cell->clear();
        const engine::Verdict firstVerdict = checkLesson(rules, e, c, a, p);
        const engine::Verdict secondVerdict =
            b >= 0 ? checkLesson(rules, e, c, b, p) : engine::Verdict{};
        if (firstVerdict.allowed && secondVerdict.allowed) {
            putLesson(e, c, a, b, p);
            continue;
        }
        const std::string& refusal =
            secondVerdict.allowed ? firstVerdict.message : secondVerdict.message;
        if (!options.force) {
            *e.cell(c, p) = held;
            messages.push_back(refusal + prefix + " 课程未能导入到软件中。");
            continue;
        }
        // With force, the refusal is still reported, but the lesson is placed anyway.
        messages.push_back(refusal + prefix + " 课程已被强制导入到软件中。");
        putLesson(e, c, a, b, p);
    }
}

bool hasExtension(const std::filesystem::path& path, std::string_view extension) {
    // The extension is lowered before comparing, so "Plan.XLSX" matches ".xlsx". The caller must
    // pass the extension in lower case with its dot.
    std::string found = path.extension().string();
    std::transform(found.begin(), found.end(), found.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return found == extension;
}

} // namespace

spreadsheet::Workbook buildImportTemplate(const engine::Engine& engine) {
    spreadsheet::Workbook book;
    // Row 0 holds the class names from column D onwards, in classtable order. importTimetable
    // reads the header with the same column offset.
    spreadsheet::Sheet& sheet = book.addSheet(std::string(kTemplateSheetName));
    spreadsheet::CellFormat label;
    label.text = true; // a class "101" stays a name
    label.centred = true;
    spreadsheet::CellFormat number;
    number.centred = true;
    for (std::size_t i = 0; i < engine.classtable.size(); ++i) {
        const int column = kFirstClassColumn + static_cast<int>(i);
        sheet.setText(0, column, engine.classtable[i].name, label);
        sheet.setColumnWidth(column, 12);
    }
    const Week& week = engine.week;
    const int periods = week.periodcount();
    const std::vector<PartBlock> blocks = partBlocks(week);
    int row = 1; // 0-based: sheet row 2
    for (int d = 1; d <= week.daycount; ++d) {
        sheet.setText(row, 0, dayName(d), label);
        // The day cell is merged down over all of that day's period rows, and merging is skipped
        // when the span is a single row.
        if (periods > 1) {
            sheet.merge(row, 0, row + periods - 1, 0);
        }
        for (const PartBlock& block : blocks) {
            sheet.setText(row, 1, std::string(block.name), label);
            if (block.count > 1) {
                // Likewise, the part label is merged down only when the part has more than one
                // period.
                sheet.merge(row, 1, row + block.count - 1, 1);
            }
            for (int n = 1; n <= block.count; ++n) {
                sheet.setNumber(row + n - 1, 2, n, number);
            }
            row += block.count;
        }
    }
    sheet.setColumnWidth(0, 9);
    sheet.setColumnWidth(1, 8);
    sheet.setColumnWidth(2, 5);
    return book;
}

std::optional<Position> templateRowPosition(const Week& week, int row) {
    const int periods = week.periodcount();
    // No periods, the header row or a row past the last period give no position.
    if (periods < 1 || row < 2 || row > 1 + week.daycount * periods) {
        return std::nullopt;
    }
    const int k = row - 1;
    // With 8 periods a day, sheet row 10 gives k = 9, so day = 8 / 8 + 1 = 2 and period = 9 − 8 =
    // 1. Row 41 gives day 5, period 8.
    const int day = (k - 1) / periods + 1;
    return Position{day, k - (day - 1) * periods};
}

std::optional<std::string> templateMismatch(const spreadsheet::Sheet& sheet, const Week& week) {
    const std::vector<std::array<std::string, 3>> rows = rowLabels(week);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1; // 0-based
        for (int column = 0; column < 3; ++column) {
            // Labels are trimmed, so stray spaces around a label do not count as a mismatch. The
            // first cell that differs ends the check with a message that uses the 1-based row.
            const std::string found = common::trim(sheet.text(row, column));
            if (found != rows[i][static_cast<std::size_t>(column)]) {
                return mismatchText(row + 1, column, rows[i][static_cast<std::size_t>(column)],
                                    found);
            }
        }
    }
    // A longer week's rows (or rows added at the end) below the last period.
    for (int row = static_cast<int>(rows.size()) + 1; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            const std::string found = common::trim(sheet.text(row, column));
            if (!found.empty()) {
                return mismatchText(row + 1, column, {}, found);
            }
        }
    }
    return std::nullopt;
}

TimetableImportResult
importTimetable(engine::Engine& engine, const document::ConditionDocument& document,
                const spreadsheet::Sheet& sheet, const TimetableImportOptions& options,
                common::Progress& progress, const EmptyClassesQuestion& clearEmptyClasses,
                const std::function<bool()>& beforeChanging) {
    TimetableImportResult result;
    progress.open(std::string(kTimetableImportProgress));
    progress.setValue(0);
    // The destructor brings progress to 100 and closes it on every return path, including the
    // early refusals.
    struct Closing {
        common::Progress& progress;
        ~Closing() {
            progress.setValue(100);
            progress.close();
        }
    } closing{progress};

    // The sheet's layout is checked before anything in the engine is touched.
    if (std::optional<std::string> why = templateMismatch(sheet, engine.week)) {
        result.outcome = TimetableImportOutcome::Refused;
        result.failure = std::move(*why);
        return result;
    }
    const int classCount = static_cast<int>(engine.classtable.size());

    // First pass: the classes of the columns.
    for (int i = 0; i < classCount; ++i) {
        const std::string name = sheet.text(0, kFirstClassColumn + i);
        const int c = engine.classIndex(name);
        if (c < 0) {
            // Blank header cells are skipped quietly. A class named in two columns is listed once
            // here, though the second pass imports both of its columns in turn.
            if (!name.empty()) {
                result.messages.push_back(
                    "导入模板中的班级名称：" + name +
                    " 在排课软件班级名称中没有找到！请检查该名称是否有空格或不同的写法。");
            }
        } else if (std::find(result.importedClasses.begin(), result.importedClasses.end(), c) ==
                   result.importedClasses.end()) {
            result.importedClasses.push_back(c);
        }
    }
    // Columns with no course at all: the class would only lose its lessons (when the import
    // clears first, or takes blanks as empty cells).
    std::vector<int> emptyClasses;
    int emptyLessons = 0;
    const int lastRow = 1 + engine.week.daycount * engine.week.periodcount();
    const bool blanksClear = options.clearFirst || !options.skipBlanks;
    // The scan runs only when blanks would clear lessons, either because the classes are cleared
    // first or because blank cells empty their slots.
    for (int i = 0; blanksClear && i < classCount; ++i) {
        const int column = kFirstClassColumn + i;
        const int c = engine.classIndex(sheet.text(0, column));
        if (c < 0 || std::find(emptyClasses.begin(), emptyClasses.end(), c) != emptyClasses.end()) {
            continue;
        }
        bool blank = true;
        // The scan stops at the first filled cell of the column.
        for (int row = 2; row <= lastRow && blank; ++row) {
            blank = sheet.text(row - 1, column).empty();
        }
        // An all-blank column whose class has no placed lessons loses nothing, so it is not
        // counted.
        const int lessons = blank ? engine.placedLessons(c) : 0;
        if (lessons > 0) {
            emptyClasses.push_back(c);
            emptyLessons += lessons;
        }
    }
    // With no question callback, or an answer other than yes, those classes are dropped from the
    // import and their timetables stay as they were.
    if (!emptyClasses.empty() &&
        !(clearEmptyClasses &&
          clearEmptyClasses(static_cast<int>(emptyClasses.size()), emptyLessons))) {
        std::erase_if(result.importedClasses, [&](int c) {
            return std::find(emptyClasses.begin(), emptyClasses.end(), c) != emptyClasses.end();
        });
    }
    auto imported = [&result](int c) {
        return std::find(result.importedClasses.begin(), result.importedClasses.end(), c) !=
               result.importedClasses.end();
    };
    // The hook runs only when some class will be imported. If it returns false, the import stops
    // before anything changes.
    if (!result.importedClasses.empty() && beforeChanging && !beforeChanging()) {
        result.outcome = TimetableImportOutcome::Stopped;
        return result;
    }

    // Kept so that a failed apply loses nothing, and to tell what changed.
    std::vector<engine::classschedule> before;
    // The snapshots are stored in importedClasses order, so before[j] belongs to
    // importedClasses[j] both in the rollback and in the change check.
    before.reserve(result.importedClasses.size());
    for (int c : result.importedClasses) {
        before.push_back(engine.timetable[static_cast<std::size_t>(c)]);
    }
    if (options.clearFirst) {
        for (int c : result.importedClasses) {
            // Clearing happens before the snapshot is needed, so a failed apply below restores the
            // cleared classes too.
            engine.clearClass(c);
        }
    }
    const engine::ApplyResult applied = engine::applyClassRestrictions(
        engine, document, result.importedClasses, 1, engine.week.periodcount(), true);
    if (!applied.ok) {
        for (std::size_t j = 0; j < before.size(); ++j) {
            engine.timetable[static_cast<std::size_t>(result.importedClasses[j])] = before[j];
        }
        result.outcome = TimetableImportOutcome::ApplyFailed;
        result.failure = applied.message;
        return result;
    }

    // Second pass: the lessons, column by column.
    engine::PlacementRules rules(engine, document);
    for (int i = 0; i < classCount; ++i) {
        const int column = kFirstClassColumn + i;
        const std::string name = sheet.text(0, column);
        const int c = engine.classIndex(name);
        if (c < 0) {
            // A header name that is not found is reported again here, this time as a column whose
            // lessons were not imported.
            result.messages.push_back(
                " 模板中 " + name +
                " 班级名称在排课软件班级名称中没有找到！在自动生成的模板中，请不要修改班级名称或请"
                "检查"
                "排课软件中这个班级名称是否已修改或删除！该班课程未能成功导入");
        } else if (imported(c)) {
            importColumn(engine, rules, sheet, column, c, options, result.messages);
        }
        // Integer percentage after each column. With 4 columns it steps through 25, 50, 75 and
        // 100.
        progress.setValue((i + 1) * 100 / classCount);
        progress.keepAlive();
    }
    for (std::size_t j = 0; j < before.size(); ++j) {
        const int c = result.importedClasses[j];
        // A class is counted as changed only when its timetable differs from its snapshot. A class
        // that was cleared and then refilled identically does not count.
        if (engine.timetable[static_cast<std::size_t>(c)] != before[j]) {
            result.changedClasses.push_back(c);
        }
    }
    return result;
}

std::string emptyClassesQuestion(int classes, int lessons) {
    // The class and lesson counts come from importTimetable's count of all-blank columns.
    return "导入模板中有 " + std::to_string(classes) +
           " 个班级没有填写任何课程，导入会清空这些班级已排的 " + std::to_string(lessons) +
           " 节课。\r是否清空这些班级？（选“否”则这些班级保持原样）";
}

std::optional<std::filesystem::path> runImportTemplate(shell::Session& session) {
    common::UserDialogs& dialogs = session.dialogs();
    const engine::InitResult init = session.initialiseEngine();
    // An empty failure message means there is nothing to show. In either case no template is
    // built.
    if (!init.ok) {
        if (!init.message.empty()) {
            dialogs.message(common::MessageKind::Error, init.message);
        }
        return std::nullopt;
    }
    const spreadsheet::Workbook book = buildImportTemplate(session.engine());
    const std::optional<std::string> chosen = dialogs.chooseFile(
        {common::FileMode::Save, std::string(kTemplateSaveTitle), std::string(kTemplateSaveFilter),
         "xlsx", (session.startFolder() / std::string(kTemplateFileName)).generic_string()});
    if (!chosen) {
        return std::nullopt;
    }
    std::filesystem::path file = *chosen;
    if (!hasExtension(file, ".xlsx")) {
        file += ".xlsx"; // never workbook content under another name
    }
    // The result is the written path. A cancel, failed initialisation or failed write gives
    // nullopt.
    const common::FileResult written = spreadsheet::writeXlsx(book, file);
    if (!written.ok) {
        dialogs.message(common::MessageKind::Warning, "导入模板没有保存：" + written.error);
        return std::nullopt;
    }
    dialogs.message(common::MessageKind::Information, std::string(kTemplateWritten));
    return file;
}

std::optional<TimetableImportResult>
runTimetableImport(shell::Session& session,
                   const std::function<void(const TimetableImportResult&)>& shown) {
    common::UserDialogs& dialogs = session.dialogs();
    const engine::InitResult init = session.initialiseEngine();
    // A failed initialisation always shows the warning, and shows its own message first when there
    // is one.
    if (!init.ok) {
        if (!init.message.empty()) {
            dialogs.message(common::MessageKind::Error, init.message);
        }
        dialogs.message(common::MessageKind::Warning, std::string(kImportNeedsConditions));
        return std::nullopt;
    }
    const std::optional<std::string> chosen = dialogs.chooseFile(
        {common::FileMode::Open, std::string(kTimetableOpenTitle),
         std::string(kTimetableOpenFilter), "xlsx", session.startFolder().generic_string()});
    std::error_code ec;
    // A cancelled choice, or a path that is not a regular file, returns without a message. The
    // error_code keeps is_regular_file from throwing.
    if (!chosen || !std::filesystem::is_regular_file(*chosen, ec)) {
        return std::nullopt;
    }
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(*chosen);
    if (!read.workbook) {
        dialogs.message(common::MessageKind::Error, read.error);
        return std::nullopt;
    }
    if (read.workbook->sheets().empty()) {
        dialogs.message(common::MessageKind::Error,
                        *chosen + "：工作簿中没有工作表，不是课程表导入模板。");
        return std::nullopt;
    }
    // Only the workbook's first sheet is read as the template.
    TimetableImportResult result = importTimetable(
        session.engine(), session.document(), read.workbook->sheets().front(),
        session.timetableImportOptions(), session.progress(),
        [&dialogs](int classes, int lessons) {
            // The question's default is No, and only an explicit Yes clears the blank classes.
            return dialogs.ask(emptyClassesQuestion(classes, lessons),
                               common::Buttons::YesNoDefaultNo,
                               common::MessageKind::Warning) == common::Answer::Yes;
        },
        // What the import replaces can be had back from "课表恢复".
        [&session] { return !session.engine().hasPlacedLessons() || session.autoBackup(); });
    // The session is marked modified whenever the result reports a change, whatever the outcome.
    if (result.changed()) {
        session.setModified(true);
    }
    // The result is shown before the outcome's dialog appears.
    if (shown) {
        shown(result);
    }
    switch (result.outcome) {
    case TimetableImportOutcome::Refused:
        dialogs.message(common::MessageKind::Warning, *chosen + "：" + result.failure);
        break;
    case TimetableImportOutcome::ApplyFailed:
        if (!result.failure.empty()) {
            dialogs.message(common::MessageKind::Error, result.failure);
        }
        dialogs.message(common::MessageKind::Error, std::string(kTimetableImportFailed));
        break;
    case TimetableImportOutcome::Imported:
        dialogs.message(common::MessageKind::Information, std::string(kTimetableImportFinished));
        break;
    case TimetableImportOutcome::Stopped:
        break; // the backup said why
    }
    return result;
}

} // namespace tabwright::reports
