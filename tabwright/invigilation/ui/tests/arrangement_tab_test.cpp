/*
 * Drives the arrangement tab through a TabTest fixture. The fixture has a session backed by
 * scripted dialogs and recorded progress, and tables with two rooms, two exam times and five
 * invigilators. Its WindowLink callbacks only count saves, table loads, modifications and requests
 * for the occupied-periods dialog. The first test checks how option boxes clear their opposites
 * and what the commands do before any sheet exists. The second arranges with a fixed seed, swaps
 * invigilators by clicking cells, switches views, prints through the report editor, sets a cell by
 * hand, writes a workbook and declines a rearrangement. Dialog answers and choices are queued
 * before the click that asks for them.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/invigilation/ui/arrangement_tab.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/invigilation/arrangement.h"
#include "tabwright/reports/ui/report_editor.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tabwright;
using namespace tabwright::invigilation;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using tabwright::invigilation::ui::ArrangementTab;
using Names = std::vector<std::string>;
using Option = ArrangementTab::Option;

namespace {

// Exam time captions carry the date and, after a newline, the time span; the arranged table shows
// them as its column headers.
const std::string kFirst = "2024-01-10\n(08:00--10:00)";
const std::string kSecond = "2024-01-11\n(14:00--16:00)";

// Holds the session's settings file, the report editor's parameter file and the saved workbook;
// create_directories does nothing if the folder already exists.
fs::path testFolder() {
    const fs::path folder = common::testing::uniqueTempFolder("tw_arrangement_tab");
    fs::create_directories(folder);
    return folder;
}

// Two rooms at two exam times, five invigilators; the window's steps are counted.
struct TabTest {
    // Answers, choices and file names are queued here before the call that asks for them, and
    // shownTexts records each message the tab shows.
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    shell::Session session{dialogs, progress, testFolder() / "path.ini"};
    // Returned by link.loadTables; filled in the constructor, before make() builds the tab.
    Tables tables;
    // Each counter is raised by one WindowLink callback set in make(), so a test can tell how
    // often the tab saved, reloaded tables, marked the window modified or asked for the
    // occupied-periods dialog.
    int saves = 0;
    int loads = 0;
    int modified = 0;
    int occupiedOpened = 0;
    std::unique_ptr<ArrangementTab> tab;

    TabTest() {
        // Room A takes two invigilators and room B one. The first time uses both rooms and the
        // second only room A, so in the 2×2 sheet the cell for room B at the second time stays
        // empty.
        tables.rooms = {{"A", 2, ""}, {"B", 1, ""}};
        tables.plan = {{kFirst, "", {{"语文", {{"7 年级", {"A", "B"}}}}}},
                       {kSecond, "", {{"数学", {{"8 年级", {"A"}}}}}}};
        for (const char* name : {"甲", "乙", "丙", "丁", "戊"}) {
            Invigilator t;
            t.name = name;
            tables.invigilators.push_back(t);
        }
    }
    // Removes the settings, parameter file and workbook written during the test.
    ~TabTest() { fs::remove_all(testFolder()); }

    // Session options set before this call are what the new tab starts from, as the first test
    // shows with gradeAvoid.
    ArrangementTab& make() {
        ui::WindowLink link;
        link.save = [this] {
            ++saves;
            return true;
        };
        link.loadTables = [this](bool) {
            ++loads;
            return std::optional<Tables>(tables);
        };
        // The tab's name list is fixed to the same five invigilators as the tables.
        link.invigilatorNames = [] { return Names{"甲", "乙", "丙", "丁", "戊"}; };
        link.setModified = [this] { ++modified; };
        link.openOccupiedPeriods = [this] { ++occupiedOpened; };
        tab = std::make_unique<ArrangementTab>(session, std::move(link), nullptr);
        // Showing the tab makes isVisible meaningful for the hand-command buttons and gives
        // clickGrid real cell rectangles to aim at.
        tab->resize(1200, 800);
        tab->show();
        return *tab;
    }
    // Buttons are looked up by object name, so renaming one in the tab breaks these lookups.
    QPushButton* button(const char* name) const {
        return tab->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Clicks the centre of the cell's rectangle on the viewport, so the click takes the same path
    // as a user's rather than calling a handler directly.
    void clickGrid(int row, int column) {
        QTableWidget* grid = tab->grid();
        const QRect rect = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QColor background(int row, int column) const {
        return tab->grid()->item(row, column)->background().color();
    }
    // Queues Yes for the arrange question and, if a sheet already exists, a second Yes for the
    // replace question. It then reports whether a sheet exists after the click.
    bool arrangeWithSeed(std::uint64_t seed) {
        tab->setSeed(seed);
        dialogs.queueAnswer(common::Answer::Yes);
        if (session.invigilation().sheet) {
            dialogs.queueAnswer(common::Answer::Yes);
        }
        button("arrange")->click();
        return session.invigilation().sheet.has_value();
    }
};

} // namespace

// Ticks are mirrored into session.invigilation().options as the boxes change, and ticking one box
// of an exclusive pair unticks the other.
TEST(ArrangementTab, OptionsUntickTheirOppositeAndOpenTheOccupiedPeriods) {
    TabTest t;
    t.session.invigilation().options.gradeAvoid = true;
    ArrangementTab& tab = t.make();
    EXPECT_TRUE(tab.optionBox(Option::GradeAvoid)->isChecked());
    EXPECT_EQ(tab.optionBox(Option::SubjectsInTable)->text(),
              QStringLiteral("监考表内：显示监考科目"));
    EXPECT_EQ(t.button("hint")->text(), QStringLiteral("提       示"));

    // GradeFirst and GradeAvoid form a pair: ticking the first clears the second, both in the box
    // and in the session options.
    tab.optionBox(Option::GradeFirst)->setChecked(true);
    EXPECT_FALSE(tab.optionBox(Option::GradeAvoid)->isChecked());
    EXPECT_TRUE(t.session.invigilation().options.gradeFirst);
    EXPECT_FALSE(t.session.invigilation().options.gradeAvoid);
    // With SameRoom ticked, ticking AvoidSameRoom clears it, so only the later tick survives.
    tab.optionBox(Option::SameRoom)->setChecked(true);
    tab.optionBox(Option::AvoidSameRoom)->setChecked(true);
    EXPECT_FALSE(t.session.invigilation().options.sameRoom);
    EXPECT_TRUE(t.session.invigilation().options.avoidSameRoom);

    // Ticking "跨年级教师避开上课时间" opens the dialog, unticking does not; so does "设置".
    tab.optionBox(Option::AvoidLessons)->setChecked(true);
    EXPECT_EQ(t.occupiedOpened, 1);
    tab.optionBox(Option::AvoidLessons)->setChecked(false);
    EXPECT_EQ(t.occupiedOpened, 1);
    t.button("occupiedSettings")->click();
    EXPECT_EQ(t.occupiedOpened, 2);

    t.button("hint")->click();
    EXPECT_EQ(t.dialogs.shownTexts().back(), kArrangementHint);

    // No sheet yet: the empty table, the hand commands refuse, counts show nothing.
    EXPECT_EQ(tab.gridTexts(), (std::vector<Names>{{"", ""}, {"", ""}}));
    t.button("setByHand")->click();
    EXPECT_EQ(t.dialogs.shownTexts().back(), kArrangeFirst);
    t.button("removeSelected")->click();
    EXPECT_EQ(t.dialogs.shownTexts().back(), kChooseCell);
    // Both return false without a sheet, since there are no counts to show and nothing to print.
    EXPECT_FALSE(tab.showView(View::Counts));
    EXPECT_FALSE(tab.print());
}

// Seed 3 makes the arrangement reproducible, but the test reads from the sheet who landed where
// rather than fixing names.
TEST(ArrangementTab, ArrangesSwapsByClicksAndPrints) {
    TabTest t;
    ArrangementTab& tab = t.make();
    ASSERT_TRUE(t.arrangeWithSeed(3));
    // Arranging saves once through the link and marks the window modified at least once.
    EXPECT_EQ(t.saves, 1);
    EXPECT_GE(t.modified, 1);
    EXPECT_EQ(tab.view(), View::Table);
    const std::vector<Names> shown = tab.gridTexts();
    // The table view has one header row plus one row per room, and one header column plus one per
    // exam time. Grid cell (r, c) therefore shows sheet exam c-1 and room r-1.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], (Names{"", kFirst, kSecond}));
    EXPECT_EQ(shown[1][0], "A");
    EXPECT_EQ(shown[2][2], "");
    const Sheet before = *t.session.invigilation().sheet;
    ASSERT_EQ(before.at(0, 0).invigilators.size(), 2u);
    ASSERT_EQ(before.at(0, 1).invigilators.size(), 1u);
    // A cell without a pending mark is drawn in the palette's button colour.
    EXPECT_EQ(t.background(0, 1), tab.palette().color(QPalette::Button));

    // Choose the first invigilator of room A at the first time: blue, and yellow where he is.
    const std::string first = before.at(0, 0).invigilators[0];
    const std::string other = before.at(0, 1).invigilators[0];
    // The queued choice answers the tab's question of which of the cell's invigilators is meant.
    t.dialogs.queueChoice({first});
    t.clickGrid(1, 1);
    EXPECT_TRUE(tab.pending().isPending(0, 0));
    EXPECT_EQ(t.background(1, 1), QColor(Qt::blue));
    // highlighted holds (exam, room) pairs; the chosen cell itself stays blue, so it is skipped.
    for (const auto& [exam, room] : tab.pending().highlighted) {
        if (exam != 0 || room != 0) {
            EXPECT_EQ(t.background(room + 1, exam + 1), QColor(Qt::yellow));
        }
    }
    // Clicking it again clears the marks.
    t.clickGrid(1, 1);
    EXPECT_FALSE(tab.pending().active());
    EXPECT_NE(t.background(1, 1), QColor(Qt::blue));

    // Swap him with room B's invigilator at the same time.
    const int modifiedBefore = t.modified;
    t.dialogs.queueChoice({first});
    t.clickGrid(1, 1);
    t.dialogs.queueChoice({other});
    t.clickGrid(2, 1);
    const Sheet& after = *t.session.invigilation().sheet;
    EXPECT_EQ(after.at(0, 0).invigilators[0], other);
    EXPECT_EQ(after.at(0, 1).invigilators, Names{first});
    EXPECT_EQ(t.modified, modifiedBefore + 1);
    EXPECT_FALSE(tab.pending().active());
    EXPECT_EQ(tab.gridTexts()[2][1], first);

    // Views 7 and 8 hide the hand commands; clicks do nothing there.
    ASSERT_TRUE(tab.showView(View::Counts));
    EXPECT_FALSE(t.button("removeSelected")->isVisible());
    EXPECT_EQ(tab.gridTexts()[0][0], "监考教师");
    t.clickGrid(1, 1);
    EXPECT_FALSE(tab.pending().active());
    // Switching to the details view reloads the tables through the link exactly once.
    const int loadsBefore = t.loads;
    ASSERT_TRUE(tab.showView(View::Details));
    EXPECT_EQ(t.loads, loadsBefore + 1);
    EXPECT_EQ(tab.gridTexts()[0].back(), "监考次数");

    // Printing the details: kind 8 into the session's buffer, laid out by the report editor.
    std::optional<std::string> corner;
    // setOpenReport replaces the step that shows the report editor. Here it builds one on the
    // session's buffer and keeps a cell text so the layout can be checked.
    tab.setOpenReport([&] {
        reports::ui::ReportEditor editor(t.session, t.dialogs, testFolder() / "printparameter.dll",
                                         nullptr);
        corner = editor.grid().text(1, 1);
    });
    ASSERT_TRUE(tab.print());
    EXPECT_EQ(t.session.reportBuffer().kind, reports::ReportKind::InvigilationDetails);
    EXPECT_EQ(corner, "监考教师");

    // And the table: kind 6, the title merged across the top.
    ASSERT_TRUE(tab.showView(View::Table));
    EXPECT_TRUE(t.button("removeSelected")->isVisible());
    tab.setOpenReport([&] {
        reports::ui::ReportEditor editor(t.session, t.dialogs, testFolder() / "printparameter.dll",
                                         nullptr);
        corner = editor.grid().text(1, 1) + "|" + editor.grid().text(3, 1);
    });
    ASSERT_TRUE(tab.print());
    const reports::ReportBuffer& buffer = t.session.reportBuffer();
    EXPECT_EQ(buffer.kind, reports::ReportKind::Invigilation);
    EXPECT_EQ(buffer.lines.size(), 3u + 4u + 1u);
    EXPECT_EQ(corner, "监考表|A");

    // Ticking the subjects box redraws the table with them.
    tab.optionBox(Option::SubjectsInTable)->setChecked(true);
    // After the redraw, gridTexts and shown() must agree, and the cell gains a line with the grade
    // and subject.
    EXPECT_EQ(tab.gridTexts()[1][1], tab.shown().text(1, 1));
    EXPECT_NE(tab.gridTexts()[1][1].find("\n7 年级:语文,"), std::string::npos);

    // Setting room B at the second time by hand, then the workbook of the table.
    std::string idle;
    // Takes the first name not already in room A at the second time, so the hand setting for room
    // B does not repeat an invigilator.
    for (const char* name : {"甲", "乙", "丙", "丁", "戊"}) {
        const Names& busy = t.session.invigilation().sheet->at(1, 0).invigilators;
        if (idle.empty() && std::find(busy.begin(), busy.end(), name) == busy.end()) {
            idle = name;
        }
    }
    // setByHand acts on the current cell: grid row 2, column 2 is room B at the second exam time.
    tab.grid()->setCurrentCell(2, 2);
    t.dialogs.queueChoice({idle});
    t.button("setByHand")->click();
    EXPECT_EQ(t.session.invigilation().sheet->at(1, 1).invigilators, Names{idle});
    // saveAsExcel takes its target from the queued file name and returns the path it wrote.
    t.dialogs.queueFile((testFolder() / "监考表.xlsx").string());
    const std::optional<fs::path> saved = tab.saveAsExcel();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(fs::exists(*saved));

    // Arranging again asks before the sheet is replaced; No keeps it.
    t.dialogs.queueAnswer(common::Answer::Yes);
    t.dialogs.queueAnswer(common::Answer::No);
    t.button("arrange")->click();
    EXPECT_EQ(t.dialogs.shownTexts().back(), kRearrangeQuestion);
    EXPECT_EQ(t.session.invigilation().sheet->at(1, 1).invigilators, Names{idle});
    // Both queued answers were consumed, so both questions were actually asked.
    EXPECT_TRUE(t.dialogs.allAnswersUsed());
}
