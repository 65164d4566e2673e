#pragma once

// What every tabwright-cli command shares: its arguments, exit codes, failure output and opening a
// (possibly password-protected) .tz file.

#include "tabwright/document/condition_document.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/engine/engine.h"
#include "tabwright/engine/initialisation.h"

#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tabwright::cli {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;
inline constexpr int kPassword = 3;

extern const char* const kUsageText;
extern const char* const kVersion;

// The usage lines of one command ("info", "schedule", ...); empty for an unknown command.
std::string commandUsage(const std::string& command);

struct Arguments {
    std::vector<std::string> positional;
    std::set<std::string> flags;                // --json, --yes, --no
    std::map<std::string, std::string> options; // --password TEXT, --seed S, -o OUT, ...
    std::string error;

    bool has(const std::string& flag) const { return flags.contains(flag); }
    std::optional<std::string> option(const std::string& name) const;
    bool json() const { return has("--json"); }
};

// args[0] is the command.
Arguments parseArguments(const std::vector<std::string>& args);

int fail(std::ostream& err, const std::string& message, int code);

struct OpenSchool {
    document::TzContent content;
    document::ConditionDocument document;
    engine::Engine engine;
    engine::InitResult init; // what initialising the conditions said
};

// Opens the file as the desktop program does: reads it, checks the --password of a protected
// file, initialises an engine on its conditions and loads its timetable; a timetable the
// conditions cannot load is kept to be written back unchanged. On a refused file the reason is
// printed and code set. With a fallback, conditions that do not initialise are refused too, with
// their reason (or the fallback when they give none).
std::optional<OpenSchool> openSchool(const std::string& path, const Arguments& a, std::ostream& err,
                                     int& code, const std::optional<std::string>& fallback = {});

// Message boxes break lines at "\r"; a terminal line does not.
std::string oneLine(std::string text);

// "A,B" as its names.
std::vector<std::string> nameList(const std::string& text);

int infoCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int resaveCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int explainCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int scheduleCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int checkCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int importFetCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int plansCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int viewCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int reportCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int freeTeachersCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int teachingLoadCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int exportBasicCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int importConditionsCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int templateCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int importTimetableCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int invigilateCommand(const Arguments& a, std::ostream& out, std::ostream& err);

} // namespace tabwright::cli
