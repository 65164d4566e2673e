/*
 * Dispatches a tabwright-cli argument list, command first, to one command function and returns
 * that function's exit code, writing results to out and complaints to err. Help and version
 * requests are answered before any parsing, and a help flag after the command prints only that
 * command's usage. Everything else is parsed once by parseArguments and handed to the command
 * named by args[0]. An unknown command or a parse error ends with the full usage text and kUsage.
 */
#include "tabwright/cli/cli.h"

#include "tabwright/cli/command_support.h"

#include <algorithm>
#include <ostream>

namespace tabwright::cli {

namespace {

// Only these exact spellings match; "-help" or "--HELP" fall through to parsing, where they are
// refused as unknown options.
bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // No command at all is a usage error, so the usage text goes to err rather than out.
    if (args.empty()) {
        err << kUsageText;
        return kUsage;
    }
    if (isHelp(args[0]) || args[0] == "help") {
        out << kUsageText;
        return kOk;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        out << "tabwright-cli " << kVersion << "\n";
        return kOk;
    }
    // "COMMAND --help" anywhere after the command: that command's usage, nothing run.
    if (std::any_of(args.begin() + 1, args.end(), isHelp)) {
        const std::string usage = commandUsage(args[0]);
        if (usage.empty()) {
            return fail(err, "未知命令 " + args[0] + "\n" + kUsageText, kUsage);
        }
        out << usage;
        return kOk;
    }
    // Parsing is shared by all commands, so a bad option is reported even when the command name
    // itself is unknown.
    const Arguments parsed = parseArguments(args);
    if (!parsed.error.empty()) {
        return fail(err, parsed.error + "\n" + kUsageText, kUsage);
    }
    if (args[0] == "info") {
        return infoCommand(parsed, out, err);
    }
    if (args[0] == "resave") {
        return resaveCommand(parsed, out, err);
    }
    if (args[0] == "explain") {
        return explainCommand(parsed, out, err);
    }
    if (args[0] == "schedule") {
        return scheduleCommand(parsed, out, err);
    }
    if (args[0] == "check") {
        return checkCommand(parsed, out, err);
    }
    if (args[0] == "view") {
        return viewCommand(parsed, out, err);
    }
    if (args[0] == "import-fet") {
        return importFetCommand(parsed, out, err);
    }
    if (args[0] == "report") {
        return reportCommand(parsed, out, err);
    }
    if (args[0] == "plans") {
        return plansCommand(parsed, out, err);
    }
    if (args[0] == "free-teachers") {
        return freeTeachersCommand(parsed, out, err);
    }
    if (args[0] == "teaching-load") {
        return teachingLoadCommand(parsed, out, err);
    }
    if (args[0] == "export-basic") {
        return exportBasicCommand(parsed, out, err);
    }
    if (args[0] == "import-conditions") {
        return importConditionsCommand(parsed, out, err);
    }
    if (args[0] == "template") {
        return templateCommand(parsed, out, err);
    }
    if (args[0] == "import-timetable") {
        return importTimetableCommand(parsed, out, err);
    }
    if (args[0] == "invigilate") {
        return invigilateCommand(parsed, out, err);
    }
    return fail(err, "未知命令 " + args[0] + "\n" + kUsageText, kUsage);
}

} // namespace tabwright::cli
