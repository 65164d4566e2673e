#include "common/ui/qt_user_dialogs.h"

#include "common/ui/chooser_dialog.h"
#include "common/ui/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>

namespace common::ui {

QString dialogFilter(const std::string& filter) {
    const std::size_t bar = filter.find('|');
    return qt(bar == std::string::npos ? filter : filter.substr(0, bar));
}

void QtUserDialogs::message(MessageKind kind, const std::string& text) {
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case MessageKind::Error:
        QMessageBox::critical(m_parent, title, messageText(text));
        break;
    case MessageKind::Warning:
        QMessageBox::warning(m_parent, title, messageText(text));
        break;
    default:
        QMessageBox::information(m_parent, title, messageText(text));
        break;
    }
}

Answer QtUserDialogs::ask(const std::string& text, Buttons buttons, MessageKind kind) {
    const QMessageBox::StandardButtons choices =
        buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                  : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Question,
                    QApplication::applicationDisplayName(), messageText(text), choices, m_parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::vector<std::string> QtUserDialogs::choose(const ChoiceRequest& request) {
    ChooserDialog dialog(m_chooser, request, m_parent);
    dialog.exec();
    return m_chooser.result();
}

std::optional<std::string> QtUserDialogs::inputText(const TextRequest& request) {
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(qt(request.title));
    dialog.setLabelText(qt(request.prompt));
    dialog.setTextValue(qt(request.initial));
    dialog.setTextEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
    if (request.maxLength > 0) {
        if (auto* edit = dialog.findChild<QLineEdit*>()) {
            edit->setMaxLength(static_cast<int>(request.maxLength));
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return utf8(dialog.textValue());
}

std::optional<std::string> QtUserDialogs::chooseFile(const FileRequest& request) {
    QFileDialog dialog(m_parent, qt(request.title), qt(request.folder),
                       dialogFilter(request.filter));
    dialog.setDefaultSuffix(qt(request.defaultExtension));
    if (request.mode == FileMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return utf8(dialog.selectedFiles().front());
}

namespace {

// The progress window of a run cannot be closed or escaped: the run decides when it ends.
class KeepOpen final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QtProgress::~QtProgress() { close(); }

void QtProgress::open(const std::string& caption) {
    close();
    m_dialog = new QProgressDialog(m_parent);
    m_dialog->setWindowTitle(qt(caption));
    // "停止" ends a search early; the run keeps the best timetable it found.
    m_dialog->setCancelButtonText(QStringLiteral("停止"));
    m_dialog->setRange(0, 100);
    m_dialog->setMinimumDuration(0);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->installEventFilter(new KeepOpen(m_dialog));
    m_dialog->show();
}

void QtProgress::setValue(int percent, const std::string& label) {
    if (!m_dialog) {
        return;
    }
    if (!label.empty()) {
        m_dialog->setLabelText(qt(label));
    }
    m_dialog->setValue(percent);
}

bool QtProgress::stopRequested() { return m_dialog && m_dialog->wasCanceled(); }

void QtProgress::keepAlive() {
    ++m_keepAlives;
    QCoreApplication::processEvents();
}

void QtProgress::close() {
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}

} // namespace common::ui
