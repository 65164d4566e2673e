/*
 * Reads and builds the lines of a class teaching plan. parse lifts an older line of up to 11
 * fields into the 17-field layout by moving fields 5 onward one place right and filling the new
 * fields with their defaults, and newRow fills a fresh row in the same way. The getters turn each
 * field's stored text into a number, flag, list or sentinel. Most numeric getters look the text up
 * in the field's value set from values.h rather than reading the raw text, so a menu entry and its
 * number stay tied together.
 */
#include "tabwright/document/sections/plan_record.h"

#include "common/fields.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>
#include <cmath>

namespace tabwright::document {

namespace {

// The text is first mapped onto an entry of the set, and the number is read from that entry; an
// entry without digits, such as an automatic choice, gives the fallback passed in.
int numberIn(const ValueSet& set, const std::string& text, int automatic) {
    const std::string& value = set.values[set.indexOf(text)];
    const int number = common::firstnumber(value);
    return number >= 0 ? number : automatic;
}

} // namespace

PlanRecord PlanRecord::parse(std::string_view line) {
    PlanRecord record;
    record.assign(line);
    // A line without any field is no plan line of either layout; it is kept as it stands.
    if (record.fieldCount() > 0 && record.fieldCount() <= kOldLayoutMaxFields) {
        // Older layout: 1-4 as now, then count, length, morning, combined, sync, early, evening.
        const FieldRecord old = record;
        record.m_oldLayout = true;
        // Truncation keeps only fields 1-4; the copy taken just above still holds the old fields
        // 5-11 for the loop below.
        record.truncate(Venue);
        record.set(DoubleKind, values::planDoubleType().defaultValue());
        // Each old field moves one place right to make room for DoubleKind: old field 5 (the
        // count) becomes DoubleCount at 6, old field 7 (morning) becomes MorningPeriods at 8, and
        // old field 11 (evening) becomes EveningWeekly at 12.
        for (int oldField = 5; oldField <= kOldLayoutMaxFields; ++oldField) {
            record.set(oldField + 1, old.text(oldField));
        }
        record.set(MinDaysApart, values::planMinDaysApart().defaultValue());
        // Setting field 17 brings the line to the full layout; fields 14 to 16 stay empty.
        record.set(StudentGroup, "");
    }
    return record;
}

PlanRecord PlanRecord::newRow(std::string course) {
    PlanRecord record;
    record.set(Course, std::move(course));
    record.set(DoubleKind, values::planDoubleType().defaultValue());
    record.set(DoubleCount, values::planDoubleCount().defaultValue());
    record.set(MorningPeriods, values::planMorning().defaultValue());
    record.set(CombinedClasses, std::string(values::notCombined));
    record.set(SyncCourse, std::string(values::noSyncCourse));
    record.set(EarlyWeekly, values::planSelfStudy().defaultValue());
    record.set(EveningWeekly, values::planSelfStudy().defaultValue());
    record.set(MinDaysApart, values::planMinDaysApart().defaultValue());
    // Set last so that the row reaches field 17, with DoubleLength, MainSubject, Partner and
    // TeacherGroup left empty in between.
    record.set(StudentGroup, "");
    return record;
}

double PlanRecord::weekly() const { return common::firstdecimal(text(Weekly)); }

bool PlanRecord::hasHalf() const {
    const double value = weekly();
    // "1.5" leaves a remainder of 0.5 and so is half, while "2" is not; a field without a number
    // (-1) or with zero never counts as half.
    return value > 0 && std::fmod(value, 1.0) != 0.0;
}

DoubleType PlanRecord::doubleType() const {
    // The text's position in the planDoubleType set becomes the enum value, so the set must keep
    // the order Consecutive, MaySplit, MorningAndAfternoon.
    return static_cast<DoubleType>(values::planDoubleType().indexOf(text(DoubleKind)));
}

int PlanRecord::doubleCount() const {
    const std::string& value = text(DoubleCount);
    // The two word entries are tested before numberIn, which would turn an entry without digits
    // into -1 (automatic).
    if (value == values::unlimitedDoubles) {
        return -2;
    }
    if (value == values::noDoubles) {
        return 0;
    }
    return numberIn(values::planDoubleCount(), value, -1);
}

int PlanRecord::doubleLength() const {
    return numberIn(values::planDoubleLength(), text(DoubleLength), 0);
}

int PlanRecord::morningPeriods() const {
    // Likewise, "all in the morning" is caught before numberIn could read it as automatic.
    if (text(MorningPeriods) == values::allInMorning) {
        return -2;
    }
    return numberIn(values::planMorning(), text(MorningPeriods), -1);
}

std::vector<std::string> PlanRecord::combinedClasses() const {
    const std::string& value = text(CombinedClasses);
    // notCombined yields an empty list; any other text is split as a list of class names.
    return value == values::notCombined ? std::vector<std::string>{} : listItems(value);
}

std::string PlanRecord::syncCourse() const {
    const std::string& value = text(SyncCourse);
    return value == values::noSyncCourse ? std::string{} : value;
}

// Self-study counts are read as numbers, as the scheduler reads them, so a typed "12节" counts.
int PlanRecord::earlyWeekly() const { return std::max(0, common::firstnumber(text(EarlyWeekly))); }

int PlanRecord::eveningWeekly() const {
    return std::max(0, common::firstnumber(text(EveningWeekly)));
}

int PlanRecord::minDaysApart() const {
    // With a fallback of 0, a menu entry without digits reads as indifferent.
    return numberIn(values::planMinDaysApart(), text(MinDaysApart), 0);
}

std::optional<bool> PlanRecord::mainSubject() const {
    const std::string& value = text(MainSubject);
    if (value == values::yes) {
        return true;
    }
    if (value == values::no) {
        return false;
    }
    return std::nullopt;
}

std::vector<std::string> PlanRecord::teacherGroup() const {
    // This field separates its names with '&' rather than the default list separator.
    return listItems(text(TeacherGroup), '&');
}

} // namespace tabwright::document
