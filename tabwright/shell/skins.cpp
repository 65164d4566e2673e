/*
 * Maps skin menu captions to skin.ini files under the data folder, records the chosen file in a
 * settings INI under [face] facefile, and reads a skin.ini to find the style sheet beside it.
 * chooseSkin resolves the path through skinFile and writes the settings file only when the stored
 * value would change. rememberedSkin reads that same key back at start-up, and the path it returns
 * is what readSkinFile takes.
 */
#include "tabwright/shell/skins.h"

#include "common/ini_file.h"

#include <system_error>

namespace fs = std::filesystem;

namespace tabwright::shell {

namespace {

// Returns false instead of throwing when the path cannot be examined; the error code is dropped,
// so a missing file and an unreadable one look the same to callers.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

const std::array<SkinEntry, 5>& skinEntries() {
    // Built once on first call; the returned reference stays valid for the program's life, and
    // skinFile compares captions against it exactly.
    static const std::array<SkinEntry, 5> entries{{
        {"缤纷世界", "skin"},
        {"蓝色恋人", "skin2"},
        {"金属之光", "skin3"},
        {"激情岁月", "skin4"},
        {"成熟人生", "skin5"},
    }};
    return entries;
}

std::optional<fs::path> skinFile(std::string_view caption, const fs::path& dataFolder) {
    for (const SkinEntry& entry : skinEntries()) {
        if (entry.caption == caption) {
            // The first matching caption wins; the path is built whether or not the file exists.
            return dataFolder / "skins" / fs::path(entry.folder) / "skin.ini";
        }
    }
    return std::nullopt;
}

SkinChoice chooseSkin(std::string_view caption, const fs::path& dataFolder,
                      const fs::path& settingsFile) {
    SkinChoice choice;
    const std::optional<fs::path> file = skinFile(caption, dataFolder);
    // An unknown caption or a missing file returns an empty choice before the settings file is
    // loaded, so nothing is written.
    if (!file || !isRegularFile(*file)) {
        return choice;
    }
    std::error_code ec;
    // If no absolute form can be made, the path as given is kept and the choice still goes ahead.
    fs::path full = fs::absolute(*file, ec);
    if (ec) {
        full = *file;
    }
    full = full.lexically_normal();
    choice.skinFile = full;

    common::IniFile ini = common::IniFile::load(settingsFile);
    // generic_string uses '/' separators, so the stored text and the comparison below are the same
    // on every platform.
    const std::string value = full.generic_string();
    // Skips the save when the same skin is chosen again.
    if (ini.value("face", "facefile") == value) {
        return choice;
    }
    ini.setValue("face", "facefile", value);
    if (settingsFile.has_parent_path()) {
        fs::create_directories(settingsFile.parent_path(), ec); // the save reports any failure
    }
    const common::FileResult saved = ini.save(settingsFile);
    // The skin path is still returned, so the caller applies the skin and only reports
    // settingsError.
    if (!saved.ok) {
        choice.settingsError = saved.error;
    }
    return choice;
}

SkinSheet readSkinFile(const fs::path& skinIni) {
    SkinSheet sheet;
    if (!isRegularFile(skinIni)) {
        sheet.error = "界面文件不存在：" + skinIni.generic_string();
        return sheet;
    }
    const common::IniFile ini = common::IniFile::load(skinIni);
    sheet.name = ini.value("skin", "name");
    const std::string name = ini.value("skin", "stylesheet");
    if (name.empty()) {
        sheet.error = "界面文件中没有指定样式表：" + skinIni.generic_string();
        return sheet;
    }
    const fs::path relative(name);
    // Backslashes are refused outright, so a name such as "a\..\x" cannot get past the ".." check
    // below on systems where '\' is not a separator.
    bool inside = !relative.has_root_path() && name.find('\\') == std::string::npos;
    // Every component is checked: for "css/../../x.qss" the second component is "..", so inside
    // becomes false even though the name starts with an ordinary folder.
    for (const fs::path& part : relative) {
        inside = inside && part != "..";
    }
    if (!inside) {
        sheet.error = "界面文件中的样式表必须位于界面文件所在的文件夹内：" + name;
        return sheet;
    }
    const fs::path styleSheet = (skinIni.parent_path() / relative).lexically_normal();
    if (!isRegularFile(styleSheet)) {
        sheet.error = "样式表文件不存在：" + styleSheet.generic_string();
        return sheet;
    }
    sheet.styleSheet = styleSheet;
    return sheet;
}

std::optional<fs::path> rememberedSkin(const fs::path& settingsFile) {
    const std::string value = common::IniFile::load(settingsFile).value("face", "facefile");
    // An empty value, or one naming no regular file, falls back to the built-in skin; a relative
    // value is looked up from the current directory.
    if (value.empty() || !isRegularFile(value)) {
        return std::nullopt;
    }
    return fs::path(value);
}

} // namespace tabwright::shell
