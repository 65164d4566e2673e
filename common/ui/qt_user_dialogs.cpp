#include "common/ui/qt_user_dialogs.h"

#include "common/ui/chooser_dialog.h"
#include "common/ui/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace common::ui {

QString dialogFilter(const std::string& filter) {
    const std::size_t bar = filter.find('|');
    return qt(bar == std::string::npos ? filter : filter.substr(0, bar));
}

namespace {

// A text with more lines or characters than these is too long for the box's label: the label shows
// its first lines and a scrolling area below it the whole text.
constexpr qsizetype kLongLines = 20;
constexpr qsizetype kLongCharacters = 600;
constexpr qsizetype kLeadLines = 5;
// The least the scrolling area keeps on a very small screen, in lines.
constexpr int kLeastDetailLines = 3;

bool isLong(const QString& text) {
    return text.count(QLatin1Char('\n')) + 1 > kLongLines || text.size() > kLongCharacters;
}

// The first lines, each cut to one line of at most `width` pixels; "……" when more follow.
QString leadOf(const QString& text, const QFontMetrics& metrics, int width) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList lead;
    for (const QString& line : lines.mid(0, kLeadLines)) {
        lead << metrics.elidedText(line, Qt::ElideRight, width);
    }
    while (!lead.isEmpty() && lead.back().trimmed().isEmpty()) {
        lead.removeLast();
    }
    if (lines.size() > kLeadLines) {
        lead << QStringLiteral("……");
    }
    return lead.join(QLatin1Char('\n'));
}

// A message box that puts a long text into a read-only scrolling area under its first lines and
// never grows taller than the screen it opens on, so its buttons stay within reach.
class MessageBox final : public QMessageBox {
public:
    MessageBox(Icon icon, const QString& text, StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, QApplication::applicationDisplayName(), text, buttons, parent) {
        if (!isLong(text)) {
            return;
        }
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // A lead the box needs neither to widen nor to wrap for.
        const int width = std::min(available().width() / 2, 500);
        setText(leadOf(text, label ? label->fontMetrics() : fontMetrics(), width));
        addDetails(text, label);
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (m_details) {
            sizeDetails();
        }
        QMessageBox::showEvent(event); // the box takes its fixed size here
        if (m_details) {
            fitOnScreen();
        }
    }

private:
    void addDetails(const QString& text, QLabel* label) {
        m_details = new QPlainTextEdit(text, this);
        m_details->setObjectName(QStringLiteral("details"));
        m_details->setReadOnly(true);
        m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Under the label, beside the icon, as the informative text would stand.
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const int at = grid && label ? grid->indexOf(label) : -1;
        if (at >= 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            if (!grid->itemAtPosition(row + rowSpan, column)) {
                grid->addWidget(m_details, row + rowSpan, column, 1, columnSpan);
                return;
            }
        }
        if (grid) {
            grid->addWidget(m_details, grid->rowCount(), 0, 1, grid->columnCount());
        } else {
            layout()->addWidget(m_details);
        }
    }

    QRect available() const {
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    }

    // As wide as the longest line allows on the screen, as tall as the wrapped text up to half
    // the screen.
    void sizeDetails() {
        const QRect room = available();
        const QFontMetrics metrics(m_details->font());
        const QStringList lines = m_details->toPlainText().split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        const int chrome = 2 * m_details->frameWidth() +
                           style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                           2 * static_cast<int>(m_details->document()->documentMargin()) + 4;
        const int width = std::min(widest + chrome, room.width() * 3 / 5);
        m_details->setMinimumWidth(width);
        const int textWidth = std::max(1, width - chrome);
        int rows = 0;
        for (const QString& line : lines) {
            rows += std::max(1, (metrics.horizontalAdvance(line) + textWidth - 1) / textWidth);
            if (rows * metrics.lineSpacing() > room.height()) {
                break;
            }
        }
        m_details->setFixedHeight(
            std::min(rows * metrics.lineSpacing() + chrome, room.height() / 2));
    }

    // Shrinks the scrolling area until the box and its title bar fit the screen, then moves the
    // box onto it.
    void fitOnScreen() {
        const QRect room = available();
        const int titleBar = std::max(frameGeometry().height() - height(),
                                      style()->pixelMetric(QStyle::PM_TitleBarHeight));
        const int excess = height() + titleBar - room.height();
        if (excess > 0) {
            const int least = kLeastDetailLines * QFontMetrics(m_details->font()).lineSpacing();
            m_details->setFixedHeight(std::max(least, m_details->height() - excess));
            QEvent request(QEvent::LayoutRequest); // the box sizes itself again
            QCoreApplication::sendEvent(this, &request);
        }
        QRect frame = frameGeometry();
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveTop(std::max(frame.top(), room.top()));
        move(frame.topLeft());
    }

    QPlainTextEdit* m_details = nullptr;
};

} // namespace

void QtUserDialogs::message(MessageKind kind, const std::string& text) {
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    MessageBox box(icon, messageText(text), QMessageBox::Ok, m_parent);
    box.exec();
}

Answer QtUserDialogs::ask(const std::string& text, Buttons buttons, MessageKind kind) {
    const QMessageBox::StandardButtons choices =
        buttons == Buttons::YesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                        : QMessageBox::Yes | QMessageBox::No;
    MessageBox box(kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Question,
                   messageText(text), choices, m_parent);
    if (buttons == Buttons::YesNoDefaultNo) {
        box.setDefaultButton(QMessageBox::No); // Enter must not lose work
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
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
    // Qt's own dialog speaks the program's Chinese; a desktop's native one the system language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
