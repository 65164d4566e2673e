/*
 * Opens the operating guide and plays demonstration recordings, with every outward effect going
 * through HelpActions: open hands a file URL to the system and inform shows a message.
 * openOperatingGuide and VideoDemoDialog::play follow the same path. Each asks the help_files
 * logic for a path and shows its message when there is none. A failed open becomes a second
 * message naming the file. The dialog keeps the data folder and the actions it was built with, and
 * reuses them on every play.
 */
#include "tabwright/shell/ui/help_windows.h"

#include "common/ui/qt_text.h"
#include "tabwright/shell/help_files.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace tabwright::shell::ui {

namespace {

using common::ui::qt;

// The path is made absolute first, so the URL carries a full local path whatever the working
// directory is. generic_string gives forward slashes on every platform.
QUrl fileUrl(const fs::path& file) {
    return QUrl::fromLocalFile(qt(fs::absolute(file).generic_string()));
}

} // namespace

HelpActions systemHelpActions() {
    return {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
            [](QWidget* parent, const QString& text) {
                QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
            }};
}

void openOperatingGuide(QWidget* parent, const fs::path& dataFolder, const HelpActions& actions) {
    const std::optional<fs::path> guide = operatingGuideFile(dataFolder);
    if (!guide) {
        actions.inform(parent, qt(kGuideMissing));
        return;
    }
    if (!actions.open(fileUrl(*guide))) {
        actions.inform(parent, qt(guideNotOpened(*guide)));
    }
}

VideoDemoDialog::VideoDemoDialog(fs::path dataFolder, QWidget* parent, HelpActions actions)
    : QDialog(parent), m_dataFolder(std::move(dataFolder)), m_actions(std::move(actions)) {
    setWindowTitle(QStringLiteral("常见问题视频演示"));
    m_topics = new QListWidget(this);
    for (const std::string& topic : videoTopics()) {
        m_topics->addItem(qt(topic));
    }
    m_play = new QPushButton(QStringLiteral("视频播放"), this);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    connect(m_play, &QPushButton::clicked, this, &VideoDemoDialog::play);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // A double-click on a topic plays it just as the button does.
    connect(m_topics, &QListWidget::itemDoubleClicked, this, &VideoDemoDialog::play);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_play);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_topics);
    layout->addLayout(buttons);
    resize(420, 360);
}

void VideoDemoDialog::play() {
    const QListWidgetItem* current = m_topics->currentItem();
    // A current item only counts while it is also selected. Otherwise row -1 goes to videoToPlay.
    // For example, before anything is clicked, current is null and row is -1. When that yields no
    // file, choice.message is what the box shows.
    const int row = current && current->isSelected() ? m_topics->row(current) : -1;
    const VideoChoice choice = videoToPlay(row, m_dataFolder);
    if (!choice.file) {
        m_actions.inform(this, qt(choice.message));
        return;
    }
    if (!m_actions.open(fileUrl(*choice.file))) {
        m_actions.inform(this, qt(videoNotPlayed(*choice.file)));
    }
}

} // namespace tabwright::shell::ui
