/*
 * Tests CourseDialog over a session whose document is either empty or holds a course section
 * written by Fixture. The tests cover the grid built from the section's lines, the whole-column
 * menu choices, the name editor's key filter and its refusal of "|", Enter adding rows, saving to
 * the document, the preview report's layout, and the question asked when closing with changes.
 * ScriptedDialogs records the texts shown and replays the queued answers, so each test can check
 * exactly what the user would have been asked.
 */
#include "tabwright/conditions/ui/course_dialog.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/reports/report_buffer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

#include <algorithm>
#include <filesystem>

using tabwright::conditions::ui::CourseDialog;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

struct Fixture : tabwright::conditions::ui::testing::EmptySession {
    // The lines go between course_begin and course_end markers. With no lines the document stays
    // empty, and the dialog then shows one blank row.
    explicit Fixture(const Lines& courses = {}) : EmptySession("tw_course_dialog_") {
        if (!courses.empty()) {
            session.document().appendLine("course_begin");
            session.document().appendLines(courses);
            session.document().appendLine("course_end");
        }
    }
};

QString text(const CourseDialog& dialog, int row, int column) {
    // Reads the text shown in the grid item, not the table model behind it.
    return dialog.grid()->item(row, column)->text();
}

} // namespace

TEST(CourseDialog, ShowsTheRowsAndLetsOnlyTheNameBeTyped) {
    // The first line fills eight fields, the eighth (column 7) holding "数学,". The second line
    // gives only a name.
    Fixture f({"语文|上午多|尽量早些|是|不是|优先安排|进度一致|数学,|", "数学|"});
    CourseDialog dialog(f.session, f.dialogs, nullptr);
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    EXPECT_EQ(dialog.grid()->horizontalHeaderItem(7)->text(), QStringLiteral("互斥课程"));
    EXPECT_EQ(text(dialog, 0, 7), QStringLiteral("数学,"));
    // Only column 0 (the name) can be typed into; the other columns change through their menus.
    EXPECT_TRUE(dialog.grid()->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(dialog.grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(dialog.tree()->topLevelItemCount(), 4);

    // "该列值均取反" of the main-subject column, third item of its menu.
    dialog.chooseMenuItem(1, 3, 2);
    // The choice was made on row 1, yet row 0 changed too, because the menu item acts on the whole
    // column.
    EXPECT_EQ(text(dialog, 0, 3), QStringLiteral("不是"));
    EXPECT_EQ(text(dialog, 1, 3), QStringLiteral("是"));
}

TEST(CourseDialog, SavesTypedAndInsertedNames) {
    Fixture f;
    CourseDialog dialog(f.session, f.dialogs, nullptr);
    ASSERT_EQ(dialog.grid()->rowCount(), 1);
    // The text is set straight on the item, so the editor's key filter is not involved.
    dialog.grid()->item(0, 0)->setText(QStringLiteral("体育"));
    // The iterator also visits nested items, so the two entries are found wherever they sit in the
    // tree.
    for (QTreeWidgetItemIterator it(dialog.tree()); *it; ++it) {
        const QString name = (*it)->text(0);
        (*it)->setSelected(name == QStringLiteral("中专课程") ||
                           name == QStringLiteral("卫生学校"));
    }
    // Two entries were selected, yet only one row is added, and that new row is 卫生学校.
    dialog.insertSelectedCourses();
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    EXPECT_EQ(text(dialog, 1, 0), QStringLiteral("卫生学校"));

    dialog.save();
    EXPECT_TRUE(f.session.modified());
    // Each saved row carries every column with its default and ends with an empty last field
    // before the closing separator.
    EXPECT_EQ(f.session.document().lines(),
              (Lines{"course_begin", "体育|自动|自动|是|不是|正常|无所谓||",
                     "卫生学校|自动|自动|是|不是|正常|无所谓||", "course_end"}));
    // Saving also accepts the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CourseDialog, EnterOnTheLastRowAppendsARow) {
    Fixture f({"语文|"});
    CourseDialog dialog(f.session, f.dialogs, nullptr);
    // The grid is shown and focused so that editItem opens a real line editor, which findChild can
    // then find.
    dialog.show();
    dialog.grid()->setFocus();
    dialog.grid()->setCurrentCell(0, 0);
    dialog.grid()->editItem(dialog.grid()->item(0, 0));
    auto* editor = dialog.grid()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // "|" gets through the key filter; it is refused only when the name is entered.
    QTest::keyClicks(editor, QStringLiteral("C y|u:"));
    EXPECT_EQ(editor->text(), QStringLiteral("Cy|u")); // a space and ":" never arrive
    // setText bypasses the key filter.
    editor->setText(QStringLiteral("数学"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits and closes queued
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    EXPECT_EQ(text(dialog, 0, 0), QStringLiteral("数学"));
    // Return on the last row adds a row with default values and moves the cursor into it.
    EXPECT_EQ(dialog.grid()->currentRow(), 1);
    EXPECT_EQ(text(dialog, 1, 1), QStringLiteral("自动"));

    // Enter outside the editor moves on the same way.
    QTest::keyClick(dialog.grid(), Qt::Key_Return);
    EXPECT_EQ(dialog.grid()->rowCount(), 3);
    EXPECT_EQ(dialog.grid()->currentRow(), 2);
}

// A "|" typed into a name no longer vanishes: entering the name refuses it with the message
// naming the column, the cell keeps the name it had and the cursor stays on its row.
TEST(CourseDialog, ANameWithASeparatorIsRefusedWithAMessage) {
    Fixture f({"语文|", "数学|"});
    CourseDialog dialog(f.session, f.dialogs, nullptr);
    dialog.show();
    dialog.grid()->setFocus();
    dialog.grid()->setCurrentCell(0, 0);
    dialog.grid()->editItem(dialog.grid()->item(0, 0));
    auto* editor = dialog.grid()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("PE|Art"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits and closes queued
    // The message quotes the whole typed name along with the refused character.
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"课程名称“PE|Art”中含有不能使用的字符“|”！"});
    EXPECT_EQ(text(dialog, 0, 0), QStringLiteral("语文"));
    // table() is the model behind the grid, and it also kept the old name.
    EXPECT_EQ(dialog.table().cell(0, 0), "语文");
    EXPECT_EQ(dialog.grid()->rowCount(), 2);
    EXPECT_EQ(dialog.grid()->currentRow(), 0);

    // Saving afterwards writes both original names, in their original order.
    dialog.save();
    const Lines saved = f.session.document().lines();
    ASSERT_EQ(saved.size(), 4U);
    EXPECT_EQ(saved[1].rfind("语文|", 0), 0U);
    EXPECT_EQ(saved[2].rfind("数学|", 0), 0U);
}

TEST(CourseDialog, PreviewPutsTheRowsShownInThePlainTableReport) {
    Fixture f({"语文|上午多|"});
    CourseDialog dialog(f.session, f.dialogs, nullptr);
    // The preview shows this unsaved edit.
    dialog.grid()->item(0, 0)->setText(QStringLiteral("数学")); // unsaved
    // A stacked report with one block is put in the buffer first, so the test can see the preview
    // replace its kind and lines.
    f.session.reportBuffer() = tabwright::reports::ReportBuffer::ofKind(
        tabwright::reports::ReportKind::Stacked); // an earlier report
    f.session.reportBuffer().appendBlock("一班", {"语文|1.1|"});
    std::vector<tabwright::reports::ReportBuffer> opened;
    // The opener takes a copy of the session's buffer at the moment the preview asks for the
    // report editor.
    dialog.setReportOpener([&] { opened.push_back(f.session.reportBuffer()); });
    dialog.findChild<QPushButton*>(QStringLiteral("preview"))->click();

    ASSERT_EQ(opened.size(), 1U);
    const tabwright::reports::ReportBuffer& report = opened.front();
    EXPECT_EQ(report.kind, tabwright::reports::ReportKind::Table);
    EXPECT_EQ(report.firstDataRow, 2);
    EXPECT_EQ(report.firstDataColumn, 1);
    // One title line, then one "text|column.row|" line per cell: 8 columns × 2 rows (the header
    // and the one course).
    ASSERT_EQ(report.lines.size(), 1U + 8 * 2);
    EXPECT_EQ(Lines(report.lines.begin(), report.lines.begin() + 5),
              (Lines{"全校课程名称及特征值", "课程名称|1.1|", "数学|1.2|", "周课时分配|2.1|",
                     "上午多|2.2|"}));
    // The last line is column 8 of row 2, whose text is empty.
    EXPECT_EQ(report.lines.back(), "|8.2|");
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
    // The preview shows no message and does not mark the session modified.
    EXPECT_FALSE(f.session.modified());
}

TEST(CourseDialog, AsksBeforeClosingWithChanges) {
    Fixture f({"语文|"});
    CourseDialog dialog(f.session, f.dialogs, nullptr);
    dialog.grid()->item(0, 0)->setText(QStringLiteral("数学"));
    // Cancel keeps the dialog open and writes nothing, so the document still holds the original
    // line.
    f.dialogs.queueAnswer(common::Answer::Cancel);
    dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_EQ(f.dialogs.shownTexts(), (Lines{"是否保存对课程特征所作的修改特征?"}));
    EXPECT_EQ(f.session.document().lines(), (Lines{"course_begin", "语文|", "course_end"}));
    EXPECT_FALSE(f.session.modified());
    // Every queued answer was used, so the question was asked exactly once.
    EXPECT_TRUE(f.dialogs.allAnswersUsed());

    // Any menu choice counts as a change, "取消" included.
    CourseDialog again(f.session, f.dialogs, nullptr);
    const auto& timing =
        tabwright::conditions::courseColumnMenu(tabwright::conditions::TimingColumn);
    // The last item of the timing column's menu, chosen on row 0. It changes no text, yet the
    // dialog still asks on closing.
    again.chooseMenuItem(0, tabwright::conditions::TimingColumn,
                         static_cast<int>(timing.size()) - 1); // "取消"
    f.dialogs.queueAnswer(common::Answer::No);
    again.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "是否保存对课程特征所作的修改特征?");
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}
