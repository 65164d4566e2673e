#include "tabwright/document/password.h"

#include <gtest/gtest.h>

using namespace tabwright::document;

TEST(Password, SetChangeAndRemove) {
    ConditionDocument doc({"course_begin", "语文|", "course_end"});
    EXPECT_TRUE(checkPassword(doc, "anything"));
    EXPECT_FALSE(hasPassword(doc));

    // Setting: stored as a salted hash, never as typed.
    PasswordChange set = changePassword(doc, "", "Secret密码", "Secret密码");
    EXPECT_TRUE(set.close);
    EXPECT_TRUE(set.modified);
    ASSERT_EQ(doc.lineCount(), 6);
    EXPECT_EQ(doc.lines()[3], "password_begin");
    EXPECT_TRUE(isHashedPassword(doc.lines()[4]));
    EXPECT_EQ(doc.lines()[4].find("Secret"), std::string::npos);
    EXPECT_NE(hashPassword("Secret密码"), hashPassword("Secret密码")); // salted
    EXPECT_TRUE(hasPassword(doc));
    EXPECT_TRUE(checkPassword(doc, "Secret密码"));
    EXPECT_FALSE(checkPassword(doc, "secret密码")); // letter case counts
    EXPECT_FALSE(checkPassword(doc, ""));

    const PasswordChange wrongOld = changePassword(doc, "nope", "x", "x");
    EXPECT_FALSE(wrongOld.close);
    EXPECT_EQ(wrongOld.message, "您的旧密码输入不正确！");
    const PasswordChange differ = changePassword(doc, "Secret密码", "x", "y");
    EXPECT_EQ(differ.message, "您两次输入新密码不相同！");
    const std::string tooLong(256, 'a');
    EXPECT_FALSE(changePassword(doc, "Secret密码", tooLong, tooLong).close);

    const PasswordChange changed = changePassword(doc, "Secret密码", "新的", "新的");
    EXPECT_TRUE(changed.close && changed.modified);
    EXPECT_TRUE(checkPassword(doc, "新的"));
    EXPECT_EQ(doc.lineCount(), 6);

    const PasswordChange removed = changePassword(doc, "新的", "", "");
    EXPECT_TRUE(removed.close && removed.modified);
    EXPECT_EQ(doc.lines(), (std::vector<std::string>{"course_begin", "语文|", "course_end"}));
    // An empty new password without a section changes nothing and keeps the dialog open.
    const PasswordChange nothing = changePassword(doc, "", "", "");
    EXPECT_FALSE(nothing.close || nothing.modified);
}

TEST(Password, ClearTextFromOlderFilesAndDamagedSections) {
    ConditionDocument clear({"password_begin", "abc", "password_end"});
    EXPECT_TRUE(hasPassword(clear));
    EXPECT_TRUE(checkPassword(clear, "abc"));
    EXPECT_FALSE(checkPassword(clear, "ABC"));
    EXPECT_FALSE(checkPassword(clear, "abcd"));
    ASSERT_TRUE(changePassword(clear, "abc", "abc", "abc").close);
    EXPECT_TRUE(isHashedPassword(clear.lines()[1])); // replaced by a hash at the change
    EXPECT_TRUE(checkPassword(clear, "abc"));

    // Not exactly one line: no password; a new one cannot replace it, an empty one removes it.
    ConditionDocument damaged({"password_begin", "a", "b", "password_end"});
    EXPECT_FALSE(hasPassword(damaged));
    EXPECT_TRUE(checkPassword(damaged, "whatever"));
    EXPECT_FALSE(changePassword(damaged, "", "x", "x").close);
    EXPECT_EQ(damaged.lineCount(), 4);
    EXPECT_TRUE(changePassword(damaged, "", "", "").close);
    EXPECT_TRUE(damaged.empty());
}

TEST(Password, HashesAskingForTooMuchAreRefusedUnchecked) {
    // A crafted file naming a hash that would take gigabytes of memory to check.
    ConditionDocument crafted({"password_begin",
                               "hash:$argon2id$v=19$m=4194304,t=100,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                               "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g",
                               "password_end"});
    EXPECT_FALSE(checkPassword(crafted, "anything"));
    ConditionDocument garbled({"password_begin", "hash:nonsense", "password_end"});
    EXPECT_FALSE(checkPassword(garbled, "nonsense"));
}
