/*
 * Tests the skin settings. Captions map to skin folders under a data folder. Choosing a skin
 * stores the absolute skin.ini path as facefile in the [face] section of a settings ini and leaves
 * the other sections alone. A remembered skin counts only if its file still exists. A skin's
 * stylesheet is accepted only when it stays inside the skin folder. The fixture gives each test a
 * fresh temporary root and removes it afterwards.
 */
#include "tabwright/shell/skins.h"

#include "common/file_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace tabwright::shell;

namespace {

class SkinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps repeated or parallel runs from sharing one folder.
        m_root =
            fs::temp_directory_path() / ("tw_skins_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // Binary mode writes "\n" unchanged, so the byte-for-byte comparisons against read() hold
        // on every platform.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const fs::path& file) {
        std::string error;
        // The sentinel makes a missing file fail any equality check instead of matching an
        // expected empty text.
        return common::readWholeFile(file, error).value_or("<unreadable>");
    }
    // Lays out data/skins/<folder>/skin.ini with a stylesheet beside it, the layout chooseSkin
    // looks for under the data folder, and returns the ini path.
    fs::path installSkin(std::string_view folder) {
        const fs::path ini = m_root / "data" / "skins" / fs::path(folder) / "skin.ini";
        write(ini, "[skin]\nname=x\nstylesheet=skin.qss\n");
        write(ini.parent_path() / "skin.qss", "QPushButton { color: red; }\n");
        return ini;
    }

    fs::path m_root;
};

} // namespace

// The test never creates /opt/tw, so only the caption-to-path mapping is checked. The first skin's
// folder has no number and the others run skin2 to skin5.
TEST(Skins, EachCommandHasItsOwnSkinFolder) {
    const fs::path data = "/opt/tw";
    const std::pair<const char*, const char*> cases[] = {
        {"缤纷世界", "/opt/tw/skins/skin/skin.ini"},  {"蓝色恋人", "/opt/tw/skins/skin2/skin.ini"},
        {"金属之光", "/opt/tw/skins/skin3/skin.ini"}, {"激情岁月", "/opt/tw/skins/skin4/skin.ini"},
        {"成熟人生", "/opt/tw/skins/skin5/skin.ini"},
    };
    for (const auto& [caption, file] : cases) {
        SCOPED_TRACE(caption);
        ASSERT_TRUE(skinFile(caption, data));
        // generic_string compares with forward slashes on every platform.
        EXPECT_EQ(skinFile(caption, data)->generic_string(), file);
    }
    EXPECT_FALSE(skinFile("操作指南", data));
}

TEST_F(SkinsTest, ChoosingAnInstalledSkinRecordsItsFullPathAndKeepsTheRest) {
    const fs::path ini = installSkin("skin3");
    const fs::path settings = m_root / "path.ini";
    write(settings, "[path]\npath=/home/a/课表\n[face]\nfacefile=/old/skin.ini\n");

    const SkinChoice choice = chooseSkin("金属之光", m_root / "data", settings);
    ASSERT_TRUE(choice.skinFile);
    EXPECT_EQ(*choice.skinFile, ini);
    EXPECT_TRUE(choice.settingsError.empty());
    // Only the facefile value changes. The [path] section and the section order survive.
    EXPECT_EQ(read(settings),
              "[path]\npath=/home/a/课表\n[face]\nfacefile=" + ini.generic_string() + "\n");
    EXPECT_EQ(rememberedSkin(settings), ini);
}

TEST_F(SkinsTest, RelativeDataFolderIsRecordedAsAnAbsolutePath) {
    installSkin("skin");
    // The folder holding the settings file is created when a choice is recorded.
    const fs::path settings = m_root / "cfg" / "tabwright" / "path.ini"; // folder not there yet
    const fs::path before = fs::current_path();
    // The relative data folder resolves against m_root. The old directory is restored before any
    // ASSERT can return early.
    fs::current_path(m_root);
    const SkinChoice choice = chooseSkin("缤纷世界", "data/./", settings);
    fs::current_path(before);
    ASSERT_TRUE(choice.skinFile);
    EXPECT_TRUE(choice.skinFile->is_absolute());
    // The stored path has the "./" removed and uses the native separators of m_root / ....
    EXPECT_EQ(read(settings),
              "[face]\nfacefile=" + (m_root / "data/skins/skin/skin.ini").string() + "\n");
}

TEST_F(SkinsTest, MissingSkinOrUnknownCaptionChangesNothing) {
    installSkin("skin"); // only the first skin is installed
    const fs::path settings = m_root / "path.ini";
    const std::string text = "[face]\nfacefile=/old/skin.ini\n";
    write(settings, text);
    // The fifth caption maps to skin5, which is not installed. Both misses leave the settings text
    // byte for byte as it was.
    EXPECT_FALSE(chooseSkin("成熟人生", m_root / "data", settings).skinFile);
    EXPECT_FALSE(chooseSkin("不存在", m_root / "data", settings).skinFile);
    EXPECT_EQ(read(settings), text);

    const fs::path absent = m_root / "none" / "path.ini";
    EXPECT_FALSE(chooseSkin("蓝色恋人", m_root / "data", absent).skinFile);
    // A failed choice creates no settings folder, so the check happens before anything is written.
    EXPECT_FALSE(fs::exists(absent.parent_path()));
}

TEST_F(SkinsTest, RememberedSkinOnlyWhenItsFileExists) {
    const fs::path ini = installSkin("skin2");
    const fs::path settings = m_root / "path.ini";
    // Each later write replaces the file: a file with no [face] section, a target that is gone, a
    // folder, and finally a real file.
    EXPECT_FALSE(rememberedSkin(settings)); // no path.ini at all
    write(settings, "[path]\npath=/tmp\n");
    EXPECT_FALSE(rememberedSkin(settings));
    write(settings, "[face]\nfacefile=" + (m_root / "gone/skin.ini").string() + "\n");
    EXPECT_FALSE(rememberedSkin(settings));
    write(settings, "[face]\nfacefile=" + ini.parent_path().string() + "\n"); // a folder
    EXPECT_FALSE(rememberedSkin(settings));
    write(settings, "[face]\nfacefile=" + ini.string() + "\n");
    EXPECT_EQ(rememberedSkin(settings), ini);
}

TEST_F(SkinsTest, StyleSheetMustStayInsideTheSkinFolder) {
    const fs::path folder = m_root / "skins" / "skin";
    write(folder / "skin.qss", "");
    write(folder / "sub" / "a.qss", "");
    write(m_root / "skins" / "x.qss", ""); // exists, but outside
    const struct {
        const char* value;
        const char* expected; // relative to the skin folder, empty when refused
    } cases[] = {
        {"skin.qss", "skin.qss"},
        {"sub/a.qss", "sub/a.qss"},
        {"./skin.qss", "skin.qss"},
        {"../x.qss", ""},
        {"sub/../../x.qss", ""},
        {"sub/../skin.qss", ""}, // harmless, but ".." is refused outright
        {"..", ""},
        {"..\\x.qss", ""},
        {"/etc/passwd", ""},
        {"missing.qss", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        write(folder / "skin.ini",
              std::string("[skin]\nname=缤纷世界\nstylesheet=") + c.value + "\n");
        const SkinSheet sheet = readSkinFile(folder / "skin.ini");
        // A non-empty expected value means the stylesheet is accepted.
        if (*c.expected) {
            ASSERT_TRUE(sheet.styleSheet) << sheet.error;
            // "./skin.qss" yields folder / "skin.qss", so the result is normalised.
            EXPECT_EQ(*sheet.styleSheet, folder / c.expected);
            EXPECT_EQ(sheet.name, "缤纷世界");
        } else {
            EXPECT_FALSE(sheet.styleSheet);
            EXPECT_FALSE(sheet.error.empty());
        }
    }
    // A missing skin.ini gives no stylesheet.
    EXPECT_FALSE(readSkinFile(m_root / "nowhere" / "skin.ini").styleSheet);
}

TEST(Skins, ShippedSkinsAreCompleteAndLeaveGridCellsAlone) {
    // The data folder is the parent of the shipped skins folder.
    const fs::path data = fs::path(TW_SKINS_DIR).parent_path();
    for (const SkinEntry& entry : skinEntries()) {
        SCOPED_TRACE(std::string(entry.caption));
        // Every shipped caption is expected to map to a file, and the result is dereferenced
        // directly.
        const SkinSheet sheet = readSkinFile(*skinFile(entry.caption, data));
        ASSERT_TRUE(sheet.styleSheet) << sheet.error;
        EXPECT_EQ(sheet.name, entry.caption);
        std::string error;
        const std::string qss = common::readWholeFile(*sheet.styleSheet, error).value_or("");
        for (const char* widget :
             {"QMainWindow", "QMenuBar", "QMenu", "QToolBar", "QStatusBar", "QDialog",
              "QPushButton", "QTableWidget", "QHeaderView", "QComboBox", "QMessageBox"}) {
            // This is a substring check, so "QMenu" would also be found inside "QMenuBar".
            EXPECT_NE(qss.find(widget), std::string::npos) << widget;
        }
        // The grid paints its cell colours itself; an item rule would override them.
        for (const char* itemRule :
             {"QTableWidget::item", "QTableView::item", "QAbstractItemView::item", "\n::item"}) {
            // "\n::item" catches a bare ::item selector at the start of a line.
            EXPECT_EQ(qss.find(itemRule), std::string::npos) << itemRule;
        }
    }
}
