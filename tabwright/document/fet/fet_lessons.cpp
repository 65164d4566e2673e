/*
 * Turns the file's activities into plan lines, then names and sizes them. groupActivities buckets
 * active activities by subject, teacher set, covered classes and group. nameCourses picks each
 * line's course in that line order, so earlier lines claim the plain subject course first.
 * blocksOf turns one line's durations into weekly periods and blocks of one length.
 */
#include "tabwright/document/fet/fet_lessons.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace tabwright::document::fet {

Lessons groupActivities(const FetSchool& school, const ClassMap& classes,
                        Unsupported& unsupported) {
    Lessons lessons;
    // Each split activity is a line of its own: its double lessons and single periods together
    // are what one plan line can hold, where several split activities may not be.
    std::map<std::tuple<std::string, std::vector<std::string>, std::vector<int>, int>, std::size_t>
        lineOf;
    lessons.lineOfActivity.assign(school.activities.size(), -1);
    for (std::size_t k = 0; k < school.activities.size(); ++k) {
        const FetActivity& a = school.activities[k];
        if (!a.active) {
            unsupported.add("未启用的活动（未导入）");
            continue;
        }
        if (a.students.empty()) {
            unsupported.add("没有学生的活动（未导入）");
            continue;
        }
        // classesOf.at throws for a student set the class map does not know; classes named by
        // several sets collapse into one ascending set.
        std::set<int> covered;
        for (const std::string& students : a.students) {
            const std::vector<int>& of = classes.classesOf.at(students);
            covered.insert(of.begin(), of.end());
        }
        std::vector<std::string> teachers;
        for (const std::string& t : a.teachers) {
            if (std::find(teachers.begin(), teachers.end(), t) == teachers.end()) {
                teachers.push_back(t);
            }
        }
        // The key uses a sorted copy so the same teachers in another order join one line, while
        // the line keeps the first activity's order, whose first teacher is the line's teacher.
        std::vector<std::string> sorted = teachers;
        std::sort(sorted.begin(), sorted.end());
        auto key = std::make_tuple(a.subject, sorted,
                                   std::vector<int>(covered.begin(), covered.end()), a.group);
        const auto [found, added] = lineOf.emplace(key, lessons.lines.size());
        if (added) {
            lessons.lines.push_back({a.subject, teachers, std::get<2>(key), {}, {}, {}});
        }
        lessons.lines[found->second].activities.push_back(k);
        lessons.lineOfActivity[k] = static_cast<int>(found->second);
        ++lessons.activities;
        // Each activity's duration is added once, however many classes it covers.
        lessons.periods += a.duration;
    }
    return lessons;
}

void nameCourses(std::vector<Line>& lines, NameTable& courses,
                 std::vector<std::pair<std::string, std::string>>& variants) {
    std::set<std::tuple<int, std::string, int>> taken; // class, subject, variant
    std::map<std::pair<std::string, int>, std::string> made;
    for (Line& line : lines) {
        const auto isTaken = [&](int variant) {
            return std::any_of(line.classes.begin(), line.classes.end(), [&](int c) {
                return taken.contains({c, line.subject, variant});
            });
        };
        // Each line takes the smallest variant free in all its classes: if class 1 already has a
        // math line, a merged math line of classes 1 and 2 takes variant 2 in both, though class 2
        // had variant 1 free.
        int variant = 1;
        while (isTaken(variant)) {
            ++variant;
        }
        for (int c : line.classes) {
            taken.insert({c, line.subject, variant});
        }
        // The subject must already be in the course table, since a null result is dereferenced.
        const std::string& subject = *courses.find(line.subject);
        if (variant == 1) {
            line.course = subject;
            continue;
        }
        // Made courses are shared per (subject, variant), so every class's second math line lands
        // on one course such as 数学（2）.
        std::string& course = made[{line.subject, variant}];
        if (course.empty()) {
            course = courses.addDerived(subject);
            variants.emplace_back(subject, course);
        }
        line.course = course;
    }
}

// Example with longestBlock 2 and durations {2, 2, 1, 3}: weekly 8, length 2, count 2, tooLong 1,
// shorter 0; with longestBlock 5 and {3, 2}: length 3, count 1, shorter 1.
Blocks blocksOf(const std::vector<int>& durations, int longestBlock) {
    Blocks blocks;
    for (int d : durations) {
        blocks.weekly += d;
        if (d <= longestBlock) {
            blocks.length = std::max(blocks.length, d);
        }
    }
    for (int d : durations) {
        if (d > longestBlock) {
            ++blocks.tooLong;
        } else if (d == blocks.length) {
            ++blocks.count;
        } else if (d > 1) {
            ++blocks.shorter;
        }
    }
    // With length 1 every single period matched it and was counted, so count is cleared.
    if (blocks.length == 1) {
        blocks.count = 0;
    }
    return blocks;
}

} // namespace tabwright::document::fet
