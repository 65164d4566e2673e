#pragma once

// One line of the teacher section: the name, sixteen teacher features and, optionally, the lock
// flag that the teacher timetable view keeps in field 18. Lines from older files may be shorter;
// their missing fields read as empty and so as the defaults.

#include "tabwright/document/sections/field_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

class TeacherRecord : public FieldRecord {
public:
    enum Field {
        Name = 1,
        WeekSpread,
        DaySpread,
        DailyMaximum,
        MorningMaximum,
        MorningDays,
        Priority,
        ExclusiveTeachers,
        CrossGrade,
        CrossSubject,
        Unwanted,
        NoonAdjacency,
        MorningAfternoon,
        AfternoonDays,
        EveningDays,
        DoubleKind,
        DoubleDays,
        // The fields of the teacher window; the lock flag follows only when it has been set.
        FieldCount = DoubleDays,
        Lock
    };

    // In the order of their value sets.
    enum class DailyShape { Consecutive, Spread };
    enum class SameDayRule { Indifferent, RatherNot, Never };
    enum class UnwantedRule { Indifferent, Evenly, AtMost };
    enum class NoonRule { Indifferent, Never, RatherNot };
    enum class HalfDayRule { Indifferent, RatherNotBoth, NeverBoth };
    enum class DoublePlacement {
        SameDayMornings,
        SameDayAfternoons,
        MorningAndAfternoon,
        DifferentDayMornings,
        DifferentDayAfternoons,
        Anywhere
    };

    static TeacherRecord parse(std::string_view line);
    // A new row of the teacher grid: the name and the defaults of all sixteen feature columns.
    static TeacherRecord newRow(std::string name);

    const std::string& name() const { return text(Name); }

    // Main lessons concentrated within 1..6 days; -1 for "较均匀" and any other text.
    int concentrationDays() const;
    DailyShape dailyShape() const;
    // A menu value "N节" or a value "N 节" set by subject gives N; -1 means automatic.
    int dailyMaximum() const;
    int morningMaximum() const;
    // "N 天" from the menu or set by subject gives N; -1 means automatic.
    int morningDays() const;
    bool scheduledFirst() const;

    // Field 8 is the names "A,B," then ":" then the position texts "1.4,2.4,". A field without
    // ":" holds names only.
    std::vector<std::string> exclusiveTeachers() const;
    std::vector<std::string> exclusivePositions() const;
    static std::string exclusionText(const std::vector<std::string>& teachers,
                                     const std::vector<std::string>& positions);

    SameDayRule crossGrade() const;
    SameDayRule crossSubject() const;
    UnwantedRule unwantedRule() const;
    // The "N 节" of UnwantedRule::AtMost; -1 for the other rules.
    int unwantedAtMost() const;
    NoonRule noonAdjacency() const;
    HalfDayRule morningAfternoon() const;

    // Day numbers 1..7 in stored order; empty for "自动" and for a list naming anything but days.
    std::vector<int> afternoonDays() const;
    std::vector<int> eveningDays() const;
    std::vector<int> doubleDays() const;
    // "自动" for no days, otherwise the day names joined by "," without a final comma.
    static std::string dayListText(const std::vector<int>& days);

    DoublePlacement doublePlacement() const;

    bool isLocked() const;
    // Sets field 18 as the teacher timetable view does: a shorter line is first padded to 17
    // fields. A line of more than 18 fields is not ours to reshape: left alone, returns false.
    bool setLocked(bool locked);
    // The line as the teacher window saves it: exactly fields 1-17, so the lock flag goes.
    TeacherRecord withoutLock() const;

private:
    TeacherRecord() = default;
};

} // namespace tabwright::document
