/*
 * Reads, defaults and interprets the single settings line. Each importance field holds a stored
 * code whose position in values::importanceStored() is the Importance enum value. The period
 * fields are read as clamped or range-checked numbers.
 */
#include "tabwright/document/sections/settings_record.h"

#include "common/fields.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>

namespace tabwright::document {

namespace {

// A field without a number gives 0 instead of a negative value, so an unset range reads as {0, 0}.
int periodOf(const FieldRecord& record, int field) {
    return std::max(common::firstnumber(record.text(field)), 0);
}

} // namespace

SettingsRecord SettingsRecord::parse(std::string_view line) {
    SettingsRecord record;
    record.assign(line);
    return record;
}

SettingsRecord SettingsRecord::defaults() {
    SettingsRecord record;
    const std::string normal = values::importanceStored().defaultValue();
    for (Field field : {WeeklySplit, EarlyLate, CoursePriority, MixDifficulty, MixScience,
                        EvenSpread, TeacherDaySpread, TeacherPriority, VenuePriority}) {
        record.set(field, normal);
    }
    record.set(EarlyMorning, "3");
    record.set(EarlyAfternoon, "0");
    record.set(PlaceAll, std::string(values::on));
    for (Field field : {TeacherWeekSpread, CrossGrade, CrossSubject}) {
        record.set(field, normal);
    }
    for (Field field :
         {UnwantedMorningFrom, UnwantedMorningTo, UnwantedAfternoonFrom, UnwantedAfternoonTo}) {
        record.set(field, "0");
    }
    return record;
}

SettingsRecord::Importance SettingsRecord::importance(Field field) const {
    // A line of fewer than 13 fields predates TeacherWeekSpread, so that field counts as important
    // rather than normal.
    if (field == TeacherWeekSpread && fieldCount() < TeacherWeekSpread) {
        return Importance::Important;
    }
    return static_cast<Importance>(values::importanceStored().indexOf(text(field)));
}

// The enum value indexes the stored values; for example, MostImportant (3) writes the fourth
// entry.
void SettingsRecord::setImportance(Field field, Importance importance) {
    set(field, values::importanceStored().values[static_cast<std::size_t>(importance)]);
}

int SettingsRecord::earlyMorningPeriods() const {
    // A value outside 1..7 or without a number gives 3; for example, "9" reads as 3.
    return common::integerInRange(text(EarlyMorning), 1, 7, 3);
}

int SettingsRecord::earlyAfternoonPeriods() const {
    // The default line stores "0", which lies within 0..6 and reads back as 0; the fallback of 1
    // applies only to a missing or out-of-range value.
    return common::integerInRange(text(EarlyAfternoon), 0, 6, 1);
}

// Only the exact "on" text counts; any other text means leave out lessons that harm quality.
bool SettingsRecord::placeAll() const { return text(PlaceAll) == values::on; }

SettingsRecord::PeriodRange SettingsRecord::unwantedMorning() const {
    return {periodOf(*this, UnwantedMorningFrom), periodOf(*this, UnwantedMorningTo)};
}

SettingsRecord::PeriodRange SettingsRecord::unwantedAfternoon() const {
    return {periodOf(*this, UnwantedAfternoonFrom), periodOf(*this, UnwantedAfternoonTo)};
}

} // namespace tabwright::document
