// Writes the demo school: demo_school OUT.tz
#include "tools/demo_school/demo_school.h"

#include "tabwright/document/tz_file.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo_school OUT.tz\n";
        return 2;
    }
    const tabwright::document::ConditionDocument school = tabwright::tools::buildDemoSchool();
    // The document's lines go to writeTzFile together with std::nullopt; a failure prints its
    // error text and exits with 1, apart from the usage error's 2.
    const common::FileResult written =
        tabwright::document::writeTzFile(argv[1], {school.lines(), std::nullopt});
    if (!written.ok) {
        std::cerr << written.error << "\n";
        return 1;
    }
    return 0;
}
