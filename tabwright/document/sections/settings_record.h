#pragma once

// The single line of "paikeset": the automatic-scheduling settings, 19 fields. Importance levels
// are stored as "1", "3", "5", "7" and shown as "正常", "重要", "非常重要", "最重要".

#include "tabwright/document/sections/field_record.h"

namespace tabwright::document {

class SettingsRecord : public FieldRecord {
public:
    enum Field {
        // Importance of course features.
        WeeklySplit = 1, // 周课时分配
        EarlyLate,       // 课程早晚
        CoursePriority,  // 课程优先
        MixDifficulty,   // 难易兼排
        MixScience,      // 文理兼排
        EvenSpread,      // 均匀分布
        // Importance of teacher and venue features.
        TeacherDaySpread, // 日课时分布
        TeacherPriority,  // 教师优先
        VenuePriority,    // 场地优先
        // The early periods: the first N of the morning and of the afternoon.
        EarlyMorning,
        EarlyAfternoon,
        // "1" place every lesson that does not clash, "0" leave out lessons that harm quality.
        PlaceAll,
        // More importance of teacher features.
        TeacherWeekSpread, // 周课时分布
        CrossGrade,        // 跨年级课程
        CrossSubject,      // 不同科目课
        // Periods no teacher wants, as from/to period numbers.
        UnwantedMorningFrom,
        UnwantedMorningTo,
        UnwantedAfternoonFrom,
        UnwantedAfternoonTo,
        FieldCount = UnwantedAfternoonTo
    };

    // In the order of values::importanceStored() and values::importanceShown().
    enum class Importance { Normal, Important, VeryImportant, MostImportant };

    struct PeriodRange {
        int from = 0;
        int to = 0;
        friend bool operator==(const PeriodRange&, const PeriodRange&) = default;
    };

    static SettingsRecord parse(std::string_view line);
    // What the settings dialog shows when the document has no settings yet: every importance
    // normal, the first 3 morning and no afternoon periods early, place everything, no unwanted
    // periods.
    static SettingsRecord defaults();

    // For the importance fields (1-9, 13-15): any text but "1", "3", "5", "7" is normal, except a
    // line too old to have field 13, whose teacher week spread counts as important.
    Importance importance(Field field) const;
    void setImportance(Field field, Importance importance);

    // 1..7; 3 when missing or out of range.
    int earlyMorningPeriods() const;
    // 0..6; 1 when missing or out of range.
    int earlyAfternoonPeriods() const;
    bool placeAll() const;
    // Period numbers, 0 when missing or without a number.
    PeriodRange unwantedMorning() const;
    PeriodRange unwantedAfternoon() const;

private:
    SettingsRecord() = default;
};

} // namespace tabwright::document
