#pragma once

// One line of a class teaching plan ("classplan@" + class). Lines of 11 fields or fewer come from
// the older layout; they are read into the 17-field layout and always written that way.

#include "tabwright/document/sections/field_record.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::document {

enum class DoubleType { Consecutive, MaySplit, MorningAndAfternoon };

class PlanRecord : public FieldRecord {
public:
    enum Field {
        Course = 1,
        Teacher,
        Weekly,
        Venue,
        DoubleKind,
        DoubleCount,
        DoubleLength,
        MorningPeriods,
        CombinedClasses,
        SyncCourse,
        EarlyWeekly,
        EveningWeekly,
        MinDaysApart,
        MainSubject,
        Partner,
        TeacherGroup,
        StudentGroup,
        FieldCount = StudentGroup
    };
    static constexpr int kOldLayoutMaxFields = 11;

    static PlanRecord parse(std::string_view line);
    // A new row of the plan window: the course and the defaults of every menu column.
    static PlanRecord newRow(std::string course);

    // True when the line was read from the older layout (and so will be written differently).
    bool wasOldLayout() const { return m_oldLayout; }

    const std::string& course() const { return text(Course); }
    const std::string& teacher() const { return text(Teacher); }
    const std::string& venue() const { return text(Venue); }
    const std::string& partner() const { return text(Partner); }
    const std::string& studentGroup() const { return text(StudentGroup); }

    // Weekly morning-and-afternoon periods ("1.5节" is 1.5); -1 when the field has no number.
    double weekly() const;
    // An odd/even-week course: the weekly value has a half period.
    bool hasHalf() const;
    DoubleType doubleType() const;
    // -1 automatic, -2 no limit, 0 none, else that many double lessons.
    int doubleCount() const;
    // 0 when not set, else 2..5 periods back to back.
    int doubleLength() const;
    // -1 automatic, -2 all in the morning, else that many morning periods.
    int morningPeriods() const;
    std::vector<std::string> combinedClasses() const;
    // Empty when there is none.
    std::string syncCourse() const;
    int earlyWeekly() const;
    int eveningWeekly() const;
    // 0 when indifferent, else 1..3 days between lessons.
    int minDaysApart() const;
    // Nothing when the line leaves it to the course.
    std::optional<bool> mainSubject() const;
    std::vector<std::string> teacherGroup() const;

private:
    PlanRecord() = default;
    bool m_oldLayout = false;
};

} // namespace tabwright::document
