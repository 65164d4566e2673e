/*
 * Maps one course line to typed scheduling features: menu fields are read back as positions in
 * their value sets, yes/no fields by comparison with the yes text, and newRow fills each menu
 * column with its set's default.
 */
#include "tabwright/document/sections/course_record.h"

#include "tabwright/document/sections/values.h"

namespace tabwright::document {

CourseRecord CourseRecord::parse(std::string_view line) {
    CourseRecord record;
    record.assign(line);
    return record;
}

CourseRecord CourseRecord::newRow(std::string name) {
    CourseRecord record;
    record.set(Name, std::move(name));
    record.set(WeeklyDistribution, values::courseWeeklyDistribution().defaultValue());
    record.set(TimeArrangement, values::courseTimeArrangement().defaultValue());
    record.set(MainSubject, values::courseMainSubject().defaultValue());
    record.set(Science, values::courseScience().defaultValue());
    record.set(Priority, values::priority().defaultValue());
    record.set(Progress, values::courseProgress().defaultValue());
    record.set(ExclusiveCourses, "");
    return record;
}

CourseRecord::Distribution CourseRecord::distribution() const {
    // The enumerators are declared in the order of the value set, so the matched text's index is
    // the enumerator: the set's fourth text gives Equal.
    return static_cast<Distribution>(
        values::courseWeeklyDistribution().indexOf(text(WeeklyDistribution)));
}

CourseRecord::Timing CourseRecord::timing() const {
    return static_cast<Timing>(values::courseTimeArrangement().indexOf(text(TimeArrangement)));
}

bool CourseRecord::isMainSubject() const { return text(MainSubject) == values::yes; }

bool CourseRecord::isScience() const { return text(Science) == values::yes; }

bool CourseRecord::scheduledFirst() const { return text(Priority) == values::scheduleFirst; }

bool CourseRecord::sameProgress() const {
    // Only the progress set's second text (index 1) means same progress; every other text, the
    // first included, reads as false.
    return values::courseProgress().indexOf(text(Progress)) == 1;
}

std::vector<std::string> CourseRecord::exclusiveCourses() const {
    // Read as a comma list, each course followed by a comma, as in "数学,物理,".
    return listItems(text(ExclusiveCourses));
}

} // namespace tabwright::document
