#pragma once

// A small school for the view tests: two classes, a split music/art cell, a teacher group, a
// venue with room for one class and an English lesson the two classes share.

#include "common/testing/scripted_dialogs.h"
#include "common/testing/temp_folder.h"
#include "tabwright/shell/session.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tabwright::views::fixture {

using Lines = std::vector<std::string>;

inline std::string planLine(const std::string& course, const std::string& teacher,
                            const std::string& weekly, const std::string& venue = "",
                            const std::string& merged = "不是合班课",
                            const std::string& early = "0 节", const std::string& partner = "",
                            const std::string& group = "") {
    return course + "|" + teacher + "|" + weekly + "|" + venue + "|连课连上|自动||自动|" + merged +
           "|无同步课|" + early + "|0 节|无所谓||" + partner + "|" + group + "||";
}

// Week: 5 days, 1 early period, 4 morning, 3 afternoon, 1 evening (periods 1..9).
inline Lines viewSchool() {
    return {"weekcount_begin",
            "5|1|4|3|1|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "音乐|自动|自动|不是|不是|正常|无所谓||",
            "美术|自动|自动|不是|不是|正常|无所谓||",
            "英语|自动|自动|是|不是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "王五|",
            "赵六|",
            "teacher_end",
            "ground_begin",
            "音乐室|正常|1个班|",
            "ground_end",
            "jiaoyanzhu_begin",
            "文科组|张三,赵六,|",
            "jiaoyanzhu_end",
            "classname_begin",
            "一班|",
            "二班|",
            "三班|",
            "classname_end",
            "classplan@一班_begin",
            planLine("语文", "张三", "5节", "", "不是合班课", "1 节"),
            planLine("数学", "李四", "5节", "", "不是合班课", "0 节", "", "赵六&"),
            planLine("音乐", "王五", "0.5节", "音乐室", "不是合班课", "0 节", "美术"),
            planLine("美术", "王五", "0.5节", "", "不是合班课", "0 节", "音乐"),
            planLine("英语", "赵六", "2节", "", "一班,二班"),
            "classplan@一班_end",
            "classplan@二班_begin",
            planLine("语文", "张三", "5节"),
            planLine("英语", "赵六", "2节", "", "一班,二班"),
            planLine("音乐", "王五", "1节", "音乐室"),
            "classplan@二班_end",
            "classplan@三班_begin",
            planLine("语文", "张三", "3节"),
            "classplan@三班_end"};
}

struct ViewFixture {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    // Saving remembers the folder in path.ini: a file of the tests' own, never a real one.
    shell::Session session{dialogs, progress,
                           common::testing::uniqueTempFolder("tw_views_tests") / "path.ini"};

    explicit ViewFixture(const Lines& lines = viewSchool()) {
        session.document() = document::ConditionDocument(lines);
        if (!session.initialiseEngine().ok || session.engine().week.periodcount() < 9) {
            return; // a smaller week: the test places its own lessons
        }
        auto& e = session.engine();
        e.putLine(0, 0, {1, 2}); // 一班 语文 Monday 2 (张三)
        e.putLine(0, 1, {1, 3}); // 一班 数学 Monday 3 (李四, group 赵六)
        e.putLine(1, 0, {1, 3}); // 二班 语文 Monday 3
        e.putLine(0, 4, {2, 2}); // 一班 英语 Tuesday 2, shared with 二班
        e.putLine(1, 1, {2, 2}); // 二班 英语 Tuesday 2
        e.putLine(1, 2, {3, 2}); // 二班 音乐 Wednesday 2 in the music room
        // 一班 Monday 4: music and art as halves, the music room as second venue only.
        auto& split = *e.cell(0, {1, 4});
        split = {
            engine::cellstatus::placed, "1.4", "音乐", "王五", "", "美术", "王五", "音乐室", ""};
    }
};

} // namespace tabwright::views::fixture
