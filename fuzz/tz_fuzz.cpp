// Fuzz target: any bytes as a .tz file, then every content line through every section parser,
// then the open path: the engine initialised from the document, the class restrictions applied
// and the timetable block loaded and written again. Checks that nothing crashes or reads out of
// bounds, that records format back to their line, and that the line codec round-trips.
#include "common/non_interactive_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/sections/cell_line.h"
#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/exchange_record.h"
#include "tabwright/document/sections/hour_allocation_records.h"
#include "tabwright/document/sections/linked_group_records.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/settings_record.h"
#include "tabwright/document/sections/student_records.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/venue_record.h"
#include "tabwright/document/sections/week_record.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/timetable_block.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tabwright::document;

namespace {

// A failed check aborts, and the fuzzing engine reports that as a crash together with the input
// that caused it.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every record type must give back exactly the line it parsed, whatever the line holds. A line
// from any section, or garbage, has to survive parse and format unchanged.
template <typename Record> void roundTrip(const std::string& line) {
    check(Record::parse(line).format() == line);
}

// Each line goes through every parser, not only the parser for its own section, so each parser
// also meets input meant for other sections.
void exerciseLine(const std::string& line) {
    roundTrip<WeekRecord>(line);
    roundTrip<CourseRecord>(line);
    roundTrip<ClassRecord>(line);
    roundTrip<TeacherRecord>(line);
    roundTrip<VenueRecord>(line);
    roundTrip<TeachingGroupRecord>(line);
    roundTrip<LinkedMemberRecord>(line);
    roundTrip<HourGroupRecord>(line);
    roundTrip<HourAllocationRecord>(line);
    roundTrip<StudentRecord>(line);
    roundTrip<StudentGroupRecord>(line);
    roundTrip<SettingsRecord>(line);
    roundTrip<ExchangeRecord>(line);
    roundTrip<CellLine>(line);

    // The accessors below decode fields from whatever parse kept. Their results are discarded;
    // only crashes and out-of-bounds reads matter here.
    const WeekRecord week = WeekRecord::parse(line);
    (void)week.periodsPerDay();
    const TeacherRecord teacher = TeacherRecord::parse(line);
    (void)teacher.exclusiveTeachers();
    (void)teacher.exclusivePositions();
    (void)teacher.afternoonDays();
    (void)teacher.withoutLock().format();
    // A plan read in the old layout need not format back to its own line, so the round-trip check
    // runs only for the current layout.
    const PlanRecord plan = PlanRecord::parse(line);
    if (!plan.wasOldLayout()) {
        check(plan.format() == line);
    }
    (void)plan.weekly();
    (void)plan.doubleCount();
    (void)plan.morningPeriods();
    (void)plan.teacherGroup();
    (void)HourAllocationRecord::parse(line).items();
    (void)formatPositionItems(parsePositionItems({line}));

    // Encoding and then decoding must give back the original line for any content, and the decode
    // must not report failure.
    const std::optional<std::string> decoded = decodeLine(encodeLine(line));
    check(decoded && *decoded == line);
}

} // namespace

// Runs the whole pipeline on one input. Every path, including the early return for a refused file,
// returns 0, as the fuzzing engine expects.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TzReadResult read = parseTz(bytes);
    // A refused file must say why: no content together with an empty error aborts.
    if (!read.content) {
        check(!read.error.empty());
        return 0;
    }
    ConditionDocument document(read.content->conditionLines);
    {
        // The engine and dialogs exist only inside this block, so the document is exercised
        // afterwards on its own.
        tabwright::engine::Engine engine;
        // Every question is answered Yes, and "x" is offered as the only choice, so initialisation
        // runs unattended whatever it asks.
        common::NonInteractiveDialogs dialogs(common::Answer::Yes);
        dialogs.setChoices({"x"});
        // The restrictions, the timetable block and the second initialisation run only after a
        // successful first initialisation, because they work on engine state it fills.
        if (tabwright::engine::initialise(engine, document, dialogs).ok) {
            // One index per class in engine.classtable, from 0 to n-1; with three classes this
            // gives {0, 1, 2}.
            std::vector<int> all(engine.classtable.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                all[i] = static_cast<int>(i);
            }
            tabwright::engine::applyClassRestrictions(engine, document, all, 1,
                                                      engine.week.periodcount(), true);
            // A .tz file may lack the timetable block. Without it the block is only written out,
            // from whatever the engine holds.
            if (read.content->timetableLines) {
                tabwright::engine::loadTimetableBlock(engine, *read.content->timetableLines);
            }
            (void)tabwright::engine::timetableBlockLines(engine);
            // Initialising again carries the timetable over; with the first class gone and a
            // shorter week it is re-shaped and the vanished class's timetable is offered away.
            ConditionDocument changed = document;
            // The line after the section's first line is deleted only when the range runs past it.
            // A section without such a line is left as it is.
            const Marker classes = singletonSection(section::className);
            if (const auto range = changed.sectionRange(classes);
                range && range->last > range->first + 1) {
                changed.deleteRange(range->first + 1, range->first + 1);
            }
            changed.replaceSection(singletonSection(section::week), {"4|0|3|2|1|"});
            (void)tabwright::engine::initialise(engine, changed, dialogs);
            (void)tabwright::engine::timetableBlockLines(engine);
        }
        (void)tabwright::engine::teacherAssignmentList(document);
    }
    // The lines are read after the engine has run, so exerciseLine sees the document as
    // initialisation left it.
    for (const std::string& line : document.lines()) {
        exerciseLine(line);
    }
    (void)document.sectionLines(singletonSection(section::course));
    (void)document.singleLine(singletonSection(section::week));
    // These edits exercise adding to a list section and emptying a section. formatTz below writes
    // read.content, not this edited document.
    document.addLineToListSection(singletonSection(section::teachingGroup), "组|甲,|");
    document.replaceSection(singletonSection(section::course), {});
    // Writing the parsed content must succeed, and reading the written bytes must give the same
    // condition lines, so whatever the reader accepts round-trips through the writer.
    const TzWriteResult written = formatTz(*read.content);
    check(written.error.empty());
    const TzReadResult again = parseTz(written.bytes);
    check(again.content && again.content->conditionLines == read.content->conditionLines);
    return 0;
}
