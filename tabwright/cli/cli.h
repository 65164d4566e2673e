#pragma once

// tabwright-cli: the scheduling engine's file commands without windows.
//
// Exit codes: 0 success, 1 the command failed, 2 bad usage or a file that cannot be read,
// 3 a password-protected file without the right password.

#include <iosfwd>
#include <string>
#include <vector>

namespace tabwright::cli {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tabwright::cli
