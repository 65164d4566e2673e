#pragma once

// The desktop program's way of speaking to the person: message boxes with Chinese buttons, the
// item chooser, input boxes and file dialogs, and a progress dialog that lets window events
// through at every keepAlive() without sleeping.

#include "common/chooser_model.h"
#include "common/progress.h"
#include "common/user_dialogs.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

namespace common::ui {

class QtUserDialogs final : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent) : m_parent(parent) {}

    void message(MessageKind kind, const std::string& text) override;
    Answer ask(const std::string& text, Buttons buttons, MessageKind kind) override;
    std::vector<std::string> choose(const ChoiceRequest& request) override;
    std::optional<std::string> inputText(const TextRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;

private:
    QWidget* m_parent;
    ChooserModel m_chooser; // keeps the order chosen last time
};

class QtProgress final : public Progress {
public:
    explicit QtProgress(QWidget* parent) : m_parent(parent) {}
    ~QtProgress() override;

    void open(const std::string& caption) override;
    void setValue(int percent, const std::string& label) override;
    void keepAlive() override;
    void close() override;
    bool stopRequested() override;
    // How often events were let through (tests count them).
    int keepAlives() const { return m_keepAlives; }

private:
    QWidget* m_parent;
    QPointer<QProgressDialog> m_dialog;
    int m_keepAlives = 0;
};

// "课表特征文件(*.tz)|*.tz" as a file dialog filter.
QString dialogFilter(const std::string& filter);

} // namespace common::ui
