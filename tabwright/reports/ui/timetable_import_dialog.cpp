/*
 * Builds the modal timetable-import window: wrapped requirement labels, three check boxes bound by
 * reference to the session's TimetableImportOptions, three buttons and a read-only message pane.
 * The static open entry point refuses to nest, builds the dialog on the stack, centres it and runs
 * it modally. The generate button hands the session to runImportTemplate. The import button hands
 * it to runTimetableImport with a callback that fills the message pane and then calls the owner's
 * timetableChanged callback, when one was given.
 */
#include "tabwright/reports/ui/timetable_import_dialog.h"

#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "tabwright/reports/ui/centred_window.h"
#include "tabwright/shell/session.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabwright::reports::ui {

using common::ui::namedButton;

using common::ui::messageText;
using common::ui::qt;

namespace {

// Word wrap lets the long requirement lines fold to the dialog's width; the object name lets each
// label be looked up by name.
QLabel* label(const char* text, const char* name, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

// A check box showing one of the session's options and writing it back when ticked.
QCheckBox* optionBox(const char* text, const char* name, bool& option, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(option);
    // The lambda captures the option by reference, so the referenced bool must outlive the box;
    // the dialog passes fields of the session's import options. Using parent as the context object
    // disconnects the lambda when the parent is destroyed.
    QObject::connect(box, &QCheckBox::toggled, parent, [&option](bool on) { option = on; });
    return box;
}

} // namespace

TimetableImportDialog::TimetableImportDialog(shell::Session& session,
                                             std::function<void()> timetableChanged,
                                             QWidget* parent)
    : QDialog(parent), m_session(session), m_timetableChanged(std::move(timetableChanged)) {
    setWindowTitle(QStringLiteral("从excel表格中导入课程表"));
    setModal(true);
    // A reference into the session, so ticks made here are written straight into it, and the next
    // opening of the dialog starts from them.
    TimetableImportOptions& options = session.timetableImportOptions();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label("课程导入要求：", "requirements", this));
    layout->addWidget(label("1、必须先设置好周课时特征，并导入或录入各班的教学计划，即完成排课条件"
                            "第1－4步的录入；",
                            "rule1", this));
    layout->addWidget(label("2、模板中的课程名称必须与排课条件中的课程名称完全相同（课程名称中不能"
                            "含有 | 、 ， / , & 等字符），不需要填写任课教师；单双周课程的两门课程"
                            "写在同一格中，中间用英文的“/”隔开，如：音乐/美术；",
                            "rule2", this));
    layout->addWidget(
        label("3、只能在自动生成的导入模板中填写课程名称，不能插入或删除行、列，也不能"
              "修改班级名称。",
              "rule3", this));

    m_force = optionBox("强制导入(冲突课程也导入)", "force", options.force, this);
    m_skipBlanks = optionBox("空白位置不导入", "skipBlanks", options.skipBlanks, this);
    m_clearFirst = optionBox("导入课程前清空该班课程表", "clearFirst", options.clearFirst, this);
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {m_force, m_skipBlanks, m_clearFirst}) {
        boxes->addWidget(box);
    }
    boxes->addStretch();
    layout->addLayout(boxes);

    QPushButton* generate = namedButton("生成excel导入模板", "generate", this);
    QPushButton* import = namedButton("从excel导入课程表", "import", this);
    QPushButton* close = namedButton("关       闭", "close", this);
    // The lambdas drop the bool that each method returns.
    connect(generate, &QPushButton::clicked, this, [this] { generateTemplate(); });
    connect(import, &QPushButton::clicked, this, [this] { importTimetable(); });
    // Reject ends exec() in open, after which the stack-held dialog is destroyed.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {generate, import, close}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    layout->addWidget(label("课程导入提示(导入前未清空该班课程表，如下提示信息可能并不准确)：",
                            "messagesHeading", this));
    m_messages = new QPlainTextEdit(this);
    m_messages->setObjectName(QStringLiteral("messages"));
    m_messages->setReadOnly(true);
    // Stretch factor 1 gives the message pane all extra vertical space when the window is resized.
    layout->addWidget(m_messages, 1);
    resize(760, 520);
}

void TimetableImportDialog::open(shell::Session& session, std::function<void()> timetableChanged,
                                 QWidget* parent) {
    // A function-local static shared by every call: a call made while a dialog is inside exec()
    // returns at once instead of stacking a second window.
    static bool showing = false;
    if (showing) {
        return;
    }
    showing = true;
    // Stack-owned, so the window lives exactly as long as exec() runs.
    TimetableImportDialog window(session, std::move(timetableChanged), parent);
    centreOnScreen(window);
    window.exec();
    showing = false;
}

bool TimetableImportDialog::generateTemplate() { return runImportTemplate(m_session).has_value(); }

bool TimetableImportDialog::importTimetable() {
    const std::optional<TimetableImportResult> result =
        runTimetableImport(m_session, [this](const TimetableImportResult& done) {
            QStringList lines;
            for (const std::string& message : done.messages) {
                lines << messageText(message);
            }
            m_messages->setPlainText(lines.join(QLatin1Char('\n')));
            // The callback may be empty; calling an empty std::function would throw
            // bad_function_call.
            if (m_timetableChanged) {
                m_timetableChanged();
            }
        });
    return result.has_value();
}

} // namespace tabwright::reports::ui
