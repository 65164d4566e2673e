#pragma once

// The search stage: after the greedy passes, the lessons still missing are placed by ejection
// chains. A missing lesson goes to the regular period of its class where it displaces the fewest
// movable lessons, the engine's own rules deciding what may stand where; whatever it displaces is
// missing in turn and is placed the same way. A short tabu memory keeps a displaced lesson from
// going straight back. The best timetable seen is the one kept.
//
// Everything random draws from the run's generator and the search counts its steps, so the same
// seed gives the same timetable unless the time limit or the person stops it first.

#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tabwright::engine {

struct SearchOptions {
    double timeLimitSeconds = 60; // 0 or less: no time limit
    std::uint64_t maxSteps = 0;   // 0: no step limit
    // Wishes (the automatic day maxima, the unwanted-period quota) stay as hard as the rest.
    bool strictWishes = false;
    // Steps without a better timetable after which the search gives up; 0: never.
    std::uint64_t stallSteps = 50000;
    std::vector<int> classes; // the classes whose lessons may move; empty: every class
    bool selfStudy = true;    // early and evening self-study too, not only the regular periods
    // Plan lines (class, line) the search leaves where they are: the linked groups' lessons.
    std::vector<std::pair<int, int>> frozenLines;
};

// A wish the search broke to place a lesson that could not go anywhere else.
struct RelaxedWish {
    std::string className;
    std::string course;
    common::Position position;
    Rule rule = Rule::None;

    // "为排入初一(1)班“体育”（星期一上午第2节），放宽了“教师每天课时上限”"
    std::string text(const document::Week& week) const;
    friend bool operator==(const RelaxedWish&, const RelaxedWish&) = default;
};

// A lesson no timetable can hold, found before the search spends time on it.
struct ImpossibleLesson {
    std::string className;
    std::string course;
    std::string reason;
};

struct SearchOutcome {
    double missingBefore = 0;
    double missingAfter = 0;
    std::uint64_t steps = 0;
    bool timedOut = false;
    bool stopped = false;
    std::vector<RelaxedWish> relaxed;
    std::vector<ImpossibleLesson> impossible;
};

class LessonSearch {
public:
    LessonSearch(PlacementRules& rules, common::RandomSource& random, SearchOptions options);

    // Runs until nothing searchable is missing, a limit is reached or stop() says so (asked
    // between steps); the timetable is left at the best state found.
    SearchOutcome run(common::Progress& progress, const std::function<bool()>& stop = {});

    // The missing periods (regular and self-study) of the lines the search works on.
    double missing() const;

private:
    // One lesson as the search moves it: a plan line and the lines of its merged classes,
    // placed at one position together.
    struct Group {
        std::string course;
        std::vector<std::pair<int, int>> members; // (class, line), class order
    };
    struct Cell {
        int classIndex;
        common::Position position;
        classsheetinfm before;
    };
    // A lesson taken out to make room: the group, where it stood and its periods in one class.
    struct Freed {
        int group;
        common::Position at;
        int periods;
    };
    struct Attempt {
        bool placed = false;
        std::vector<Freed> freed;
        Rule relaxedRule = Rule::None;
    };
    struct Candidate {
        common::Position position;
        std::size_t cost; // the classes of the lessons displaced
        int tie;
    };
    // Where the logs of changed cells and missing counts stand, to roll back to.
    struct Mark {
        std::size_t cells;
        std::size_t counts;
    };

    void buildGroups();
    // The tables the search looks things up in: groups by course and by teacher, closed periods,
    // venues' classes, teachers whose automatic day maxima cannot hold.
    void buildLookups();
    double missingOf(int group, DayPart part) const;
    bool inScope(int classIndex) const;
    // Whether the class's own "不排" covers p.
    bool closed(int classIndex, common::Position p) const;
    // The group of the lesson in a cell when the search may move it, or -1.
    int movableGroup(int classIndex, common::Position p) const;
    // The groups standing in the way at p, or nothing when something that cannot move does.
    std::optional<std::vector<int>> blockers(int group, common::Position p) const;
    // The lessons whose removal would lift the refusal of a rule that looks at the rest of the
    // day or week (a teacher's day maximum, a teacher's days), or nothing.
    std::vector<std::pair<int, common::Position>> dayBlockers(int group, common::Position p,
                                                              Rule rule) const;
    // Takes the group's lesson at p out of every class of it, a double lesson or block whole;
    // answers the periods taken out of one class.
    int eject(int group, common::Position p, std::vector<Cell>& saved);
    // The missing periods per group and day part, kept as lessons move.
    void countOpen();
    // Whether the time limit has passed; looked at between steps and inside a chain.
    bool pastDeadline() const;
    std::size_t partIndex(int period) const;
    // Puts the group's lesson at p, displacing what stands in the way unless it is locked.
    Attempt tryPlace(int group, common::Position p, bool keepWishes, const std::vector<int>& locked,
                     bool clearDay);
    // The periods of the day part where the group may go, least displacement first.
    std::vector<Candidate> candidates(int group, DayPart part, bool useTabu);
    // Places the group and, recursively, everything it displaces; all or nothing.
    bool placeChain(int group, DayPart part, int depth, int& budget, std::vector<int>& locked);
    Mark mark() const;
    void rollback(Mark to);
    void addOpen(std::size_t index, double delta);
    bool step();
    std::vector<ImpossibleLesson> findImpossible();

    PlacementRules& m_rules;
    Engine& m_engine;
    common::RandomSource& m_random;
    SearchOptions m_options;
    std::vector<Group> m_groups;
    std::map<std::pair<int, int>, int> m_groupOf;                         // (class, line) -> group
    std::vector<bool> m_impossible;                                       // per group and part
    std::vector<std::vector<std::pair<int, std::string>>> m_teacherCells; // (class, course)
    std::vector<std::vector<int>> m_groupTeachers;                        // per group
    std::vector<std::vector<int>> m_venueClasses;                         // per venue
    std::vector<std::vector<bool>> m_closed;                         // per class and cell: "不排"
    std::vector<std::unordered_map<std::string, int>> m_courseGroup; // per class: course -> group
    std::vector<bool> m_loose;            // per group: a teacher's automatic day maxima cannot hold
    std::vector<std::size_t> m_displaced; // per group: times the walk displaced its lesson
    std::vector<bool> m_scope;            // per class
    std::map<std::pair<int, std::string>, std::uint64_t> m_tabu;  // (group, position) -> until
    std::map<std::pair<int, std::string>, RelaxedWish> m_relaxed; // (group, position) -> wish
    std::uint64_t m_steps = 0;
    std::vector<double> m_open; // per group and day part: the periods still missing
    double m_total = 0;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::vector<Cell> m_cells;                            // cells changed in this step
    std::vector<std::pair<std::size_t, double>> m_counts; // missing counts changed in this step
};

} // namespace tabwright::engine
