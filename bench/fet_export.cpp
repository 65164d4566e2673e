// Writes a .tz school as a file for the open-source timetabler used as a speed peer, with the hard
// conditions the peer can hold (see fet_writer.h), or counts what a scheduled .tz placed in the
// same units.
// Usage: fet_export IN.tz OUT.fet      prints "PERIODS periods in ACTIVITIES activities"; what the
//                                      file cannot carry goes to the error stream
//        fet_export --placed OUT.tz    prints "PLACED PERIODS"
#include "bench/fet_writer.h"
#include "common/non_interactive_dialogs.h"
#include "tabwright/engine/school_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace tabwright;

int main(int argc, char** argv) {
    const bool placed = argc == 3 && std::strcmp(argv[1], "--placed") == 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: fet_export IN.tz OUT.fet | fet_export --placed OUT.tz\n");
        return 2;
    }
    const engine::SchoolRead read = engine::readSchool(argv[placed ? 2 : 1], {});
    if (!read.content) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return 2;
    }
    const document::ConditionDocument school(read.content->conditionLines);
    engine::Engine e;
    common::NonInteractiveDialogs dialogs;
    if (!engine::loadSchool(e, school, read.content->timetableLines, dialogs).ok) {
        std::fprintf(stderr, "the conditions do not initialise\n");
        return 1;
    }
    if (placed) {
        const bench::PeerCount count = bench::placedPeriods(e);
        std::printf("%d %d\n", count.placed, count.periods);
        return 0;
    }
    const bench::PeerFile file = bench::writePeerFile(e, school);
    std::ofstream out(argv[2], std::ios::binary);
    out << file.xml;
    out.close();
    for (const std::string& kind : file.notCarried) {
        std::fprintf(stderr, "not carried: %s\n", kind.c_str());
    }
    std::printf("%d periods in %d activities\n", file.periods, file.activities);
    return out ? 0 : 1;
}
