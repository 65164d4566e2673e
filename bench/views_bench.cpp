// The timetable view's two everyday actions against one engine initialisation, on a generated
// 60-class school after a full run: the first click (the candidates marked for a lesson) and an
// exchange (the second click on a candidate), each as a ratio to the initialisation (target < 1).
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/shell/session.h"
#include "tabwright/views/timetable_view.h"
#include "tools/schoolgen/school_generator.h"

#include <chrono>
#include <cstdio>

using namespace tabwright;
using Clock = std::chrono::steady_clock;

namespace {

// Milliseconds since start, on the steady clock, so a change to the system clock during a run
// cannot skew a measurement.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
    common::NonInteractiveDialogs dialogs;
    common::SilentProgress progress;
    shell::Session session(dialogs, progress, "/nonexistent/path.ini");
    session.document() =
        tools::generateSchool(tools::SchoolSpec::forLevel(tools::SchoolSpec::Level::Junior, 20, 1));
    // Every later step needs an initialised engine, so a school that fails here ends the run with
    // exit code 1.
    if (!session.initialiseEngine().ok) {
        std::fprintf(stderr, "views_bench: the generated school does not initialise\n");
        return 1;
    }
    {
        common::RandomSource random(1);
        engine::RunOptions options;
        options.searchSeconds = 10;
        // Runs N22Click once, with a fixed seed and a 10-second search limit, so that the class
        // view below opens on this timetable; the braces keep the seed and options local.
        engine::SchedulingCommands(session.engine(), session.document(), dialogs, progress, random,
                                   options)
            .N22Click();
    }
    // Twenty initialisations, each into a fresh Engine so the session's timetable stays untouched,
    // averaged into the unit that both view actions are divided by.
    constexpr int kRuns = 20;
    double initMs = 0;
    for (int i = 0; i < kRuns; ++i) {
        engine::Engine e;
        const auto start = Clock::now();
        engine::initialise(e, session.document(), dialogs);
        initMs += msSince(start);
    }
    initMs /= kRuns;

    views::ViewSettings settings;
    views::TimetableView view(session, settings, 1);
    const engine::Engine& e = session.engine();
    // The middle class of classtable, e.g. index 30 of 60 classes.
    if (!view.openFor(views::ViewMode::Class, e.classtable[e.classtable.size() / 2].name)) {
        std::fprintf(stderr, "views_bench: the class view does not open\n");
        return 1;
    }
    views::Adjustment& adjust = view.adjustment();
    const int c = view.classIndex();
    double clickMs = 0;
    double swapMs = 0;
    int clicks = 0;
    int swaps = 0;
    // Every day and every period from the first morning to the last afternoon; cells that are
    // empty or have no course are skipped, so every timed click lands on a lesson.
    for (int d = 1; d <= e.week.daycount; ++d) {
        for (int p = e.week.firstMorning(); p <= e.week.lastAfternoon(); ++p) {
            const engine::classsheetinfm* cell = e.cell(c, {d, p});
            if (!cell || cell->course.empty()) {
                continue;
            }
            auto start = Clock::now();
            adjust.click({d, p});
            clickMs += msSince(start);
            ++clicks;
            std::string target;
            // The first candidate that parses as a position with a day inside the week becomes the
            // target; any other candidate is passed over.
            for (const std::string& candidate : adjust.candidates()) {
                const auto at = common::parsePosition(candidate);
                if (at && at->day <= e.week.daycount) {
                    target = candidate;
                    break;
                }
            }
            // With no usable candidate the selection is cleared, so the next cell's first click
            // starts from nothing.
            if (target.empty()) {
                adjust.clearSelection();
                continue;
            }
            start = Clock::now();
            const bool swapped = adjust.click(*common::parsePosition(target));
            swapMs += msSince(start);
            // A successful exchange is undone straight away, so each cell is clicked on the same
            // timetable; a refused one only clears the selection.
            if (swapped) {
                ++swaps;
                adjust.undo();
            } else {
                adjust.clearSelection();
            }
        }
    }
    // Both averages divide by these counts, so a run with nothing clicked or exchanged stops here
    // instead of dividing by zero.
    if (clicks == 0 || swaps == 0) {
        std::fprintf(stderr, "views_bench: no lesson to click or exchange\n");
        return 1;
    }
    clickMs /= clicks;
    swapMs /= swaps;
    std::printf("%-26s %10s %10s\n", "60 classes", "ms", "x init");
    std::printf("%-26s %10.3f %10s\n", "initialisation", initMs, "1.00");
    std::printf("%-26s %10.3f %10.2f   (%d lessons)\n", "first click (candidates)", clickMs,
                clickMs / initMs, clicks);
    std::printf("%-26s %10.3f %10.2f   (%d exchanges)\n", "exchange (second click)", swapMs,
                swapMs / initMs, swaps);
    return 0;
}
