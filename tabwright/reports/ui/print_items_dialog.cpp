/*
 * Edits a PrintSettings in place through twelve item check boxes, an empty-row box and two title
 * fields. itemsOf fixes the order of the twelve flags, and the constructor and closeWindow both
 * index it by group * 3 + item, so a given box always reads and writes the same flag. Settings are
 * written only when closeWindow succeeds. It works on a copy, lets applyTitles veto the two
 * titles, and on success copies everything back at once and accepts. The close button, the
 * title-bar close and Escape all go through closeWindow.
 */
#include "tabwright/reports/ui/print_items_dialog.h"

#include "common/ui/qt_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabwright::reports::ui {

using common::ui::qt;
using common::ui::utf8;

namespace {

// The settings' twelve items, group by group, as pointers into one PrintSettings.
std::array<bool*, 12> itemsOf(PrintSettings& s) {
    // This order must match the rows of itemTitles in the constructor: index 7 (group 2, item 1)
    // is teachers.className and is shown under "教师打印项目" as "班级名称".
    return {&s.wholeSchool.course, &s.wholeSchool.teacher, &s.wholeSchool.venue,
            &s.classes.course,     &s.classes.teacher,     &s.classes.venue,
            &s.teachers.course,    &s.teachers.className,  &s.teachers.venue,
            &s.venues.course,      &s.venues.className,    &s.venues.teacher};
}

} // namespace

PrintItemsDialog::PrintItemsDialog(PrintSettings& settings, common::UserDialogs& dialogs,
                                   QWidget* parent)
    : QDialog(parent), m_settings(settings), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("选择打印项目"));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QGridLayout;
    const char* const groupTitles[] = {"总课表打印项目", "班级打印项目", "教师打印项目",
                                       "场地打印项目"};
    const char* const itemTitles[4][3] = {{"课程名称", "教师姓名", "教学场地"},
                                          {"课程名称", "教师姓名", "教学场地"},
                                          {"课程名称", "班级名称", "教学场地"},
                                          {"课程名称", "班级名称", "教师姓名"}};
    // These pointers into m_settings are used only to read the starting tick of each box; nothing
    // is written through them.
    const std::array<bool*, 12> values = itemsOf(m_settings);
    for (int group = 0; group < 4; ++group) {
        auto* box = new QGroupBox(qt(groupTitles[group]), this);
        auto* boxLayout = new QVBoxLayout(box);
        for (int item = 0; item < 3; ++item) {
            // For example, group 3, item 2 gives index 11, which is venues.teacher.
            const auto index = static_cast<std::size_t>(group * 3 + item);
            auto* check = new QCheckBox(qt(itemTitles[group][item]), box);
            check->setObjectName(QStringLiteral("item%1").arg(index));
            check->setChecked(*values[index]);
            boxLayout->addWidget(check);
            m_items[index] = check;
        }
        // The four groups sit side by side in one grid row, in columns 0 to 3.
        groups->addWidget(box, 0, group);
    }
    layout->addLayout(groups);

    m_emptyRow = new QCheckBox(QStringLiteral("在教师、班级课程表后面插入一个空行"), this);
    m_emptyRow->setObjectName(QStringLiteral("emptyRow"));
    m_emptyRow->setChecked(m_settings.emptyRowAfterTimetables);
    layout->addWidget(m_emptyRow);

    auto* titles = new QGroupBox(QStringLiteral("打印标题批量设置"), this);
    auto* titlesLayout = new QGridLayout(titles);
    m_teacherTitle = new QLineEdit(qt(m_settings.teacherTitle), titles);
    m_teacherTitle->setObjectName(QStringLiteral("teacherTitle"));
    m_classTitle = new QLineEdit(qt(m_settings.classTitle), titles);
    m_classTitle->setObjectName(QStringLiteral("classTitle"));
    titlesLayout->addWidget(new QLabel(QStringLiteral("教师课表名称："), titles), 0, 0);
    titlesLayout->addWidget(m_teacherTitle, 0, 1);
    titlesLayout->addWidget(
        new QLabel(QStringLiteral("注：用@来代表教师姓名，如：@任课表"), titles), 1, 1);
    titlesLayout->addWidget(new QLabel(QStringLiteral("班级课表名称："), titles), 2, 0);
    titlesLayout->addWidget(m_classTitle, 2, 1);
    titlesLayout->addWidget(
        new QLabel(QStringLiteral("注：用@来代表班级名称，如：@课程表"), titles), 3, 1);
    layout->addWidget(titles);

    auto* buttons = new QHBoxLayout;
    auto* defaultsButton = new QPushButton(QStringLiteral("默认值"), this);
    defaultsButton->setObjectName(QStringLiteral("defaults"));
    defaultsButton->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关　闭"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(defaultsButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(defaultsButton, &QPushButton::clicked, this, [this] { defaults(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// Only the twelve item boxes change. The empty-row box and both titles keep what is shown, and
// nothing reaches the settings until closeWindow runs.
void PrintItemsDialog::defaults() {
    for (QCheckBox* box : m_items) {
        box->setChecked(true);
    }
}

bool PrintItemsDialog::closeWindow() {
    // Working on a copy means a rejected title leaves m_settings exactly as it was, with none of
    // the new ticks applied.
    PrintSettings changed = m_settings;
    // When applyTitles reports a problem, the warning shows it, nothing is written back, and false
    // keeps the window open.
    if (const auto problem =
            changed.applyTitles(utf8(m_teacherTitle->text()), utf8(m_classTitle->text()))) {
        m_dialogs.message(common::MessageKind::Warning, *problem);
        return false;
    }
    // These pointers now point into the copy, so the ticks land in changed and not in m_settings.
    const std::array<bool*, 12> values = itemsOf(changed);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        *values[i] = m_items[i]->isChecked();
    }
    changed.emptyRowAfterTimetables = m_emptyRow->isChecked();
    // The whole settings object is replaced in one assignment, after both the titles and the ticks
    // have been applied.
    m_settings = changed;
    // m_closing is set before accept, so any later close event passes without checking the titles
    // a second time.
    m_closing = true;
    accept();
    return true;
}

void PrintItemsDialog::closeEvent(QCloseEvent* event) {
    // The title bar's close button checks the titles like "关　闭".
    if (m_closing || closeWindow()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void PrintItemsDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would normally reject the dialog without saving. Here it is caught so that it checks
    // and saves like the close button, and the window stays open when a title is refused.
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    // All other keys keep QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

} // namespace tabwright::reports::ui
