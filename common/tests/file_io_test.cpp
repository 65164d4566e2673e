/*
 * Checks that writeFileVerified replaces a file without leaving other files beside it. When the
 * folder cannot be written, the write fails with an error text and the old content stays. A
 * missing folder also fails, and readWholeFile reports a missing file through its error argument.
 */
#include "common/file_io.h"
#include "common/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FileIo, VerifiedWriteReplacesOrLeavesTheOldFileIntact) {
    const fs::path folder = common::testing::uniqueTempFolder("tw_file_io_test");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "课表.tz";
    ASSERT_TRUE(common::writeFileVerified(target, "old").ok);
    ASSERT_TRUE(common::writeFileVerified(target, "new bytes").ok);
    std::string error;
    EXPECT_EQ(common::readWholeFile(target, error), "new bytes");
    // Only the target remains, so no temporary or backup file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);

    // A folder that cannot be written: an error, and the old file as it was.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool canStillWrite = std::ofstream(folder / "probe").good(); // running as root
    const common::FileResult refused = common::writeFileVerified(target, "lost?");
    // The refusal checks run only where the permission change really stops writes.
    if (!canStillWrite) {
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.empty());
        EXPECT_EQ(common::readWholeFile(target, error), "new bytes");
    }
    // Write permission comes back so the folder can be removed at the end.
    fs::permissions(folder, fs::perms::owner_all);
    const common::FileResult missing = common::writeFileVerified(folder / "nope" / "x.tz", "x");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(common::readWholeFile(folder / "nope" / "x.tz", error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(folder);
}
