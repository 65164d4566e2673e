/*
 * Tests EntityDialog against a private copy of the demo timetable. They cover the four tabs, the
 * class, teacher and venue grids and their column menus, and the exclusive-teacher choice that
 * continues into a positions asker. They also cover the printed report, the name editors' key
 * filters and refusal of "|", the duplicate-name check on save, and the close question. Finally
 * they check the teaching-group tab, whose member choices reach the document without a save.
 * Choices and answers are queued on ScriptedDialogs, and lambdas replace the positions asker and
 * the report opener.
 */
#include "tabwright/conditions/ui/entity_dialog.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/reports/report_buffer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

#include <algorithm>
#include <filesystem>

using tabwright::conditions::EntityKind;
using tabwright::conditions::ui::EntityDialog;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;
namespace document = tabwright::document;

namespace {

struct DemoFixture : tabwright::conditions::ui::testing::DemoSession {
    // Each fixture copies the demo afresh. That is why the loop below builds a new one for each
    // case, so no edit carries over.
    DemoFixture() : DemoSession("tw_entity_dialog_") {}
};

// Reads the text shown in the grid of the given kind.
QString text(const EntityDialog& dialog, EntityKind kind, int row, int column) {
    return dialog.grid(kind)->item(row, column)->text();
}

// Finds a menu item by its caption, so the tests do not depend on menu order; returns -1 when no
// caption matches.
int menuIndex(EntityKind kind, int column, std::string_view caption) {
    const auto& items = tabwright::conditions::entityColumnMenu(kind, column);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].caption == caption) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

QPushButton* button(const EntityDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

const document::Marker& groupSection() {
    // The marker is built on first use and kept for the rest of the run.
    static const document::Marker marker =
        document::singletonSection(document::section::teachingGroup);
    return marker;
}

} // namespace

TEST(EntityDialog, ShowsTheDemoAndAppliesColumnMenus) {
    DemoFixture f;
    EntityDialog dialog(f.session, f.dialogs, nullptr);
    ASSERT_EQ(dialog.tabs()->count(), 4);
    EXPECT_EQ(dialog.tabs()->tabText(1), QStringLiteral("教师特征输入"));
    EXPECT_EQ(dialog.tabs()->tabText(3), QStringLiteral("教研组设置"));

    // The demo has 12 classes, 33 teachers and 2 venues; the report size check below uses these
    // counts.
    EXPECT_EQ(dialog.grid(EntityKind::Classes)->rowCount(), 12);
    EXPECT_EQ(text(dialog, EntityKind::Classes, 0, 0), QStringLiteral("初一(1)班"));
    EXPECT_EQ(text(dialog, EntityKind::Classes, 0, 2), QStringLiteral("7 年级"));
    ASSERT_EQ(dialog.grid(EntityKind::Teachers)->rowCount(), 33);
    EXPECT_EQ(dialog.grid(EntityKind::Teachers)->columnCount(), 17);
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 32, 0), QStringLiteral("余晨"));
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 0, 15), QStringLiteral("同天上午"));
    ASSERT_EQ(dialog.grid(EntityKind::Venues)->rowCount(), 2);
    EXPECT_EQ(text(dialog, EntityKind::Venues, 0, 2), QStringLiteral("3个班"));
    EXPECT_TRUE(dialog.grid(EntityKind::Venues)->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(dialog.grid(EntityKind::Venues)->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(dialog.groupList()->count(), 3);

    // The venue menu item is chosen on row 0 of column 2, which cannot be edited by typing.
    dialog.chooseMenuItem(EntityKind::Venues, 0, 2,
                          menuIndex(EntityKind::Venues, 2, "无班级数量限制"));
    EXPECT_EQ(text(dialog, EntityKind::Venues, 0, 2), QStringLiteral("无限制"));
    dialog.chooseMenuItem(EntityKind::Teachers, 1, 6,
                          menuIndex(EntityKind::Teachers, 6, "将该列值取反"));
    // The inversion was chosen on row 1, yet the first and the last teacher both show the result.
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 0, 6), QStringLiteral("优先安排"));
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 32, 6), QStringLiteral("优先安排"));

    // The exclusive choice goes on to the positions window: after "确定" the chosen teachers'
    // cells follow, after "关闭" nothing changes.
    const std::string second = text(dialog, EntityKind::Teachers, 1, 0).toStdString();
    const std::string third = text(dialog, EntityKind::Teachers, 2, 0).toStdString();
    std::vector<std::string> titles;
    std::vector<Lines> presets;
    // The first answer picks two periods with AllMutual propagation; the second is the empty
    // choice, which stands for closing the window.
    std::vector<tabwright::conditions::ui::ExclusionChoice> answers{
        {{"1.4", "2.4"}, tabwright::conditions::ExclusivePropagation::AllMutual}, {}};
    dialog.setPositionsAsker(
        [&](const std::string& title, const tabwright::document::Week& week, const Lines& preset) {
            EXPECT_EQ(week, (tabwright::document::Week{5, 1, 4, 3, 2}));
            titles.push_back(title);
            presets.push_back(preset);
            // Each call takes the answer at the front of the queue and removes it.
            auto answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    const int exclusive = menuIndex(EntityKind::Teachers, 7, "选择互斥教师");
    // The same two teachers are chosen twice. The first call has no preset; the second is preset
    // to the periods saved by the first call and gets the empty answer.
    for (int k = 0; k < 2; ++k) {
        f.dialogs.queueChoice({second, third});
        dialog.chooseMenuItem(EntityKind::Teachers, 0, 7, exclusive);
    }
    EXPECT_EQ(titles.front(), "请选择:王丽娟与:" + second + "," + third + ",互斥的节次");
    EXPECT_EQ(presets, (std::vector<Lines>{{}, {"1.4", "2.4"}}));
    // AllMutual writes the exclusion into all three rows, each naming the other two, then ":" and
    // the periods. The second, empty answer left these cells unchanged.
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 0, 7).toStdString(),
              second + "," + third + ",:1.4,2.4,");
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 1, 7).toStdString(),
              "王丽娟," + third + ",:1.4,2.4,");
    EXPECT_EQ(text(dialog, EntityKind::Teachers, 2, 7).toStdString(), second + ",王丽娟,:1.4,2.4,");
    // A teacher cannot exclude himself: the positions window is not opened.
    f.dialogs.queueChoice({"王丽娟"});
    dialog.chooseMenuItem(EntityKind::Teachers, 0, 7, exclusive);
    // The count stays at two: choosing oneself stops before the asker, and its message is checked
    // below.
    EXPECT_EQ(titles.size(), 2U);

    // Print: the three grids as shown (unsaved changes included) one below the other in one
    // plain-table report, then the report editor. 12 classes in rows 3-14, 33 teachers in 18-50,
    // 2 venues in 54-55.
    int opened = 0;
    // The opener only counts calls; the report is read from the session buffer afterwards.
    dialog.setReportOpener([&] { ++opened; });
    button(dialog, "print")->click();
    EXPECT_EQ(opened, 1);
    const tabwright::reports::ReportBuffer& report = f.session.reportBuffer();
    EXPECT_EQ(report.kind, tabwright::reports::ReportKind::Table);
    EXPECT_EQ(report.firstDataRow, 2);
    ASSERT_FALSE(report.lines.empty());
    EXPECT_EQ(report.lines.front(), "全校班级、教师、场地特征值");
    // One title line, then each grid's own title line, then one line per cell including the header
    // row: 3 × 13 for classes, 17 × 34 for teachers, 3 × 3 for venues.
    EXPECT_EQ(report.lines.size(), 1U + (1 + 3 * 13) + (1 + 17 * 34) + (1 + 3 * 3));
    // Row numbers run on across the grids, with one row skipped after each: classes use rows 1–14,
    // teachers 16–50 and venues 52–55. "优先安排|7.18|" and "无限制|3.54|" are the unsaved menu changes.
    for (const char* cell : {"班级特征值|1.1|", "班级名称|1.2|", "初一(1)班|1.3|",
                             "教师特征值|1.16|", "王丽娟|1.18|", "优先安排|7.18|", "余晨|1.50|",
                             "教学场地特征值|1.52|", "场地名称|1.53|", "无限制|3.54|"}) {
        EXPECT_EQ(std::count(report.lines.begin(), report.lines.end(), cell), 1) << cell;
    }
    // The self-exclusion message is the only text shown in the whole test.
    EXPECT_EQ(f.dialogs.shownTexts(), (Lines{"“王丽娟”教师不能与自己互斥!"}));

    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(
        f.session.document().sectionLines(document::singletonSection(document::section::venue)),
        (Lines{"操场|正常|无限制|", "机房|正常|1个班|"}));
    // The first teacher's saved line carries both the inverted column and the exclusion written
    // through the positions asker.
    EXPECT_EQ(f.session.document()
                  .sectionLines(document::singletonSection(document::section::teacher))
                  .front(),
              "王丽娟|较均匀|较连续|3节|自动|自动|优先安排|" + second + "," + third +
                  ",:1.4,2.4,|无所谓|无所谓|无所谓|无所谓|无所谓|自动|自动|同天上午|自动|");
}

TEST(EntityDialog, NameEditorsRefuseTheKeysOfTheirGrid) {
    const struct {
        EntityKind kind;
        QString typed;
        QString kept;
    } cases[] = {
        // "|" reaches the name, to be refused with a message when the name is entered.
        {EntityKind::Classes, QStringLiteral("A| B,C\\"), QStringLiteral("A|BC\\")},
        {EntityKind::Teachers, QStringLiteral("A| B,C\\"), QStringLiteral("A|BC")},
        {EntityKind::Venues, QStringLiteral("A| B\\"), QStringLiteral("A|B\\")},
    };
    for (const auto& c : cases) {
        DemoFixture f;
        EntityDialog dialog(f.session, f.dialogs, nullptr);
        dialog.show();
        // The tab index is taken from the EntityKind value, matching the tab order checked in the
        // first test.
        dialog.tabs()->setCurrentIndex(static_cast<int>(c.kind));
        QTableWidget* grid = dialog.grid(c.kind);
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        grid->editItem(grid->item(0, 0));
        auto* editor = grid->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        // If the check fails, the typed text is printed so the failing case can be identified.
        EXPECT_EQ(editor->text(), c.kept) << c.typed.toStdString();
    }
}

// Entering a name with "|" says so, naming the column; the cell and the grid keep the old name and
// the cursor stays on the row.
TEST(EntityDialog, ANameWithASeparatorIsRefusedWithAMessage) {
    DemoFixture f;
    EntityDialog dialog(f.session, f.dialogs, nullptr);
    dialog.show();
    dialog.tabs()->setCurrentIndex(static_cast<int>(EntityKind::Teachers));
    QTableWidget* grid = dialog.grid(EntityKind::Teachers);
    const QString name = grid->item(0, 0)->text();
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    grid->editItem(grid->item(0, 0));
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Wang|Wu"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits and closes queued
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"教师姓名“Wang|Wu”中含有不能使用的字符“|”！"});
    // Both the grid item and the tables() model keep the earlier name.
    EXPECT_EQ(grid->item(0, 0)->text(), name);
    EXPECT_EQ(dialog.tables().grid(EntityKind::Teachers).cell(0, 0), name.toStdString());
    EXPECT_EQ(grid->currentRow(), 0);
}

TEST(EntityDialog, ARepeatedTeacherNameRefusesTheSaveAndLeavesTheDocument) {
    DemoFixture f;
    const Lines before = f.session.document().lines();
    EntityDialog dialog(f.session, f.dialogs, nullptr);
    dialog.show();
    // Row 1 takes row 0's name, which makes a duplicate. The class edit puts text into the grade
    // column, which normally changes only through its menu.
    dialog.grid(EntityKind::Teachers)->item(1, 0)->setText(QStringLiteral("王丽娟"));
    dialog.grid(EntityKind::Classes)->item(0, 2)->setText(QStringLiteral("not a name cell"));
    button(dialog, "save")->click();
    EXPECT_EQ(f.dialogs.shownTexts(),
              (Lines{"    教师特征输入选项卡中，教师姓名:“王丽娟”出现重复记\n录，将影响排课。"
                     "请删除重复的部分!"}));
    // The refused save leaves the document line for line as before.
    EXPECT_EQ(f.session.document().lines(), before);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.tables().grid(EntityKind::Teachers).cell(1, 0), "王丽娟");
    // The model took the duplicate name but not the text put into the class column, which still
    // reads 7 年级.
    EXPECT_EQ(dialog.tables().grid(EntityKind::Classes).cell(0, 2), "7 年级");

    // Closing asks; Cancel stays, No closes without writing.
    f.dialogs.queueAnswer(common::Answer::Cancel);
    button(dialog, "cancel")->click();
    EXPECT_TRUE(dialog.isVisible());
    f.dialogs.queueAnswer(common::Answer::No);
    // Closing the window asks the same question as the cancel button; No closes it without
    // writing.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.dialogs.shownTexts().back(), "是否保存对班级、教师、场地特征所作的修改?");
    EXPECT_EQ(f.session.document().lines(), before);
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

TEST(EntityDialog, AGroupEnteredInTheTabReachesTheDocumentWithItsMembers) {
    DemoFixture f;
    // Cleared first, so the later member choice can be seen to set it.
    f.session.setModified(false);
    EntityDialog dialog(f.session, f.dialogs, nullptr);
    dialog.groupNameEdit()->setText(QStringLiteral("物理组"));
    button(dialog, "enterGroup")->click();
    // Entering a group adds it to the list, selects it and retitles the member list.
    ASSERT_EQ(dialog.groupList()->count(), 4);
    EXPECT_EQ(dialog.groupList()->currentItem()->text(), QStringLiteral("物理组"));
    EXPECT_EQ(dialog.memberTitle()->text(), QStringLiteral("物理组 成员名单："));
    // Without members the document does not know the group yet.
    EXPECT_EQ(f.session.document().sectionLines(groupSection()).size(), 3U);
    EXPECT_FALSE(f.session.modified());

    f.dialogs.queueChoice({"陈静", "余晨"});
    button(dialog, "chooseMembers")->click();
    // Chosen members reach the document at once, each followed by a comma, with no save.
    EXPECT_EQ(f.session.document().sectionLines(groupSection()).back(), "物理组|陈静,余晨,|");
    ASSERT_EQ(dialog.memberList()->count(), 2);
    EXPECT_EQ(dialog.memberList()->item(1)->text(), QStringLiteral("余晨"));
    EXPECT_TRUE(f.session.modified());

    // Choosing again adds only the names not yet there.
    f.dialogs.queueChoice({"余晨", "刘海峰"});
    button(dialog, "chooseMembers")->click();
    EXPECT_EQ(f.session.document().sectionLines(groupSection()).back(),
              "物理组|陈静,余晨,刘海峰,|");

    dialog.groupList()->setCurrentRow(0);
    // Selecting the first group fills the member list with its members.
    EXPECT_EQ(dialog.memberList()->count(), 6); // 语文组
    button(dialog, "deleteGroup")->click();
    EXPECT_EQ(dialog.groupList()->count(), 3);
    EXPECT_EQ(dialog.memberList()->count(), 0);
    // Deleting removes the selected group from the list and the document and empties the member
    // list; the section now starts with the next group.
    EXPECT_EQ(f.session.document().sectionLines(groupSection()).front().rfind("数学组|", 0), 0U);
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}
