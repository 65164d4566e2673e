// The search stage alone: on generated schools whose timetable is emptied after the fixed lessons,
// the search places every regular lesson from nothing. Prints the lessons it had to place, the
// steps and time it took, the time per step as a multiple of one initialisation (so the figure
// compares across machines) and what was left.
// Usage: search_bench [seconds per school]
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/rules/placement_rules.h"
#include "tabwright/engine/search/lesson_search.h"
#include "tools/schoolgen/school_generator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;
using namespace tabwright;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    std::printf("%-10s %9s %8s %10s %12s %9s %8s\n", "school", "lessons", "steps", "ms",
                "step/init", "left", "relaxed");
    using Level = tools::SchoolSpec::Level;
    const std::pair<const char*, Level> levels[] = {
        {"primary", Level::Primary}, {"junior", Level::Junior}, {"senior", Level::Senior}};
    for (const auto& [name, level] : levels) {
        for (int perGrade : {2, 4}) {
            const document::ConditionDocument school =
                tools::generateSchool(tools::SchoolSpec::forLevel(level, perGrade, 1));
            common::NonInteractiveDialogs dialogs;
            engine::Engine e;
            auto start = Clock::now();
            engine::initialise(e, school, dialogs);
            const double initMs = msSince(start);
            engine::PlacementRules rules(e, school);
            common::RandomSource random(1);
            common::SilentProgress progress;
            engine::SearchOptions options;
            options.timeLimitSeconds = seconds;
            engine::LessonSearch search(rules, random, options);
            const double before = search.missing();
            start = Clock::now();
            const engine::SearchOutcome outcome = search.run(progress);
            const double ms = msSince(start);
            std::printf("%-7s x%-2d %9.0f %8llu %10.1f %12.1f %9.0f %8zu\n", name, perGrade, before,
                        static_cast<unsigned long long>(outcome.steps), ms,
                        outcome.steps > 0 ? ms / static_cast<double>(outcome.steps) / initMs : 0.0,
                        outcome.missingAfter, outcome.relaxed.size());
        }
    }
    return 0;
}
