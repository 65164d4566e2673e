#include "common/testing/temp_folder.h"
#include "tabwright/reports/ui/report_editor.h"

#include "common/file_io.h"
#include "tabwright/reports/print_commands.h"
#include "tabwright/reports/ui/print_items_dialog.h"
#include "tabwright/reports/ui/report_painter.h"
#include "tabwright/views/tests/view_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace tabwright;
using reports::PrintCommand;
using reports::ui::ReportEditor;
using views::fixture::ViewFixture;

namespace {

fs::path testFolder() {
    const fs::path folder = common::testing::uniqueTempFolder("tw_report_editor");
    fs::create_directories(folder);
    return folder;
}

// What a command line printed, or nothing when it failed.
std::optional<std::string> run(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    return ::pclose(pipe) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

bool havePoppler() {
    return run("command -v pdftotext >/dev/null && command -v pdffonts").has_value();
}

std::string pdfText(const fs::path& pdf, int page = 0) {
    const std::string pages =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return run("pdftotext -layout" + pages + " '" + pdf.string() + "' -").value_or("");
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Three classes' vertical timetables: laid out, a width typed in characters, replace all, the
// PDF with every title, day and lesson and an embedded Chinese font, the layout remembered.
TEST(ReportEditor, AVerticalClassReportEditedPrintedToPdfAndRemembered) {
    ViewFixture f;
    f.dialogs.queueChoice({"一班", "二班", "三班"});
    ASSERT_TRUE(reports::runPrintCommand(f.session, PrintCommand::VerticalClasses,
                                         f.session.printSettings(), "2026-12-13"));
    const fs::path folder = testFolder();
    const fs::path layout = folder / "printparameter.dll";
    fs::remove(layout);

    auto editor = std::make_unique<ReportEditor>(f.session, f.dialogs, layout, nullptr);
    QTableWidget* table = editor->table();
    ASSERT_GT(table->rowCount(), 30);
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("一班 课程表"));
    EXPECT_EQ(table->rowSpan(1, 1), 1);
    EXPECT_EQ(table->columnSpan(1, 1), 6) << "the title spans the period column and five days";

    // Only digits and the point reach the width field; Enter sets the selected columns.
    table->clearSelection();
    table->selectColumn(2);
    QTest::keyClicks(editor->widthField(), QStringLiteral("5a.x5"));
    EXPECT_EQ(editor->widthField()->text(), QStringLiteral("5.5"));
    QTest::keyClick(editor->widthField(), Qt::Key_Return);
    const int expected =
        static_cast<int>(reports::ui::QtTextMetrics{}.width("汉", reports::kDefaultFont,
                                                            reports::kDefaultFontSize) *
                         5.5) +
        5;
    EXPECT_EQ(editor->grid().columnWidth(2), expected);
    EXPECT_EQ(table->columnWidth(2), expected);
    table->clearSelection();
    editor->heightField()->setText(QStringLiteral("2"));
    QTest::keyClick(editor->heightField(), Qt::Key_Return);
    EXPECT_EQ(f.dialogs.shownTexts().back(), "请选择要改变高度的区域！");

    const fs::path pdf = folder / "三个班.pdf";
    ASSERT_EQ(editor->writePdf(pdf), std::nullopt);
    if (havePoppler()) {
        const std::string text = pdfText(pdf);
        for (const char* part : {"一班 课程表", "二班 课程表", "三班 课程表", "星期一", "星期五",
                                 "上午", "下午", "语文", "数学", "英语", "音乐/美术"}) {
            EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
        }
        const std::string fonts = run("pdffonts '" + pdf.string() + "'").value_or("");
        EXPECT_TRUE(contains(fonts, "yes")) << fonts; // embedded
        // Two whole blocks fit on the first page; the third starts the second.
        EXPECT_TRUE(contains(pdfText(pdf, 1), "二班 课程表"));
        EXPECT_TRUE(contains(pdfText(pdf, 2), "三班 课程表"));
        EXPECT_FALSE(contains(pdfText(pdf, 2), "二班 课程表"));
    }

    // The preview draws the same pages through the same painter.
    int previewPages = 0;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            if (const auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
                previewPages = view->pageCount();
            }
            dialog->reject();
        }
    });
    editor->preview();
    EXPECT_EQ(previewPages, 2);

    // Replace all: every occurrence, counted by cells.
    editor->findField()->setText(QStringLiteral("语文"));
    editor->replaceField()->setText(QStringLiteral("国文"));
    editor->replaceAll();
    EXPECT_TRUE(contains(f.dialogs.shownTexts().back(), "一共替换了 "))
        << f.dialogs.shownTexts().back();
    EXPECT_FALSE(contains(editor->copyAll(), "语文"));
    editor->findField()->clear();
    editor->replaceAll();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "查找内容不能为空");

    // Closing remembers the layout of the kind; the next report of the kind gets it.
    editor->accept();
    editor.reset();
    ASSERT_TRUE(fs::exists(layout));
    ReportEditor again(f.session, f.dialogs, layout, nullptr);
    EXPECT_EQ(again.grid().columnWidth(2), expected);
    EXPECT_EQ(again.table()->columnWidth(2), expected);
}

// The whole school across: PDF in landscape with every class and lesson, and the workbook.
TEST(ReportEditor, AWholeSchoolHorizontalReportToPdfAndExcel) {
    ViewFixture f;
    ASSERT_TRUE(reports::runPrintCommand(f.session, PrintCommand::HorizontalSchool,
                                         f.session.printSettings(), "2026-12-13"));
    const fs::path folder = testFolder();
    ReportEditor editor(f.session, f.dialogs, folder / "printparameter.dll", nullptr);
    const fs::path pdf = folder / "全校.pdf";
    ASSERT_EQ(editor.writePdf(pdf), std::nullopt);
    if (havePoppler()) {
        const std::string text = pdfText(pdf);
        for (const char* part : {"全校总课程表", "一班", "二班", "三班", "星期一", "星期二",
                                 "星期五", "语文", "英语", "音乐"}) {
            EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
        }
        // A4 across: 842 points wide, 595 high. The days that do not fit beside Wednesday stand
        // below the first three on the same page, not on a second page of their own.
        const std::string info = run("pdfinfo '" + pdf.string() + "'").value_or("");
        EXPECT_TRUE(contains(info, "842 x 595")) << info;
        EXPECT_TRUE(contains(info, "Pages:           1")) << info;
        const std::string page = pdfText(pdf, 1);
        EXPECT_LT(page.find("星期三"), page.find("星期四")) << page;
        EXPECT_EQ(page.find("全校总课程表"), page.rfind("全校总课程表")) << "one title\n" << page;
    }

    const fs::path xlsx = folder / "全校.xlsx";
    f.dialogs.queueFile((folder / "全校").string()); // the extension is added
    ASSERT_TRUE(editor.saveToExcel());
    EXPECT_TRUE(fs::exists(xlsx));

    // A file that cannot be written: a message, the grid kept.
    f.dialogs.queueFile((folder / "没有的文件夹" / "x.xlsx").string());
    EXPECT_FALSE(editor.saveToExcel());
    EXPECT_TRUE(contains(f.dialogs.shownTexts().back(), "Excel文件没有保存"));
    EXPECT_EQ(editor.table()->item(1, 1)->text(), QStringLiteral("全校总课程表"));
}

// A narrow cell holding "综合实践" draws it on one line in a smaller size instead of breaking the
// word over two lines.
TEST(ReportPainter, ANarrowCellShrinksItsTextBeforeBreakingAWord) {
    const reports::ui::QtTextMetrics metrics;
    const std::string text = "综合实践";
    const int full = metrics.width(text, reports::kDefaultFont, reports::kDefaultFontSize);
    const int width = full - 4 + 2; // 4 pixels too narrow inside its border
    const reports::FittedText fitted = reports::fitText(
        text, reports::kDefaultFont, reports::kDefaultFontSize, width - 2, metrics);
    EXPECT_EQ(fitted.lines, std::vector<std::string>{text});
    EXPECT_LT(fitted.fontSize, reports::kDefaultFontSize);
    EXPECT_GE(fitted.fontSize, reports::kDefaultFontSize * reports::kMinFontPercent / 100);
    EXPECT_LE(metrics.width(text, reports::kDefaultFont, fitted.fontSize), width - 2);

    // Painted: the ink inside the cell is one line high.
    reports::ReportGrid grid;
    grid.resize(2, 2);
    grid.setColumnWidth(1, width);
    grid.setRowHeight(1, 100);
    grid.setText(1, 1, text);
    QImage image(width + 1, 101, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    reports::ui::paintSlice(painter, grid, {{1}, {1}}, 1.0);
    painter.end();
    int top = image.height();
    int bottom = -1;
    for (int y = 2; y < 98; ++y) {
        for (int x = 2; x < width - 2; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int lineHeight = metrics.height("汉", reports::kDefaultFont, reports::kDefaultFontSize);
    ASSERT_GE(bottom, top) << "nothing drawn";
    EXPECT_LT(bottom - top + 1, lineHeight) << "drawn over more than one line";
}

// "选择打印项目": the boxes write the settings back on closing; a title without "@" keeps the
// window open with its message.
TEST(ReportEditor, ThePrintItemsWindowChecksTitles) {
    ViewFixture f;
    reports::PrintSettings& settings = f.session.printSettings();
    reports::ui::PrintItemsDialog dialog(settings, f.dialogs, nullptr);
    EXPECT_FALSE(dialog.itemBoxes()[1]->isChecked()); // whole school: teacher off
    dialog.defaults();
    dialog.teacherTitleField()->setText(QStringLiteral("任课表"));
    EXPECT_FALSE(dialog.closeWindow());
    EXPECT_EQ(f.dialogs.shownTexts().back(), "格式错误！你的教师课表名称设置里面没有“@”");
    EXPECT_FALSE(settings.wholeSchool.teacher) << "nothing written while the window stays";
    dialog.teacherTitleField()->setText(QStringLiteral("@任课表"));
    dialog.emptyRowBox()->setChecked(true);
    EXPECT_TRUE(dialog.closeWindow());
    EXPECT_TRUE(settings.wholeSchool.teacher);
    EXPECT_TRUE(settings.emptyRowAfterTimetables);
    EXPECT_EQ(settings.teacherTitle, "@任课表");
}
