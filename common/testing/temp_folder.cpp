/*
 * Makes unique temporary folders with mkdtemp and remembers each one in a function-local static
 * list. At normal process exit, the list's destructor removes every folder with its contents.
 * Removal uses the error_code overload, so a failure is ignored instead of throwing during exit.
 */
#include "common/testing/temp_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace common::testing {

namespace {

// The folders made by this process, removed when it ends.
struct MadeFolders {
    std::vector<std::filesystem::path> folders;
    ~MadeFolders() {
        std::error_code ec;
        for (const std::filesystem::path& folder : folders) {
            std::filesystem::remove_all(folder, ec);
        }
    }
};

MadeFolders& madeFolders() {
    static MadeFolders made;
    return made;
}

} // namespace

std::filesystem::path uniqueTempFolder(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the real folder
    // name that is stored and returned.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    }
    madeFolders().folders.emplace_back(pattern);
    return pattern;
}

} // namespace common::testing
