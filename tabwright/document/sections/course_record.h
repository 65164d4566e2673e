#pragma once

// One line of the course section: the course name and its scheduling features.

#include "tabwright/document/sections/field_record.h"

#include <string>
#include <vector>

namespace tabwright::document {

class CourseRecord : public FieldRecord {
public:
    enum Field {
        Name = 1,
        WeeklyDistribution,
        TimeArrangement,
        MainSubject,
        Science,
        Priority,
        Progress,
        ExclusiveCourses,
        FieldCount = ExclusiveCourses
    };

    // In the order of their value sets.
    enum class Distribution { Automatic, MoreInMorning, MoreInAfternoon, Equal };
    enum class Timing { Automatic, Early, Late };

    static CourseRecord parse(std::string_view line);
    // A new row of the course window: the name and the defaults of every menu column.
    static CourseRecord newRow(std::string name);

    const std::string& name() const { return text(Name); }

    Distribution distribution() const;
    Timing timing() const;
    // Only "是" counts: the scheduler and the window's toggle read anything else as "不是",
    // although new rows start as main subjects.
    bool isMainSubject() const;
    bool isScience() const;
    bool scheduledFirst() const;
    bool sameProgress() const;
    // Courses that must not fall on the same day as this one.
    std::vector<std::string> exclusiveCourses() const;

private:
    CourseRecord() = default;
};

} // namespace tabwright::document
