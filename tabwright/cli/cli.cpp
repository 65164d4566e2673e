#include "tabwright/cli/cli.h"

#include "tabwright/cli/command_support.h"

#include <ostream>

namespace tabwright::cli {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsageText;
        return args.empty() ? kUsage : kOk;
    }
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
    return fail(err, "未知命令 " + args[0] + "\n" + kUsageText, kUsage);
}

} // namespace tabwright::cli
