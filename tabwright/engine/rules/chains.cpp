// The rule chains: fixed orders of the rules, the first refusal winning.
#include "tabwright/engine/rules/placement_rules.h"

namespace tabwright::engine {

using common::Position;

namespace {

using Check = bool (PlacementRules::*)(int, int, Position, std::string&);

// Pairs a rule with the member check that decides it, so each chain can be written as a plain list
// of rules.
struct Step {
    Rule rule;
    Check check;
};

// Maps each rule to its check. TeacherDayMaxima and None get a null check: runChain calls
// teacherDayMaxima itself, and None has no check at all, so None must not appear in any chain
// order, since calling through the null member pointer is undefined.
Step step(Rule rule) {
    switch (rule) {
    case Rule::VenueCapacity:
        return {rule, &PlacementRules::venueCapacity};
    case Rule::TeacherConflicts:
        return {rule, &PlacementRules::teacherConflicts};
    case Rule::WeeklyCount:
        return {rule, &PlacementRules::weeklyCount};
    case Rule::MorningAfternoonQuota:
        return {rule, &PlacementRules::morningAfternoonQuota};
    case Rule::SameDayGradesAndSubjects:
        return {rule, &PlacementRules::sameDayGradesAndSubjects};
    case Rule::PositionLimits:
        return {rule, &PlacementRules::positionLimits};
    case Rule::SpacingDays:
        return {rule, &PlacementRules::spacingDays};
    case Rule::UnwantedPeriods:
        return {rule, &PlacementRules::unwantedPeriods};
    case Rule::NoonAdjacency:
        return {rule, &PlacementRules::noonAdjacency};
    case Rule::ConcentratedDays:
        return {rule, &PlacementRules::concentratedDays};
    case Rule::MorningOrAfternoonOnly:
        return {rule, &PlacementRules::morningOrAfternoonOnly};
    case Rule::HourAllocation:
        return {rule, &PlacementRules::hourAllocation};
    case Rule::BlockShape:
        return {rule, &PlacementRules::blockShape};
    case Rule::ClassBlocked:
        return {rule, &PlacementRules::classBlocked};
    case Rule::SelfStudyQuota:
        return {rule, &PlacementRules::selfStudyQuota};
    case Rule::TeacherDayMaxima:
    case Rule::None:
        break;
    }
    return {rule, nullptr};
}

} // namespace

// Runs rules in order; the day maxima take the line's own teacher here.
static Verdict runChain(PlacementRules& rules, std::initializer_list<Rule> order, int c, int l,
                        Position p, bool clearsCandidate) {
    // A default verdict is what comes back when every rule in the order passes.
    Verdict verdict;
    // Rules run strictly in the listed order and the first refusal stops the loop, so that rule
    // and its message become the verdict and later rules never run. This matters because
    // positionLimits changes the line's score and teacherConflicts sets m_movable only when they
    // are reached.
    for (Rule rule : order) {
        std::string message;
        // TeacherDayMaxima has no Check pointer, so it is called here directly with the
        // four-argument form.
        const bool allowed = rule == Rule::TeacherDayMaxima
                                 ? rules.teacherDayMaxima(c, l, p, message)
                                 : (rules.*step(rule).check)(c, l, p, message);
        if (!allowed) {
            verdict = {false, rule, std::move(message)};
            break;
        }
    }
    // Chains that clear the candidate flag mark a refused line as no longer a candidate, writing
    // through a const_cast into the engine's plan line. A null line from planLineOf is left alone
    // and the verdict is still returned.
    if (!verdict.allowed && clearsCandidate) {
        if (const classplaninfm* line = rules.engine().planLineOf(c, l)) {
            const_cast<classplaninfm*>(line)->candidate = false;
        }
    }
    return verdict;
}

// The full chain for filling an empty slot, with the weekly count, the day maxima and the wish
// rules; a refusal clears the line's candidate flag.
Verdict PlacementRules::slotFillingCheck(int c, int l, Position p) {
    using enum Rule;
    return runChain(*this,
                    {VenueCapacity, TeacherConflicts, WeeklyCount, TeacherDayMaxima,
                     MorningAfternoonQuota, SameDayGradesAndSubjects, PositionLimits, SpacingDays,
                     UnwantedPeriods, NoonAdjacency, ConcentratedDays, MorningOrAfternoonOnly,
                     HourAllocation},
                    c, l, p, true);
}

// The slot-filling chain without WeeklyCount, so a line whose week is already full can still pass
// at a new position.
Verdict PlacementRules::reschedulingCheck(int c, int l, Position p) {
    using enum Rule;
    return runChain(*this,
                    {VenueCapacity, TeacherConflicts, TeacherDayMaxima, MorningAfternoonQuota,
                     SameDayGradesAndSubjects, PositionLimits, SpacingDays, UnwantedPeriods,
                     NoonAdjacency, ConcentratedDays, MorningOrAfternoonOnly, HourAllocation},
                    c, l, p, true);
}

Verdict PlacementRules::teacherCentredCheck(int c, int l, Position p) {
    using enum Rule;
    // Cleared before either branch. In the regular chain TeacherConflicts runs last, so when an
    // earlier rule refuses it never runs and would otherwise leave a stale movable lesson behind.
    m_movable = {};
    // Regular periods also run BlockShape and ClassBlocked and put TeacherConflicts last; this
    // check never clears the candidate flag.
    if (m_engine.week.isRegular(p.period)) {
        return runChain(*this,
                        {VenueCapacity, BlockShape, WeeklyCount, TeacherDayMaxima,
                         MorningAfternoonQuota, SameDayGradesAndSubjects, PositionLimits,
                         ClassBlocked, SpacingDays, UnwantedPeriods, NoonAdjacency,
                         ConcentratedDays, MorningOrAfternoonOnly, HourAllocation,
                         TeacherConflicts},
                        c, l, p, false);
    }
    // Early and evening periods: the self-study quota decides first, then only venue, class block,
    // position limits and teacher conflicts apply.
    Verdict verdict = runChain(*this, {SelfStudyQuota}, c, l, p, false);
    if (!verdict.allowed) {
        verdict.message.clear(); // silent in this chain
        return verdict;
    }
    return runChain(*this, {VenueCapacity, ClassBlocked, PositionLimits, TeacherConflicts}, c, l, p,
                    false);
}

// First a chain without the day maxima, unwanted periods, morning-or-afternoon only and hour
// allocation, which clears the candidate flag on refusal; the last two checks then run by hand
// below.
Verdict PlacementRules::groupPlacementCheck(int c, int l, Position p) {
    using enum Rule;
    Verdict verdict = runChain(*this,
                               {VenueCapacity, TeacherConflicts, WeeklyCount, MorningAfternoonQuota,
                                SameDayGradesAndSubjects, PositionLimits, SpacingDays,
                                NoonAdjacency, ConcentratedDays},
                               c, l, p, true);
    if (!verdict.allowed) {
        return verdict;
    }
    // Writable so the checks below can clear the candidate flag themselves, as runChain would.
    classplaninfm* plan = const_cast<classplaninfm*>(m_engine.planLineOf(c, l));
    if (!plan) {
        return verdict;
    }
    // Morning-or-afternoon only refuses unless the teacher's double lessons are "上、下午".
    std::string message;
    if (!morningOrAfternoonOnly(c, l, p, message)) {
        // A refusal is ignored only when the line's own teacher places double lessons across
        // morning and afternoon; a line with no own teacher (negative index) always takes the
        // refusal.
        const bool splitDoubles =
            plan->teacherIndex >= 0 &&
            m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)].linkType ==
                DoublePlacement::MorningAndAfternoon;
        if (!splitDoubles) {
            plan->candidate = false;
            return {false, MorningOrAfternoonOnly, message};
        }
    }
    // The day maxima for each teacher of the line that has a maximum set.
    for (int t : teachersOf(*plan)) {
        const teacherinfm& teacher = m_engine.teachertable[static_cast<std::size_t>(t)];
        // -1 in both fields means no maximum is set, and such teachers are skipped, unlike
        // runChain, which always checks the line's own teacher.
        if (teacher.maxPerDay == -1 && teacher.maxPerMorning == -1) {
            continue;
        }
        message.clear();
        if (!teacherDayMaxima(c, l, p, message, t)) {
            plan->candidate = false;
            return {false, TeacherDayMaxima, message};
        }
    }
    return verdict;
}

// The block shape goes first, and only for lines with a double-lesson limit. With keepWishes the
// full slot-filling order runs; otherwise UnwantedPeriods and the day maxima leave the chain, and
// only maxima a teacher set are checked below. This check never clears the candidate flag.
Verdict PlacementRules::searchCheck(int c, int l, Position p, bool keepWishes) {
    using enum Rule;
    const classplaninfm* plan = m_engine.planLineOf(c, l);
    // The periods of a double lesson or a block stay together.
    std::string message;
    if (plan && plan->linkLimit != DoubleLimit::None && !blockShape(c, l, p, message)) {
        return {false, BlockShape, message};
    }
    if (keepWishes) {
        return runChain(*this,
                        {VenueCapacity, TeacherConflicts, WeeklyCount, TeacherDayMaxima,
                         MorningAfternoonQuota, SameDayGradesAndSubjects, PositionLimits,
                         SpacingDays, UnwantedPeriods, NoonAdjacency, ConcentratedDays,
                         MorningOrAfternoonOnly, HourAllocation},
                        c, l, p, false);
    }
    Verdict verdict =
        runChain(*this,
                 {VenueCapacity, TeacherConflicts, WeeklyCount, MorningAfternoonQuota,
                  SameDayGradesAndSubjects, PositionLimits, SpacingDays, NoonAdjacency,
                  ConcentratedDays, MorningOrAfternoonOnly, HourAllocation},
                 c, l, p, false);
    // A refusal, or a missing plan line and so no teachers, ends the check here.
    if (!verdict.allowed || !plan) {
        return verdict;
    }
    // A maximum the teacher set is kept; the automatic one is a wish.
    for (int t : teachersOf(*plan)) {
        const teacherinfm& teacher = m_engine.teachertable[static_cast<std::size_t>(t)];
        message.clear();
        if ((teacher.maxPerDay != -1 || teacher.maxPerMorning != -1) &&
            !teacherDayMaxima(c, l, p, message, t)) {
            return {false, TeacherDayMaxima, message};
        }
    }
    return verdict;
}

Verdict PlacementRules::linkedGroupCheck(int c, int l, Position p) {
    using enum Rule;
    // The chain for linked groups leaves out the day maxima, the morning quota,
    // morning-or-afternoon only and hour allocation; a refusal clears the candidate flag.
    return runChain(*this,
                    {VenueCapacity, TeacherConflicts, WeeklyCount, SameDayGradesAndSubjects,
                     PositionLimits, SpacingDays, UnwantedPeriods, NoonAdjacency, ConcentratedDays},
                    c, l, p, true);
}

Verdict PlacementRules::selfStudyCheck(int c, int l, Position p) {
    using enum Rule;
    // The quota comes first; on regular periods it always passes, so there only teacher conflicts,
    // venue capacity and position limits decide.
    return runChain(*this, {SelfStudyQuota, TeacherConflicts, VenueCapacity, PositionLimits}, c, l,
                    p, false);
}

} // namespace tabwright::engine
