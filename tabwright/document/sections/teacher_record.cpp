/*
 * Reads, builds and interprets teacher lines. Menu columns are stored as the text of an entry.
 * They are read back either by that entry's position in its value set, cast to one of the enums
 * declared alongside, or by the number in the text. Count and day fields fall back to -1 or an
 * empty list when not set. setLocked and withoutLock manage the optional field 18 that follows the
 * 17 window fields.
 */
#include "tabwright/document/sections/teacher_record.h"

#include "common/fields.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>

namespace tabwright::document {

namespace {

// A count from a menu whose first entry means "not set" ("自动", "较均匀"), or a count typed by
// subject as digits followed by typedUnit. Anything else is not set: -1.
int countOf(const ValueSet& set, std::string_view text, std::string_view typedUnit = {}) {
    // A menu entry is read by its own digits; for example, "3节" gives 3.
    if (set.contains(text)) {
        return common::firstnumber(text); // "自动" and "较均匀" hold no digits: -1
    }
    if (typedUnit.empty() || !text.ends_with(typedUnit)) {
        return -1;
    }
    // Typed text must be digits followed by the unit: "12 节" loses " 节" and gives 12, while "1a 节"
    // or a bare " 节" gives -1.
    const std::string_view digits = text.substr(0, text.size() - typedUnit.size());
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return allDigits ? common::firstnumber(digits) : -1;
}

std::vector<int> daysOf(const std::string& text) {
    std::vector<int> days;
    // The automatic text means no days are chosen.
    if (text == values::automatic) {
        return days;
    }
    for (const std::string& item : listItems(text)) {
        const auto it = std::find(values::dayNames.begin(), values::dayNames.end(), item);
        // A single item that is not a day makes the whole list unusable, so the result is empty
        // rather than partial.
        if (it == values::dayNames.end()) {
            return {};
        }
        // Day numbers are the 1-based positions in dayNames.
        days.push_back(static_cast<int>(it - values::dayNames.begin()) + 1);
    }
    return days;
}

} // namespace

TeacherRecord TeacherRecord::parse(std::string_view line) {
    TeacherRecord record;
    record.assign(line);
    return record;
}

TeacherRecord TeacherRecord::newRow(std::string name) {
    TeacherRecord record;
    record.set(Name, std::move(name));
    record.set(WeekSpread, values::teacherWeekSpread().defaultValue());
    record.set(DaySpread, values::teacherDaySpread().defaultValue());
    record.set(DailyMaximum, values::teacherDailyMaximum().defaultValue());
    // The morning maximum uses the daily maximum's value set, as morningMaximum() does when
    // reading it back.
    record.set(MorningMaximum, values::teacherDailyMaximum().defaultValue());
    record.set(MorningDays, values::teacherMorningDays().defaultValue());
    record.set(Priority, values::priority().defaultValue());
    // Empty means no excluded teachers and no positions.
    record.set(ExclusiveTeachers, "");
    record.set(CrossGrade, values::teacherDaySeparation().defaultValue());
    record.set(CrossSubject, values::teacherDaySeparation().defaultValue());
    record.set(Unwanted, values::teacherUnwanted().defaultValue());
    record.set(NoonAdjacency, values::teacherNoonAdjacency().defaultValue());
    record.set(MorningAfternoon, values::teacherMorningAfternoon().defaultValue());
    record.set(AfternoonDays, std::string(values::automatic));
    record.set(EveningDays, std::string(values::automatic));
    record.set(DoubleKind, values::teacherDoubleKind().defaultValue());
    record.set(DoubleDays, std::string(values::automatic));
    return record;
}

int TeacherRecord::concentrationDays() const {
    return countOf(values::teacherWeekSpread(), text(WeekSpread));
}

TeacherRecord::DailyShape TeacherRecord::dailyShape() const {
    // The set's order, Consecutive then Spread, must match the enum.
    return static_cast<DailyShape>(values::teacherDaySpread().indexOf(text(DaySpread)));
}

int TeacherRecord::dailyMaximum() const {
    // The unit " 节" with its leading space is the form written when the value is set by subject.
    return countOf(values::teacherDailyMaximum(), text(DailyMaximum), " 节");
}

int TeacherRecord::morningMaximum() const {
    return countOf(values::teacherDailyMaximum(), text(MorningMaximum), " 节");
}

int TeacherRecord::morningDays() const {
    return countOf(values::teacherMorningDays(), text(MorningDays), " 天");
}

bool TeacherRecord::scheduledFirst() const { return text(Priority) == values::scheduleFirst; }

// Split at the first ":", as the scheduler does.
std::vector<std::string> TeacherRecord::exclusiveTeachers() const {
    const std::string& field = text(ExclusiveTeachers);
    // Without ":", find returns npos and substr keeps the whole field, so a names-only field still
    // yields its names.
    return listItems(std::string_view(field).substr(0, field.find(':')));
}

std::vector<std::string> TeacherRecord::exclusivePositions() const {
    const std::string& field = text(ExclusiveTeachers);
    const std::size_t colon = field.find(':');
    // A field without ":" has no positions.
    return colon == std::string::npos ? std::vector<std::string>{}
                                      : listItems(std::string_view(field).substr(colon + 1));
}

std::string TeacherRecord::exclusionText(const std::vector<std::string>& teachers,
                                         const std::vector<std::string>& positions) {
    // The ":" is always written, even when the positions list is empty.
    return listText(teachers) + ":" + listText(positions);
}

TeacherRecord::SameDayRule TeacherRecord::crossGrade() const {
    return static_cast<SameDayRule>(values::teacherDaySeparation().indexOf(text(CrossGrade)));
}

TeacherRecord::SameDayRule TeacherRecord::crossSubject() const {
    return static_cast<SameDayRule>(values::teacherDaySeparation().indexOf(text(CrossSubject)));
}

// The set is "无所谓", "平均分配", then "0 节" .. "10 节".
TeacherRecord::UnwantedRule TeacherRecord::unwantedRule() const {
    const std::size_t index = values::teacherUnwanted().indexOf(text(Unwanted));
    // Indexes 0 and 1 are rules of their own; every count entry, index 2 through 12, maps to
    // AtMost.
    return static_cast<UnwantedRule>(std::min<std::size_t>(index, 2));
}

int TeacherRecord::unwantedAtMost() const {
    const std::size_t index = values::teacherUnwanted().indexOf(text(Unwanted));
    // The count is the index less 2: index 2 ("0 节") gives 0, and index 5 gives 3.
    return index < 2 ? -1 : static_cast<int>(index) - 2;
}

TeacherRecord::NoonRule TeacherRecord::noonAdjacency() const {
    return static_cast<NoonRule>(values::teacherNoonAdjacency().indexOf(text(NoonAdjacency)));
}

TeacherRecord::HalfDayRule TeacherRecord::morningAfternoon() const {
    return static_cast<HalfDayRule>(
        values::teacherMorningAfternoon().indexOf(text(MorningAfternoon)));
}

std::vector<int> TeacherRecord::afternoonDays() const { return daysOf(text(AfternoonDays)); }

std::vector<int> TeacherRecord::eveningDays() const { return daysOf(text(EveningDays)); }

std::vector<int> TeacherRecord::doubleDays() const { return daysOf(text(DoubleDays)); }

std::string TeacherRecord::dayListText(const std::vector<int>& days) {
    std::string joined;
    for (int day : days) {
        // Numbers outside 1..dayNames.size() are skipped. So {1, 3} gives the first and third
        // names joined by ",", and {0} gives values::automatic.
        if (day < 1 || day > static_cast<int>(values::dayNames.size())) {
            continue;
        }
        if (!joined.empty()) {
            joined += ',';
        }
        joined += values::dayNames[static_cast<std::size_t>(day - 1)];
    }
    return joined.empty() ? std::string(values::automatic) : joined;
}

TeacherRecord::DoublePlacement TeacherRecord::doublePlacement() const {
    return static_cast<DoublePlacement>(values::teacherDoubleKind().indexOf(text(DoubleKind)));
}

bool TeacherRecord::isLocked() const { return text(Lock) == values::locked; }

bool TeacherRecord::setLocked(bool locked) {
    // Only a line of more than 18 fields is refused; a line of exactly 18 fields has its lock
    // overwritten.
    if (fieldCount() > Lock) {
        return false;
    }
    // Setting field 18 pads a shorter line with empty fields first.
    set(Lock, std::string(locked ? values::locked : values::unlocked));
    return true;
}

TeacherRecord TeacherRecord::withoutLock() const {
    TeacherRecord record;
    // Fields are copied one by one into a fresh record. Anything past field 17, including the
    // lock, is dropped, and a shorter line comes out padded to 17 fields.
    for (int n = 1; n <= FieldCount; ++n) {
        record.set(n, text(n));
    }
    return record;
}

} // namespace tabwright::document
