#pragma once

// Applies skins to every window of the application through its style sheet.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace tabwright::shell::ui {

// The look used when no skin file is chosen or found.
QString builtInStyleSheet();
void applyBuiltInSkin();

// Sets the file's text as the application's style sheet; false, and nothing changes, when the
// file cannot be read.
bool applyStyleSheetFile(const std::filesystem::path& styleSheet);

// Applies the skin a skin.ini describes; false, with the reason in error, when it is refused or
// its style sheet cannot be read. Nothing changes then.
bool applySkin(const std::filesystem::path& skinIni, std::string* error = nullptr);

// Start-up: the skin remembered in path.ini when its file exists and applies, else the built-in
// one.
void applyStartupSkin(const std::filesystem::path& settingsFile);

// The skin command with this caption: records the skin in path.ini and applies it. False when
// the skin is not installed (nothing is written then) or cannot be applied.
bool chooseSkin(std::string_view caption, const std::filesystem::path& dataFolder,
                const std::filesystem::path& settingsFile);

} // namespace tabwright::shell::ui
