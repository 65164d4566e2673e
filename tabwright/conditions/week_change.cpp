/*
 * Changes the week shape, meaning the days and the periods of each part of the day, of a saved
 * timetable file and renumbers every stored position to fit. mapPosition moves a day.period
 * position into the new shape, part of day by part of day. Renumberer applies it to each kind of
 * line that holds positions, counts the dropped ones and stops at the first text it cannot read.
 * renumberFileLines drives it over the condition and timetable lines and writes the new week only
 * when nothing failed, and changeWeekInFile reads, renumbers, rotates backups and writes the file.
 * applyWeekToDocument and weekForWindow work on the in-memory week section, and confirmWeek ties
 * all of this to the session and the user's answers.
 */
#include "tabwright/conditions/week_change.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/field_record.h"
#include "tabwright/document/sections/week_record.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/shell/file_names.h"
#include "tabwright/shell/session.h"

#include <array>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace tabwright::conditions {

using document::ConditionDocument;
using document::FieldRecord;

// A period keeps its offset within its part of the day. From early 1, morning 5, afternoon 3 to
// early 0, morning 4, afternoon 3: period 1 (early) and period 6 (5th morning) are dropped, period
// 2 becomes 1 and period 7 (1st afternoon) becomes 0 + 4 + 1 = 5. Days past the new day count are
// dropped.
std::optional<common::Position> mapPosition(const document::Week& from, const document::Week& to,
                                            common::Position p) {
    if (p.day > to.daycount) {
        return std::nullopt;
    }
    const int d = p.day;
    if (p.period <= from.earlycount) {
        return p.period <= to.earlycount ? std::optional(common::Position{d, p.period})
                                         : std::nullopt;
    }
    const int m = p.period - from.earlycount;
    if (m <= from.morningcount) {
        return m <= to.morningcount ? std::optional(common::Position{d, to.earlycount + m})
                                    : std::nullopt;
    }
    const int a = m - from.morningcount;
    if (a <= from.afternooncount) {
        return a <= to.afternooncount
                   ? std::optional(common::Position{d, to.earlycount + to.morningcount + a})
                   : std::nullopt;
    }
    const int v = a - from.afternooncount;
    // Every period beyond the afternoon is counted as evening, so a period past all parts of the
    // old week survives only if its remainder fits the new evening.
    return v <= to.eveningcount ? std::optional(common::Position{
                                      d, to.earlycount + to.morningcount + to.afternooncount + v})
                                : std::nullopt;
}

namespace {

// Empty pieces are kept: "a|" gives ["a", ""] because the loop runs once more when start equals
// the size, and empty text gives [""].
std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Names the section by its begin marker, together with the text that failed to parse.
std::string notANumber(std::string_view section, std::string_view text) {
    return "课表文件“" + std::string(section) + "”中的位置“" + std::string(text) +
           "”不是数字，周课时特征未修改！";
}

// Rewrites the lines of one file's blocks; the first failure stops it and keeps its message.
class Renumberer {
public:
    Renumberer(document::Week from, document::Week to) : m_from(from), m_to(to) {}

    // Failure is a non-empty error, so every error text set must be non-empty, which notANumber's
    // always is.
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    int dropped() const { return m_dropped; }

    // value ":" position "|" items, rebuilt one by one; dropped items are left out.
    void itemLines(ConditionDocument& doc, const document::Marker& marker) {
        // Example with the shape change of mapPosition: "X:1.6|Y:1.7|" becomes "Y:1.5|". The
        // position is what follows the last colon, so a value holding ':' stays whole, and an item
        // without a colon is read whole as a position.
        forEachLine(doc, marker, [&](std::string& line) {
            std::string rebuilt;
            for (const std::string& item : splitAt(line, '|')) {
                if (item.empty()) {
                    continue;
                }
                const std::size_t colon = item.rfind(':');
                const std::string position =
                    colon == std::string::npos ? item : item.substr(colon + 1);
                const auto mapped = map(marker.begin, position);
                // On a bad position the line is left as it was; renumberFileLines then discards
                // the whole result.
                if (failed()) {
                    return;
                }
                if (mapped) {
                    // An item holding only a position keeps that shape.
                    if (colon != std::string::npos) {
                        rebuilt += item.substr(0, colon + 1);
                    }
                    rebuilt += common::positionText(*mapped) + "|";
                }
            }
            line = std::move(rebuilt);
        });
    }

    // Timetable cells: field 1 is the position, the rest of the line is kept.
    void cellLines(ConditionDocument& doc, const document::Marker& marker) {
        forEachLine(doc, marker, [&](std::string& line) {
            if (line.empty()) {
                return; // a cell dropped by an earlier change
            }
            const std::size_t bar = line.find('|');
            // With no bar, substr takes the whole line as the position and nothing else is kept.
            const auto mapped = map(marker.begin, line.substr(0, bar));
            if (failed()) {
                return;
            }
            // A dropped cell becomes an empty line rather than being removed, so line counts and
            // section ranges stay the same.
            line = mapped ? common::positionText(*mapped) +
                                (bar == std::string::npos ? std::string() : line.substr(bar))
                          : std::string();
        });
    }

    // Field 8 of a teacher line: the names "A,B," ":" the positions "1.4,2.4,".
    void exclusionFields(ConditionDocument& doc, const document::Marker& marker) {
        constexpr int exclusive = 8;
        forEachLine(doc, marker, [&](std::string& line) {
            FieldRecord record = FieldRecord::parse(line);
            const std::string& field = record.text(exclusive);
            const std::size_t colon = field.find(':');
            // A field without ':' has no positions and its line is left as it is.
            if (colon == std::string::npos) {
                return;
            }
            std::vector<std::string> kept;
            for (const std::string& position : document::listItems(field.substr(colon + 1))) {
                if (position.empty()) {
                    continue;
                }
                const auto mapped = map(marker.begin, position);
                if (failed()) {
                    return;
                }
                if (mapped) {
                    kept.push_back(common::positionText(*mapped));
                }
            }
            // The names before the colon are kept as they are; the surviving positions keep their
            // order.
            record.set(exclusive, field.substr(0, colon + 1) + document::listText(kept));
            line = record.format();
        });
    }

    // course "@" day ":" amount "&" half-day "|" ... "@": only days beyond the new week go.
    void hourAllocationLines(ConditionDocument& doc, const document::Marker& marker) {
        forEachLine(doc, marker, [&](std::string& line) {
            // Fields split at '@'; field 2 holds the day items, and a line with fewer than 2
            // fields is left untouched.
            FieldRecord record = FieldRecord::parse(line, '@');
            if (record.fieldCount() < 2) {
                return;
            }
            std::string rebuilt;
            for (const std::string& item : splitAt(record.text(2), '|')) {
                if (item.empty()) {
                    continue;
                }
                const auto day = common::strictInteger(item.substr(0, item.find(':')));
                // Without ':' the day text is the whole item, so an item like "3" would parse; the
                // second test refuses it as not a number.
                if (!day || item.find(':') == std::string::npos) {
                    m_error = notANumber(marker.begin, item);
                    return;
                }
                // Only the day decides: an item whose day fits the new day count keeps its amount
                // and half-day unchanged, and the others are counted as dropped.
                if (*day > m_to.daycount) {
                    ++m_dropped;
                } else {
                    rebuilt += item + "|";
                }
            }
            record.set(2, std::move(rebuilt));
            line = record.format();
        });
    }

private:
    // Unreadable text is an error that stops everything, while a position that does not fit the
    // new week only counts as dropped.
    std::optional<common::Position> map(std::string_view section, const std::string& text) {
        const auto position = common::parsePosition(text);
        if (!position) {
            m_error = notANumber(section, text);
            return std::nullopt;
        }
        auto mapped = mapPosition(m_from, m_to, *position);
        if (!mapped) {
            ++m_dropped;
        }
        return mapped;
    }

    template <typename Edit>
    void forEachLine(ConditionDocument& doc, const document::Marker& marker, Edit edit) {
        // An entity listed twice is renumbered once.
        if (failed() || !m_done.emplace(&doc, marker.begin).second) {
            return;
        }
        const auto range = doc.sectionRange(marker);
        if (!range) {
            return;
        }
        // Only the lines strictly between the begin and end markers are edited, and the edits stop
        // at the first failure; a section without a complete range is skipped.
        for (int i = range->first + 1; i < range->last && !failed(); ++i) {
            edit(doc.lines()[static_cast<std::size_t>(i)]);
        }
    }

    document::Week m_from;
    document::Week m_to;
    std::string m_error;
    int m_dropped = 0;
    std::set<std::pair<const ConditionDocument*, std::string>> m_done;
};

// Field 1 of every line of a singleton section.
std::vector<std::string> namesIn(const ConditionDocument& doc, std::string_view section) {
    std::vector<std::string> names;
    for (const std::string& line : doc.sectionLines(document::singletonSection(section))) {
        std::string name = FieldRecord::parse(line).text(1);
        // Lines with an empty field 1 give no name.
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

} // namespace

RenumberResult renumberFileLines(std::vector<std::string>& conditionLines,
                                 std::vector<std::string>& timetableLines,
                                 const document::Week& to) {
    namespace section = document::section;
    namespace prefix = document::prefix;
    using document::entitySection;
    using document::singletonSection;

    ConditionDocument conditions(conditionLines);
    // The week is the line right after the week begin marker; if it is missing or cannot be
    // parsed, nothing is changed and the error comes back.
    const int weekLine = conditions.findLine(singletonSection(section::week).begin) + 1;
    const auto from = weekLine > 0 && weekLine < conditions.lineCount()
                          ? document::Week::parse(conditions.lines()[weekLine])
                          : std::nullopt;
    if (!from) {
        return {false, "课表文件中没有有效的周课时特征，周课时特征未修改！", 0};
    }

    Renumberer renumber(*from, to);
    // The class names are read once and reused for the class limit, fixed and timetable sheet
    // sections.
    const auto classes = namesIn(conditions, section::className);
    for (const auto& name : classes) {
        renumber.itemLines(conditions, entitySection(prefix::classLimit, name));
    }
    for (const auto& name : namesIn(conditions, section::venue)) {
        renumber.itemLines(conditions, entitySection(prefix::venueLimit, name));
    }
    for (const auto& name : namesIn(conditions, section::course)) {
        renumber.itemLines(conditions, entitySection(prefix::courseLimit, name));
    }
    for (const auto& name : namesIn(conditions, section::teacher)) {
        renumber.itemLines(conditions, entitySection(prefix::teacherLimit, name));
    }
    for (const auto& name : classes) {
        renumber.itemLines(conditions, entitySection(prefix::classFixed, name));
    }
    for (const auto& name : namesIn(conditions, section::teachingGroup)) {
        renumber.itemLines(conditions, entitySection(prefix::teachingGroupLimit, name));
    }
    renumber.itemLines(conditions, singletonSection(section::linkedFixed));
    renumber.exclusionFields(conditions, singletonSection(section::teacher));
    for (const auto& name : namesIn(conditions, section::hourGroup)) {
        renumber.hourAllocationLines(conditions, entitySection(prefix::hourAllocation, name));
    }

    ConditionDocument timetable(timetableLines);
    // Each class's sheet is renumbered in both the condition lines and the timetable lines.
    for (const auto& name : classes) {
        renumber.cellLines(conditions, entitySection(prefix::sheet, name));
        renumber.cellLines(timetable, entitySection(prefix::sheet, name));
    }
    // Any failure returns before anything is assigned back, with the first error and a zero count.
    if (renumber.failed()) {
        return {false, renumber.error(), 0};
    }

    // The new week line goes in only after every section has been renumbered; the count of dropped
    // positions comes back to the caller.
    conditions.lines()[weekLine] = to.format();
    conditionLines = std::move(conditions.lines());
    timetableLines = std::move(timetable.lines());
    return {true, {}, renumber.dropped()};
}

WeekChangeOutcome changeWeekInFile(const fs::path& file, const document::Week& to,
                                   const FileWriter& writer) {
    const std::string path = fs::absolute(file).string();
    // The current file: its password was given when it was opened.
    const engine::SchoolRead read = engine::readSchool(file, {});
    if (!read.content) {
        return {false, "读取课表文件“" + path + "”失败：" + read.error};
    }
    document::TzContent content = *read.content;
    // A file without timetable lines gets an empty list renumbered, which is not written back, so
    // the file stays without a timetable.
    std::vector<std::string> timetable =
        content.timetableLines.value_or(std::vector<std::string>{});
    const RenumberResult renumbered = renumberFileLines(content.conditionLines, timetable, to);
    if (!renumbered.ok) {
        return {false, renumbered.error};
    }
    if (content.timetableLines) {
        content.timetableLines = std::move(timetable);
    }
    // The earlier versions move up only once the new content is encoded.
    bool encoded = false;
    bool rotated = false;
    // The flags tell three failures apart: the callback never ran (encoding was not reached), it
    // ran but the backups were not rotated (its text is reported as the error), or the write
    // itself failed.
    const common::FileResult written =
        document::writeTzFile(file, content, writer, [&]() -> std::string {
            encoded = true;
            rotated = shell::rotateEarlierVersions(file);
            return rotated ? std::string()
                           : "无法保留课表文件“" + path + "”的备份，周课时特征未修改！";
        });
    if (!encoded) {
        return {false, "课表文件“" + path + "”无法保存：" + written.error};
    }
    if (!rotated) {
        return {false, written.error};
    }
    if (!written.ok) {
        return {false, "写入课表文件“" + path + "”失败：" + written.error};
    }
    return {true, "已成功完成修改！请重新打开课表文件：“" + path + "”!"};
}

WeekChangeOutcome changeWeek(shell::Session& session, const document::Week& to) {
    std::error_code ec;
    const auto& file = session.currentFile();
    // The error_code overload reports a failed check as false instead of throwing.
    if (!file || !fs::exists(*file, ec)) {
        return {false, "当前课表还没有保存到文件，无法修改周课时特征！请先保存课表。"};
    }
    WeekChangeOutcome outcome = changeWeekInFile(*file, to);
    if (outcome.ok) {
        // After a successful rewrite the in-memory document no longer matches the file, so it is
        // cleared and marked unmodified, and the user must reopen the file.
        session.setModified(false);
        session.document().clear();
    }
    return outcome;
}

WeekDocumentStep applyWeekToDocument(ConditionDocument& document, const document::Week& to) {
    const auto marker = document::singletonSection(document::section::week);
    // With no week section, the new week is appended and nothing needs renumbering.
    if (!document.hasSection(marker)) {
        document.appendLine(marker.begin);
        document.appendLine(to.format());
        document.appendLine(marker.end);
        return WeekDocumentStep::Appended;
    }
    const auto line = document.singleLine(marker);
    const FieldRecord stored = FieldRecord::parse(line.value_or(std::string()));
    const std::array<int, 5> values = to.counts();
    // Fields 1 to 5 of the stored line are compared as decimal text with the new counts: stored
    // days "5" against 6 gives Change. Change leaves the document as it was and is left for the
    // file rewrite.
    for (int n = 1; n <= 5; ++n) {
        if (stored.text(n) != std::to_string(values[static_cast<std::size_t>(n - 1)])) {
            return WeekDocumentStep::Change;
        }
    }
    return WeekDocumentStep::Unchanged;
}

document::Week weekForWindow(const ConditionDocument& document, common::UserDialogs& dialogs) {
    const auto marker = document::singletonSection(document::section::week);
    const std::vector<std::string> lines = document.sectionLines(marker);
    // A missing or empty week section gives a default Week silently; only an unreadable line shows
    // a message.
    if (lines.empty()) {
        return {};
    }
    if (const std::optional<document::Week> week = document::Week::parse(lines.front())) {
        return *week;
    }
    dialogs.message(common::MessageKind::Information, "数据文件初始化错误！");
    return {};
}

WeekConfirmOutcome confirmWeek(shell::Session& session, common::UserDialogs& dialogs,
                               const document::Week& week, std::optional<int> schoolType) {
    if (!schoolType) {
        dialogs.message(common::MessageKind::Information, "请选择学校所属类型！");
        return WeekConfirmOutcome::Stay;
    }
    // The school type and the modified flag are set before anything else, so they stay set even
    // when the user then cancels the week change.
    session.setSchoolType(*schoolType);
    session.setModified(true);
    // An appended or unchanged week needs no file rewrite, so the window just closes.
    if (applyWeekToDocument(session.document(), week) != WeekDocumentStep::Change) {
        return WeekConfirmOutcome::Close;
    }
    const common::Answer answer =
        dialogs.ask("注意：您真的要修改周课时特征吗？请慎重点击相应按钮：\r"
                    "1、点击“YES”,保存当前课表并且修改周课时特征；\r"
                    "2、点击“NO ”,不保存当前课表并修改周课时特征；\r"
                    "3、点击“ESC”,以后保存课表，不修改周课时特征。",
                    common::Buttons::YesNoCancel, common::MessageKind::Question);
    if (answer == common::Answer::Cancel) {
        return WeekConfirmOutcome::Cancel;
    }
    // A timetable never saved, or whose file is gone, is saved first (its dialog may cancel).
    const auto& file = session.currentFile();
    std::error_code ec;
    // Yes always saves first; No saves only when no regular file exists yet, because changeWeek
    // needs one on disk.
    const bool onDisk = file && fs::is_regular_file(*file, ec);
    if ((answer == common::Answer::Yes || !onDisk) && !session.save()) {
        return WeekConfirmOutcome::Stay;
    }
    const WeekChangeOutcome outcome = changeWeek(session, week);
    if (!outcome.ok) {
        dialogs.message(common::MessageKind::Warning, outcome.message);
        return WeekConfirmOutcome::Stay;
    }
    dialogs.message(common::MessageKind::Information, outcome.message);
    // The session stops pointing at the rewritten file, which the user is told to reopen.
    session.forgetCurrentFile();
    return WeekConfirmOutcome::Rewritten;
}

} // namespace tabwright::conditions
