/*
 * Checks that ScriptedDialogs hands out queued answers in order, records message and question
 * texts together, reports when every queue is used up, and throws for a dialog with nothing
 * queued.
 */
#include "common/testing/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace common;
using namespace common::testing;

TEST(ScriptedDialogs, AnswersInOrderRecordsTextsAndRefusesUnscriptedDialogs) {
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(Answer::No);
    dialogs.queueChoice({"初一1班"});
    dialogs.message(MessageKind::Error, "错误");
    EXPECT_EQ(dialogs.ask("保存？", Buttons::YesNoCancel, MessageKind::Question), Answer::No);
    EXPECT_EQ(dialogs.choose({"班级", {"初一1班", "初一2班"}, false, {}}),
              std::vector<std::string>{"初一1班"});
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(dialogs.shownTexts(), (std::vector<std::string>{"错误", "保存？"}));
    // No text was queued, so the input dialog throws instead of returning.
    EXPECT_THROW(dialogs.inputText({"密码验证", "课表密码:", true, 255, {}}), std::logic_error);
}
