#pragma once

// The borderless window shown while the program creates its windows: name, version, a picture
// and a one-line progress label.

#include <QWidget>

class QLabel;
class QScreen;

namespace tabwright::shell::ui {

class SplashWindow final : public QWidget {
public:
    static constexpr int width = 315;
    static constexpr int height = 192;

    explicit SplashWindow(QWidget* parent = nullptr);

    // Replaces the progress line and repaints it at once, while the caller keeps the event loop
    // busy.
    void setProgress(const QString& text);
    QString progress() const;
    // Moves the window to the centre of this screen (the primary one when null).
    void centreOn(const QScreen* screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_progress = nullptr;
};

} // namespace tabwright::shell::ui
