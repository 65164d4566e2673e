#pragma once

// Sessions for the window tests, each in a folder of the running test's own (the window tests run
// side by side): over an empty document, or over a copy of the demo timetable so saving never
// touches the example.

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "common/testing/temp_folder.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tabwright::conditions::ui::testing {

inline std::filesystem::path testFolder(const std::string& prefix) {
    return common::testing::uniqueTempFolder(prefix);
}

// A session over an empty document, its path.ini in a folder of the running test's own.
struct EmptySession {
    common::testing::ScriptedDialogs dialogs;
    common::SilentProgress progress;
    shell::Session session;

    explicit EmptySession(const std::string& prefix)
        : session(dialogs, progress, testFolder(prefix) / "path.ini") {}
};

struct DemoSession : EmptySession {
    explicit DemoSession(const std::string& prefix) : EmptySession(prefix) {
        namespace fs = std::filesystem;
        const fs::path folder = testFolder(prefix + "file_");
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = folder / "demo.tz";
        fs::copy_file(fs::path(TW_EXAMPLES_DIR) / "demo.tz", file);
        if (session.openFile(file) != shell::OpenOutcome::Opened) {
            throw std::runtime_error("the demo did not open");
        }
    }
};

} // namespace tabwright::conditions::ui::testing
