#include "tabwright/conditions/ui/week_dialog.h"

#include "tabwright/conditions/week_change.h"
#include "tabwright/document/markers.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tabwright::conditions::ui {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

WeekDialog::WeekDialog(shell::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setWindowTitle(QStringLiteral("全校周课时特征设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    struct Box {
        const char* before;
        const char* after;
        int low;
        int high;
        int value;
    };
    const Box boxes[] = {{"每周行课", "天", 1, 7, 5},
                         {"每天早自习", "节", 0, 4, 0},
                         {"每天上午", "节", 1, 8, 5},
                         {"每天下午", "节", 0, 6, 3},
                         {"每天晚自习", "节", 0, 6, 0}};
    auto* layout = new QVBoxLayout(this);
    auto* perDay = new QGroupBox(QStringLiteral("每天课时数"), this);
    auto* perDayLayout = new QVBoxLayout(perDay);
    for (std::size_t k = 0; k < 5; ++k) {
        auto* row = new QHBoxLayout;
        auto* spin = new QSpinBox(this);
        spin->setRange(boxes[k].low, boxes[k].high);
        spin->setValue(boxes[k].value);
        spin->setObjectName(QStringLiteral("box%1").arg(k));
        // Changed with the arrows only.
        if (auto* edit = spin->findChild<QLineEdit*>()) {
            edit->setReadOnly(true);
        }
        row->addWidget(new QLabel(QString::fromUtf8(boxes[k].before), this));
        row->addWidget(spin);
        row->addWidget(new QLabel(QString::fromUtf8(boxes[k].after), this));
        row->addStretch();
        (k == 0 ? layout : perDayLayout)->addLayout(row);
        m_boxes[k] = spin;
    }
    layout->addWidget(perDay);
    auto* types = new QGroupBox(QStringLiteral("学校类型选择"), this);
    auto* typeLayout = new QVBoxLayout(types);
    const char* const typeNames[] = {
        "小学（不含中学，可包含学前班等）", "初级中学(含初中、小学混合类)",
        "高级中学(含高完中，高初中、小学混合类)", "大学、中职类学校（含混合普通中学类）"};
    for (std::size_t k = 0; k < 4; ++k) {
        m_types[k] = new QRadioButton(QString::fromUtf8(typeNames[k]), types);
        m_types[k]->setChecked(session.schoolType() == static_cast<int>(k));
        typeLayout->addWidget(m_types[k]);
    }
    layout->addWidget(types);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确　　定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取　　消"), this);
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const auto section =
        m_session.document().sectionLines(document::singletonSection(document::section::week));
    if (!section.empty()) {
        if (const auto shape = WeekShape::fromLine(section.front())) {
            const int values[] = {shape->days, shape->early, shape->morning, shape->afternoon,
                                  shape->evening};
            for (std::size_t k = 0; k < 5; ++k) {
                m_boxes[k]->setValue(values[k]);
            }
        } else {
            QMessageBox::information(this, windowTitle(), QStringLiteral("数据文件初始化错误！"));
        }
    }
}

void WeekDialog::confirm() {
    int type = -1;
    for (std::size_t k = 0; k < 4; ++k) {
        type = m_types[k]->isChecked() ? static_cast<int>(k) : type;
    }
    if (type < 0) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("请选择学校所属类型！"));
        return;
    }
    m_session.setSchoolType(type);
    m_session.setModified(true);
    const WeekShape shape{m_boxes[0]->value(), m_boxes[1]->value(), m_boxes[2]->value(),
                          m_boxes[3]->value(), m_boxes[4]->value()};
    if (applyWeekToDocument(m_session.document(), shape) != WeekDocumentStep::Change) {
        accept();
        return;
    }
    const auto answer = QMessageBox::question(
        this, windowTitle(),
        QStringLiteral("注意：您真的要修改周课时特征吗？请慎重点击相应按钮：\n"
                       "1、点击“YES”,保存当前课表并且修改周课时特征；\n"
                       "2、点击“NO ”,不保存当前课表并修改周课时特征；\n"
                       "3、点击“ESC”,以后保存课表，不修改周课时特征。"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) {
        reject();
        return;
    }
    // A timetable never saved, or whose file is gone, is saved first (its dialog may cancel).
    const auto& file = m_session.currentFile();
    std::error_code ec;
    const bool onDisk = file && std::filesystem::is_regular_file(*file, ec);
    if ((answer == QMessageBox::Yes || !onDisk) && !m_session.save()) {
        return;
    }
    const WeekChangeOutcome outcome = changeWeek(m_session, shape);
    if (!outcome.ok) {
        QMessageBox::warning(this, windowTitle(), q(outcome.message));
        return;
    }
    QMessageBox::information(this, windowTitle(), q(outcome.message));
    m_session.forgetCurrentFile();
    m_rewritten = true;
    accept();
}

} // namespace tabwright::conditions::ui
