// Window tests, offscreen: the main grid's columns are as wide as their texts as the font draws
// them, Latin course and class names as much as Chinese ones.
#include "common/testing/scripted_dialogs.h"
#include "tabwright/shell/main_grid.h"
#include "tabwright/shell/ui/grid_widget.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace tabwright::shell;
using tabwright::shell::ui::GridWidget;

// Mixes Latin and Chinese course names with a long Latin class name, so a width measured in
// characters rather than in drawn pixels would fail.
TEST(GridWidget, EveryColumnIsAsWideAsItsTextsAsTheFontDrawsThem) {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    // The settings path does not exist, so the session reads no stored settings.
    Session session{dialogs, progress, "/nonexistent/path.ini"};
    // The tail appended to each class-plan line after its course and teacher; all three courses
    // share it.
    const std::string plan = "|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||";
    session.document() =
        tabwright::document::ConditionDocument({"weekcount_begin",
                                                "5|0|4|3|0|",
                                                "weekcount_end",
                                                "course_begin",
                                                "English|自动|自动|是|不是|正常|无所谓||",
                                                "Physics|自动|自动|是|不是|正常|无所谓||",
                                                "语文|自动|自动|是|不是|正常|无所谓||",
                                                "course_end",
                                                "teacher_begin",
                                                "Smith|",
                                                "张三|",
                                                "teacher_end",
                                                "classname_begin",
                                                "Senior Two International Class|",
                                                "classname_end",
                                                "classplan@Senior Two International Class_begin",
                                                "English|Smith" + plan,
                                                "Physics|Smith" + plan,
                                                "语文|张三" + plan,
                                                "classplan@Senior Two International Class_end"});
    // The engine must be built from the document before lessons can be placed in it.
    ASSERT_TRUE(session.initialiseEngine().ok);
    session.engine().putLine(0, 0, {1, 1}); // English, Monday 1
    session.engine().putLine(0, 1, {1, 2}); // Physics, Monday 2
    session.engine().putLine(0, 2, {1, 3}); // 语文, Monday 3
    MainGrid grid(session);
    // The grid's texts are filled before the widget is made from them.
    grid.refresh();
    GridWidget widget(grid, nullptr);

    // Measured with the widget's own font, the one that draws the cells.
    const QFontMetrics metrics(widget.font());
    const struct {
        int row;
        int column;
        QString text;
    } cells[] = {
        {2, 1, QStringLiteral("English")},
        {2, 2, QStringLiteral("Physics")},
        {2, 3, QStringLiteral("语文")},
        {2, 0, QStringLiteral("Senior Two International Class")},
        {1, 1, QString::fromStdString(grid.text(1, 1))}, // the period's name
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.text.toStdString());
        // Checking the text first makes sure the width is compared against the string actually in
        // that cell.
        ASSERT_EQ(widget.item(cell.row, cell.column)->text(), cell.text);
        // Strictly greater: the column must leave room beyond the text's advance, not merely equal
        // it.
        EXPECT_GT(widget.columnWidth(cell.column), metrics.horizontalAdvance(cell.text));
    }
}
