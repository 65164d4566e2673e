#pragma once

// "从excel表格中导入课程表": a timetable drawn up by hand in a workbook comes into the class
// timetables. The import template ("LoadTosheet") has the class names in row 1 from column D and
// one row per period of the week: column A the day names merged over the day's P rows, column B
// the day parts ("早自习", "上午", "下午", "晚自习") merged over their periods, column C the period
// numbers counted from 1 in each day part. Row r stands for day d = (r - 2) / P + 1 and period
// p = r - 1 - (d - 1) * P. The user types course names (two joined by "/" for an alternate-week
// pair); teachers, venues and student groups come from the class plans, and every lesson goes
// through the placement rules before it is put.

#include "common/position.h"
#include "common/progress.h"
#include "spreadsheet/workbook.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/week.h"
#include "tabwright/engine/engine.h"
#include "tabwright/shell/session.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::reports {

inline constexpr std::string_view kTemplateSheetName = "LoadTosheet";
inline constexpr std::string_view kTemplateFileName = "导入模板.xlsx";
inline constexpr std::string_view kTemplateSaveTitle = "请选择导入模板保存的位置";
inline constexpr std::string_view kTemplateSaveFilter = "Excel文件(*.xlsx)|*.xlsx";
inline constexpr std::string_view kTemplateWritten =
    "已成功生成导入模板，请在导入模板中填上相应的课程！提醒：自动生成的导入模板，不能插入或删除行、"
    "列!";
inline constexpr std::string_view kTimetableOpenTitle = "请选择填好课程的导入模板";
inline constexpr std::string_view kTimetableOpenFilter = "Excel导入模板(*.xlsx *.xls)|*.xlsx;*.xls";
inline constexpr std::string_view kTimetableImportProgress = "导入进度";
inline constexpr std::string_view kImportNeedsConditions =
    "完成排课条件第1－4步的录入后，才能正常导入!";
inline constexpr std::string_view kTimetableImportFailed = "导入未能成功!";
inline constexpr std::string_view kTimetableImportFinished = "已导入完成！";

// The three boxes of the window.
using TimetableImportOptions = shell::Session::TimetableImportOptions;

// The template of the engine's week and classes (class table order).
spreadsheet::Workbook buildImportTemplate(const engine::Engine& engine);

// The position a template row stands for (rows 1-based as the sheet shows them); nothing outside
// rows 2 .. 1 + daycount × periodcount.
std::optional<common::Position> templateRowPosition(const document::Week& week, int row);

// Why columns A-C of the sheet do not lay out the week as the template does (rows inserted or
// deleted, a template of another week, not a template at all); nothing when they match.
std::optional<std::string> templateMismatch(const spreadsheet::Sheet& sheet,
                                            const document::Week& week);

enum class TimetableImportOutcome {
    Imported,    // both passes ran
    Refused,     // the sheet is not a template of this week: nothing changed
    ApplyFailed, // restrictions and fixed lessons could not be applied: the classes as they were
    Stopped,     // beforeChanging said no: nothing changed
};

struct TimetableImportResult {
    TimetableImportOutcome outcome = TimetableImportOutcome::Imported;
    // Refused: why; ApplyFailed: what applying the restrictions said.
    std::string failure;
    // The messages for the window's message box, in the order produced.
    std::vector<std::string> messages;
    // The classes whose names the first pass found, in column order, each once.
    std::vector<int> importedClasses;
    // The classes whose timetable differs from before the import.
    std::vector<int> changedClasses;

    bool changed() const { return !changedClasses.empty(); }
};

// The import of a template sheet into an initialised engine. Row by row and column by column,
// each lesson is checked against what earlier rows and classes already put; a cell that breaks a
// rule is put only with options.force. Progress: captioned kTimetableImportProgress, once per
// class column. The document is only read.
//
// A class whose column the template leaves wholly empty would lose every lesson (cleared first,
// or blank by blank): such classes are emptied only when clearEmptyClasses, asked once with how
// many classes would lose how many placed lessons, says so; otherwise (and without it) they stay
// as they were and are not counted as imported. beforeChanging runs once the sheet is known to be
// a template of this week and the question is answered, before the first class changes (the
// desktop program's automatic backup); false stops the import with nothing changed.
using EmptyClassesQuestion = std::function<bool(int classes, int lessons)>;

TimetableImportResult
importTimetable(engine::Engine& engine, const document::ConditionDocument& document,
                const spreadsheet::Sheet& sheet, const TimetableImportOptions& options,
                common::Progress& progress, const EmptyClassesQuestion& clearEmptyClasses = {},
                const std::function<bool()>& beforeChanging = {});

// The question of the desktop program for EmptyClassesQuestion.
std::string emptyClassesQuestion(int classes, int lessons);

// "生成excel导入模板": initialises the engine (its failure said), asks where to save (the name
// proposed is kTemplateFileName; ".xlsx" added when missing), writes the template and says
// kTemplateWritten. The written file; nothing when cancelled or failed (a failed write is said).
std::optional<std::filesystem::path> runImportTemplate(shell::Session& session);

// "从excel导入课程表" with the session's options: initialises the engine (on failure its message,
// then kImportNeedsConditions), asks for the workbook (cancelled or missing: nothing happens),
// reads its first sheet (a read failure is said with the file's name), keeps an automatic backup
// of a school that has lessons (a failed backup stops the import), asks before emptying classes
// the template leaves empty (emptyClassesQuestion, No the default) and imports it. `shown`
// gets the result of every import that ran (the window fills its message box and the main grid
// reloads there); then a refused template is said, a failed apply is said with its message and
// kTimetableImportFailed, and after both passes the modified flag is set when a timetable changed
// and kTimetableImportFinished is said. The result; nothing when the import did not start.
std::optional<TimetableImportResult>
runTimetableImport(shell::Session& session,
                   const std::function<void(const TimetableImportResult&)>& shown = {});

} // namespace tabwright::reports
