#pragma once

// The two check boxes of the scheduling settings that are not stored in the document: they live
// as long as the program runs and are read by the passes.

namespace tabwright::engine {

struct RunOptions {
    // "连堂课程只排1、2 或 3、4节": double lessons only in periods 1-2 or 3-4 of a day part.
    bool doublesInFixedPairs = false;
    // "早自习和第1节正课尽量连上": early self-study next to the first regular period.
    bool earlyNextToFirstPeriod = false;
    // After the passes, one more completion for the lessons still missing (slot-filling chain,
    // then the displacement chain). On unless turned off.
    bool finalCompletion = true;
    // After the final completion, a search that moves many lessons at once until every lesson is
    // placed, the time limit is reached or the person stops it.
    bool search = true;
    double searchSeconds = 60;
    // "严格遵守所有'尽量'条件": the search never relaxes a wish to place a lesson.
    bool strictWishes = false;
};

} // namespace tabwright::engine
