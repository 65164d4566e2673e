// Window tests, offscreen: the scheduling settings and the manual adjustment settings show what
// the document holds (or the defaults), write exactly the stored line on "确定", and leave the
// document alone on a refusal or "取消".
#include "tabwright/engine/ui/exchange_settings_dialog.h"
#include "tabwright/engine/ui/scheduling_settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

// Readable failures: QString as its text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace tabwright::engine;
using namespace tabwright::engine::ui;
using tabwright::document::ConditionDocument;

namespace {

using Lines = std::vector<std::string>;

// Looks a widget up by object name among all descendants; when none is found the test gets a
// non-fatal failure naming it, and the helper still returns nullptr.
template <typename Widget> Widget* child(const QWidget& parent, const QString& name) {
    auto* widget = parent.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

// Every combo box of the dialogs is reached by its object name, so these lookups depend on the
// names the dialog gives its boxes.
QComboBox* box(const QWidget& dialog, const QString& name) {
    return child<QComboBox>(dialog, name);
}

// Text of the current item; a box with no current item (index -1) gives an empty string.
QString shown(const QWidget& dialog, const QString& name) {
    return box(dialog, name)->currentText();
}

// Selects an item by its exact visible text; because ASSERT_GE returns only from this helper, a
// missing item fails the test without stopping the caller.
void choose(const QWidget& dialog, const QString& name, const QString& text) {
    QComboBox* combo = box(dialog, name);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << name.toStdString() << " has no " << text.toStdString();
    combo->setCurrentIndex(index);
}

// Object names of the dialogs' boxes: importance and unwanted boxes are numbered from 0, the
// exchange switches from 1, matching the loops below.
QString importance(int i) { return QStringLiteral("importance%1").arg(i); }
QString unwanted(int i) { return QStringLiteral("unwanted%1").arg(i); }
QString switchName(int n) { return QStringLiteral("switch%1").arg(n); }

// Item texts in list order, so a comparison also checks the order of the value sets.
QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// The defaults are checked both on a dialog over a document without settings and after "默认值": 正常
// in all 12 importance boxes, 3 and 0 for the early boxes, placeAll chosen and 0 in the four
// unwanted boxes; the run-option check boxes are not part of it.
void expectDefaultsShown(const QWidget& dialog) {
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(shown(dialog, importance(i)), QStringLiteral("正常")) << i;
    }
    EXPECT_EQ(shown(dialog, QStringLiteral("earlyMorning")), QStringLiteral("3"));
    EXPECT_EQ(shown(dialog, QStringLiteral("earlyAfternoon")), QStringLiteral("0"));
    EXPECT_TRUE(child<QRadioButton>(dialog, QStringLiteral("placeAll"))->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dialog, QStringLiteral("leaveOut"))->isChecked());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown(dialog, unwanted(i)), QStringLiteral("0")) << i;
    }
}

// What the handled message box showed, filled in by answerNextBox.
struct Answer {
    QString title;
    QString text;
};

// Clicks OK on the next modal message box when it appears, noting what it said.
void answerNextBox(Answer& answer) {
    // The click on "确定" only returns after the message box closes, so a timer firing every 10 ms
    // inside the box's event loop finds it; the timer stops and deletes itself at the first modal
    // QMessageBox, and the Answer it writes must outlive that moment.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &answer] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer = {message->windowTitle(), message->text()};
            message->button(QMessageBox::Ok)->click();
        }
    });
    timer->start();
}

// Compared as UTF-8 bytes with the text of the box, so the whole refusal, punctuation included,
// must match.
const std::string kRangeMessage = "在“教师都不愿意上的节次栏内”：起始节次不能大于终止节次！";

} // namespace

// A document without a settings section: the dialog shows the defaults, and on "确定" the settings
// section is appended after the existing course section.
TEST(SchedulingSettingsDialog, ShowsTheDefaultsAndStoresTheChosenLine) {
    ConditionDocument document({"course_begin", "语文|", "course_end"});
    RunOptions options;
    SchedulingSettingsDialog dialog(document, options, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("自动排课设置"));
    expectDefaultsShown(dialog);
    EXPECT_FALSE(child<QCheckBox>(dialog, QStringLiteral("pairs"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, QStringLiteral("earlyFirst"))->isChecked());

    // The captions, the groups and the value sets; no box takes typing.
    QStringList groups;
    // Group titles are only required to be present, not in any order or nesting.
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        groups << group->title();
    }
    for (const char* title : {"课程特征重要程度", "教师特征重要程度", "教学场地特征重要程度",
                              "尽量早些的节次是", "排课精度", "教师都不愿意上的节次是"}) {
        EXPECT_TRUE(groups.contains(QString::fromUtf8(title))) << title;
    }
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* caption : {"上午前", "下午前", "节课", "不含早自习！", "不含晚自习！"}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    }
    // Each importance caption labels the box of its own field (fields 1-9, then 13-15).
    const char* importanceCaptions[12] = {"周课时分配", "课程早晚",   "课程优先",   "难易兼排",
                                          "文理兼排",   "均匀分布",   "日课时分布", "教师优先",
                                          "场地优先",   "周课时分布", "跨年级课程", "不同科目课"};
    // Each caption must be found and set as buddy of the combo box whose object name is
    // importance(i); when two labels carry the same text, the last one found is used.
    for (int i = 0; i < 12; ++i) {
        const QLabel* label = nullptr;
        for (const QLabel* candidate : dialog.findChildren<QLabel*>()) {
            if (candidate->text() == QString::fromUtf8(importanceCaptions[i])) {
                label = candidate;
            }
        }
        ASSERT_NE(label, nullptr) << importanceCaptions[i];
        ASSERT_NE(label->buddy(), nullptr) << importanceCaptions[i];
        EXPECT_EQ(label->buddy()->objectName(), importance(i)) << importanceCaptions[i];
    }
    EXPECT_EQ(child<QRadioButton>(dialog, QStringLiteral("placeAll"))->text(),
              QStringLiteral("只要不冲突均可排"));
    EXPECT_EQ(child<QRadioButton>(dialog, QStringLiteral("leaveOut"))->text(),
              QStringLiteral("影响排课质量的课不排"));
    EXPECT_EQ(child<QCheckBox>(dialog, QStringLiteral("pairs"))->text(),
              QStringLiteral("连堂课程只排1、2 或 3、4节"));
    EXPECT_EQ(child<QCheckBox>(dialog, QStringLiteral("earlyFirst"))->text(),
              QStringLiteral("早自习和第1节正课尽量连上"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("ok"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("defaults"))->text(),
              QStringLiteral("默认值"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("cancel"))->text(), QStringLiteral("取消"));
    // No combo box may be editable, so only the listed values can be chosen.
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        EXPECT_FALSE(combo->isEditable()) << combo->objectName().toStdString();
    }
    // Each importance box offers the four levels in rising order; the stored line below shows them
    // written as 1, 3, 5 and 7.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(itemsOf(box(dialog, importance(i))),
                  (QStringList{"正常", "重要", "非常重要", "最重要"}));
    }
    EXPECT_EQ(itemsOf(box(dialog, QStringLiteral("earlyMorning"))),
              (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(itemsOf(box(dialog, QStringLiteral("earlyAfternoon"))),
              (QStringList{"0", "1", "2", "3", "4", "5", "6"}));

    // Every importance box feeds its own field: give each a level its neighbours do not have.
    const QString levels[4] = {"正常", "重要", "非常重要", "最重要"};
    // (i + 1) % 4 gives box 0 重要, box 1 非常重要, box 2 最重要, box 3 正常 and so on, so no two
    // neighbouring boxes share a level, and a box wired to the wrong field changes the stored
    // numbers.
    for (int i = 0; i < 12; ++i) {
        choose(dialog, importance(i), levels[(i + 1) % 4]);
    }
    choose(dialog, QStringLiteral("earlyMorning"), "6");
    choose(dialog, QStringLiteral("earlyAfternoon"), "2");
    child<QRadioButton>(dialog, QStringLiteral("leaveOut"))->setChecked(true);
    choose(dialog, unwanted(0), "1");
    choose(dialog, unwanted(1), "2");
    choose(dialog, unwanted(2), "3");
    choose(dialog, unwanted(3), "4");
    child<QCheckBox>(dialog, QStringLiteral("pairs"))->setChecked(true);
    // The run options start with strictWishes off and 60 search seconds, and the dialog shows them
    // before they are changed.
    EXPECT_FALSE(child<QCheckBox>(dialog, QStringLiteral("strictWishes"))->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, QStringLiteral("searchSeconds"))->value(), 60);
    child<QCheckBox>(dialog, QStringLiteral("strictWishes"))->setChecked(true);
    child<QSpinBox>(dialog, QStringLiteral("searchSeconds"))->setValue(15);
    // Traced: fields 1-9 come out 3|5|7|1|3|5|7|1|3, fields 10 and 11 are 6 and 2 from the early
    // boxes, field 12 is 0 for leaveOut, fields 13-15 are 5|7|1 from boxes 9-11, and fields 16-19
    // are the four unwanted boxes 1|2|3|4.
    child<QPushButton>(dialog, QStringLiteral("ok"))->click();

    EXPECT_TRUE(dialog.changed());
    // "确定" accepts the dialog, which also hides it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // importance0..8 are fields 1-9, importance9..11 fields 13-15.
    EXPECT_EQ(document.lines(), (Lines{"course_begin", "语文|", "course_end", "paikeset_begin",
                                       "3|5|7|1|3|5|7|1|3|6|2|0|5|7|1|1|2|3|4|", "paikeset_end"}));
    EXPECT_TRUE(options.doublesInFixedPairs);
    EXPECT_FALSE(options.earlyNextToFirstPeriod);
    EXPECT_TRUE(options.finalCompletion);
    EXPECT_TRUE(options.strictWishes);
    EXPECT_EQ(options.searchSeconds, 15);

    // Opened again, the dialog shows what was stored and the options of the run.
    SchedulingSettingsDialog again(document, options, nullptr);
    // The second dialog is never shown; its boxes are read right after construction, so the stored
    // line and the options must already be loaded by the constructor.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(shown(again, importance(i)), levels[(i + 1) % 4]) << i;
    }
    EXPECT_EQ(shown(again, QStringLiteral("earlyMorning")), QStringLiteral("6"));
    EXPECT_EQ(shown(again, QStringLiteral("earlyAfternoon")), QStringLiteral("2"));
    EXPECT_TRUE(child<QRadioButton>(again, QStringLiteral("leaveOut"))->isChecked());
    EXPECT_FALSE(child<QRadioButton>(again, QStringLiteral("placeAll"))->isChecked());
    EXPECT_EQ(shown(again, unwanted(3)), QStringLiteral("4"));
    EXPECT_TRUE(child<QCheckBox>(again, QStringLiteral("pairs"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(again, QStringLiteral("earlyFirst"))->isChecked());
}

TEST(SchedulingSettingsDialog, RefusesAReversedRangeAndStaysOpen) {
    // Stored early boxes outside their lists show blank and are stored with the form's
    // replacements for an empty box.
    const Lines stored{"paikeset_begin", "1|1|1|1|1|1|1|1|1||9|1|1|1|1|0|0|0|0|", "paikeset_end"};
    ConditionDocument document(stored);
    RunOptions options;
    SchedulingSettingsDialog dialog(document, options, nullptr);
    dialog.show();
    // Both early boxes have no current item; on the final "确定" they come out as 3 and 1 in fields
    // 10 and 11.
    EXPECT_EQ(box(dialog, QStringLiteral("earlyMorning"))->currentIndex(), -1);
    EXPECT_EQ(box(dialog, QStringLiteral("earlyAfternoon"))->currentIndex(), -1);

    // Each pair of unwanted boxes is a start and an end period, and a pair set to 3 and 2 is
    // refused. In the second round the first pair is already 0 to 3, so the refusal comes from the
    // second pair alone.
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{2, 3}}) {
        SCOPED_TRACE(from);
        choose(dialog, unwanted(from), "3");
        choose(dialog, unwanted(to), "2");
        // Ticked before the refused click to show that a refusal also leaves the run options
        // untouched.
        child<QCheckBox>(dialog, QStringLiteral("earlyFirst"))->setChecked(true);
        Answer answer;
        // Armed before the click, since the click blocks until the box is closed.
        answerNextBox(answer);
        child<QPushButton>(dialog, QStringLiteral("ok"))->click();
        EXPECT_EQ(answer.title, QStringLiteral("自动排课设置"));
        EXPECT_EQ(answer.text.toStdString(), kRangeMessage);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.changed());
        EXPECT_EQ(document.lines(), stored);
        EXPECT_FALSE(options.earlyNextToFirstPeriod);
        choose(dialog, unwanted(to), "3"); // an equal end is accepted
        choose(dialog, unwanted(from), "0");
    }

    // With both pairs at 0 to 3, fields 16-19 are stored as 0|3|0|3, and the run option ticked in
    // the loop now takes effect.
    child<QPushButton>(dialog, QStringLiteral("ok"))->click();
    EXPECT_TRUE(dialog.changed());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(document.lines(),
              (Lines{"paikeset_begin", "1|1|1|1|1|1|1|1|1|3|1|1|1|1|1|0|3|0|3|", "paikeset_end"}));
    EXPECT_TRUE(options.earlyNextToFirstPeriod);
}

// Here the settings section comes first. Field 12 is 0 and shows as leaveOut, and the importance
// values 7 and 3 show as 最重要 and 重要.
TEST(SchedulingSettingsDialog, DefaultsRestoreTheDialogAndCancelStoresNothing) {
    const Lines stored{"paikeset_begin", "7|5|3|7|5|3|7|5|3|5|4|0|3|7|5|1|2|3|4|",
                       "paikeset_end",   "course_begin",
                       "语文|",          "course_end"};
    ConditionDocument document(stored);
    RunOptions options;
    options.earlyNextToFirstPeriod = true;
    SchedulingSettingsDialog dialog(document, options, nullptr);
    dialog.show();
    EXPECT_EQ(shown(dialog, importance(0)), QStringLiteral("最重要"));
    EXPECT_EQ(shown(dialog, importance(9)), QStringLiteral("重要"));
    EXPECT_EQ(shown(dialog, QStringLiteral("earlyMorning")), QStringLiteral("5"));
    EXPECT_EQ(shown(dialog, QStringLiteral("earlyAfternoon")), QStringLiteral("4"));
    EXPECT_TRUE(child<QRadioButton>(dialog, QStringLiteral("leaveOut"))->isChecked());
    EXPECT_EQ(shown(dialog, unwanted(2)), QStringLiteral("3"));
    EXPECT_TRUE(child<QCheckBox>(dialog, QStringLiteral("earlyFirst"))->isChecked());

    // "默认值" only resets the boxes: the dialog stays open and the document is unchanged.
    child<QPushButton>(dialog, QStringLiteral("defaults"))->click();
    expectDefaultsShown(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(document.lines(), stored);

    // Unticked before "取消", so the unchanged option below shows that check boxes reach the run
    // options only on "确定".
    child<QCheckBox>(dialog, QStringLiteral("earlyFirst"))->setChecked(false);
    child<QPushButton>(dialog, QStringLiteral("cancel"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.changed());
    EXPECT_EQ(document.lines(), stored);
    EXPECT_TRUE(options.earlyNextToFirstPeriod);
}

// The section is appended after the course section as eight 1/0 fields, each ending in '|'.
TEST(ExchangeSettingsDialog, ShowsTheDefaultsAndWritesTheEightSwitches) {
    ConditionDocument document({"course_begin", "语文|", "course_end"});
    ExchangeSettingsDialog dialog(document, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("课程互换设置"));
    const char* captions[8] = {"预排或关联课程可以调整",   "固定时间不排节次可排",
                               "合班课不同时上提示",       "预排课程调整提示",
                               "不排节次调整提示",         "课程不均匀提示",
                               "教师课程上下午可同时出现", "教师课程上下午同时出现提示"};
    const bool defaults[8] = {false, false, true, true, true, false, false, true};
    for (int n = 1; n <= 8; ++n) {
        auto* check = child<QCheckBox>(dialog, switchName(n));
        EXPECT_EQ(check->text(), QString::fromUtf8(captions[n - 1])) << n;
        EXPECT_EQ(check->isChecked(), defaults[n - 1]) << n;
        const auto* group = qobject_cast<const QGroupBox*>(check->parentWidget());
        ASSERT_NE(group, nullptr) << n;
        const bool option = n == 1 || n == 2 || n == 7;
        EXPECT_EQ(group->title(),
                  option ? QStringLiteral("调整选项") : QStringLiteral("课程调整提示"))
            << n;
    }
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("ok"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("cancel"))->text(), QStringLiteral("取消"));

    // Each box feeds its own field.
    for (int n : {1, 3, 6, 7}) {
        // Flipping 1, 3, 6 and 7 from the defaults 0,0,1,1,1,0,0,1 gives 1|0|0|1|1|1|1|1, so two
        // swapped fields with different values would show in the line.
        QCheckBox* check = child<QCheckBox>(dialog, switchName(n));
        check->setChecked(!check->isChecked());
    }
    child<QPushButton>(dialog, QStringLiteral("ok"))->click();
    EXPECT_TRUE(dialog.changed());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(document.lines(), (Lines{"course_begin", "语文|", "course_end", "exchangeset_begin",
                                       "1|0|0|1|1|1|1|1|", "exchangeset_end"}));
}

TEST(ExchangeSettingsDialog, ShowsTheStoredLineCancelKeepsItAndOkMovesItToTheEnd) {
    // Field 4 holds neither "1" nor "0" and shows its default; field 8 is missing.
    const Lines stored{"exchangeset_begin", "1|1|0|x|0|1|1|", "exchangeset_end",
                       "course_begin",      "语文|",          "course_end"};
    ConditionDocument document(stored);
    {
        ExchangeSettingsDialog dialog(document, nullptr);
        dialog.show();
        // Fields 1-3 and 5-7 show as stored; field 4 (x) and the missing field 8 show their
        // default, checked.
        const bool shownStates[8] = {true, true, false, true, false, true, true, true};
        for (int n = 1; n <= 8; ++n) {
            EXPECT_EQ(child<QCheckBox>(dialog, switchName(n))->isChecked(), shownStates[n - 1])
                << n;
        }
        // This change before "取消" must not survive: the next dialog shows switch 2 checked again.
        child<QCheckBox>(dialog, switchName(2))->setChecked(false);
        child<QPushButton>(dialog, QStringLiteral("cancel"))->click();
        EXPECT_FALSE(dialog.changed());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(document.lines(), stored);
    }
    ExchangeSettingsDialog dialog(document, nullptr);
    dialog.show();
    EXPECT_TRUE(child<QCheckBox>(dialog, switchName(2))->isChecked());
    // "确定" rewrites the section after the course section, with fields 4 and 8 written as the 1
    // they showed.
    child<QPushButton>(dialog, QStringLiteral("ok"))->click();
    EXPECT_TRUE(dialog.changed());
    EXPECT_EQ(document.lines(), (Lines{"course_begin", "语文|", "course_end", "exchangeset_begin",
                                       "1|1|0|1|0|1|1|1|", "exchangeset_end"}));
}
