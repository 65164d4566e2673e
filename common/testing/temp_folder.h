#pragma once

// A folder of the test's own under the system's temporary folder: made with mkdtemp, so test
// processes that ctest runs side by side never share one, and removed with everything in it when
// the process ends.

#include <filesystem>
#include <string_view>

namespace common::testing {

// A new, empty folder named prefix + "-" + six random characters.
std::filesystem::path uniqueTempFolder(std::string_view prefix);

} // namespace common::testing
