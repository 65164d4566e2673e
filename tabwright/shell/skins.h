#pragma once

// Skins: the five skin commands, their description files (skin.ini) and the skin remembered in
// path.ini. Applying a style sheet is the windows' business; everything decided before that is
// here.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tabwright::shell {

struct SkinEntry {
    std::string_view caption; // menu caption of the skin command
    std::string_view folder;  // folder of its skin.ini under <data folder>/skins
};

// The five skin commands in menu order.
const std::array<SkinEntry, 5>& skinEntries();

// <dataFolder>/skins/<folder>/skin.ini for the command with this caption; nothing for an unknown
// caption. The file need not exist.
std::optional<std::filesystem::path> skinFile(std::string_view caption,
                                              const std::filesystem::path& dataFolder);

struct SkinChoice {
    std::optional<std::filesystem::path> skinFile; // set when the skin exists and is to be applied
    std::string settingsError; // path.ini could not be written (skin still applies)
};

// The skin command: when the chosen skin's skin.ini exists, its full path is recorded in
// path.ini ([face] facefile) and returned. A missing file changes nothing and writes nothing.
SkinChoice chooseSkin(std::string_view caption, const std::filesystem::path& dataFolder,
                      const std::filesystem::path& settingsFile);

struct SkinSheet {
    std::string name;                                // [skin] name, may be empty
    std::optional<std::filesystem::path> styleSheet; // absent when refused, with the reason
    std::string error;
};

// Reads a skin.ini: [skin] name=..., stylesheet=<file beside skin.ini>. A style sheet given as an
// absolute path or through ".." is refused so that a skin cannot reach outside its own folder.
SkinSheet readSkinFile(const std::filesystem::path& skinIni);

// Start-up: the skin.ini remembered in path.ini when that file exists; nothing means the
// built-in skin.
std::optional<std::filesystem::path> rememberedSkin(const std::filesystem::path& settingsFile);

} // namespace tabwright::shell
