/*
 * Checks IniFile parsing, lookup and rewriting. Comments and CR characters are dropped and values
 * are trimmed. setValue changes a key in place, adds a new key at the end of its section, or adds
 * a new section at the end of the text.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

using common::IniFile;

TEST(IniFile, ReadsSetsAndWritesBack) {
    IniFile ini =
        IniFile::parse("; comment\r\n[path]\r\npath = /home/王老师/课表 \r\n[face]\nfacefile=\n"
                       "stray=ignored?\n");
    EXPECT_EQ(ini.value("path", "path"), "/home/王老师/课表");
    EXPECT_EQ(ini.value("face", "facefile"), "");
    EXPECT_EQ(ini.value("nope", "path"), "");
    ini.setValue("path", "path", "/tmp");
    ini.setValue("face", "skin", "2");
    ini.setValue("new", "k", "v");
    EXPECT_EQ(ini.text(),
              "[path]\npath=/tmp\n[face]\nfacefile=\nstray=ignored?\nskin=2\n[new]\nk=v\n");
    // A file that cannot be read gives an empty IniFile, not an error.
    EXPECT_EQ(IniFile::load("/nonexistent/path.ini").text(), "");
}
