/*
 * Declares two test doubles. ScriptedDialogs stands in for UserDialogs: a test fills it through
 * the queue methods before the code runs, then inspects the recorded texts and requests.
 * RecordingProgress stands in for Progress and logs each call. After the code under test returns,
 * allAnswersUsed() shows whether every queued answer was asked for.
 */
#pragma once

// Test doubles for UserDialogs and Progress: answers are queued in advance, every text shown is
// recorded, and a dialog without a queued answer throws so a test fails instead of hanging.

#include "common/progress.h"
#include "common/user_dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace common::testing {

// One queue per dialog kind. The recorded lists only grow; nothing in the class clears them.
class ScriptedDialogs final : public UserDialogs {
public:
    // One message or question, with the kind it was shown as.
    struct Shown {
        MessageKind kind;
        std::string text;
    };

    void queueAnswer(Answer answer) { m_answers.push_back(answer); }
    void queueChoice(std::vector<std::string> chosen) { m_choices.push_back(std::move(chosen)); }
    // An empty optional queued here is handed back unchanged, so a test can script the result of a
    // dialog that gave no text.
    void queueText(std::optional<std::string> text) { m_texts.push_back(std::move(text)); }
    void queueFile(std::optional<std::string> path) { m_files.push_back(std::move(path)); }

    void message(MessageKind kind, const std::string& text) override;
    Answer ask(const std::string& text, Buttons buttons, MessageKind kind) override;
    std::vector<std::string> choose(const ChoiceRequest& request) override;
    std::optional<std::string> inputText(const TextRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;

    // Messages and questions in the order shown.
    const std::vector<Shown>& shown() const { return m_shown; }
    // The texts of shown() alone, in the same order.
    std::vector<std::string> shownTexts() const;
    const std::vector<ChoiceRequest>& choiceRequests() const { return m_choiceRequests; }
    const std::vector<TextRequest>& textRequests() const { return m_textRequests; }
    const std::vector<FileRequest>& fileRequests() const { return m_fileRequests; }
    // True when every queued answer was used.
    bool allAnswersUsed() const;

private:
    // Popped from the front by ask(); one entry per question, whatever its buttons.
    std::deque<Answer> m_answers;
    std::deque<std::vector<std::string>> m_choices;
    std::deque<std::optional<std::string>> m_texts;
    std::deque<std::optional<std::string>> m_files;
    // Messages and questions together, so a test sees their relative order.
    std::vector<Shown> m_shown;
    std::vector<ChoiceRequest> m_choiceRequests;
    std::vector<TextRequest> m_textRequests;
    std::vector<FileRequest> m_fileRequests;
};

class RecordingProgress final : public Progress {
public:
    // Value events carry the percent and the label. Open carries 0 and the caption; Close carries
    // 0 and no text.
    struct Event {
        enum class Kind { Open, Value, Close } kind;
        int value = 0;
        std::string text; // caption or label
    };

    void open(const std::string& caption) override;
    void setValue(int percent, const std::string& label) override;
    // Only counted, never stored as an event, so events() and values() hold no keepAlive calls.
    void keepAlive() override { ++m_keepAlives; }
    void close() override;

    const std::vector<Event>& events() const { return m_events; }
    std::vector<int> values() const;
    int keepAlives() const { return m_keepAlives; }
    // Follows only the last open or close; two opens with no close still read true.
    bool isOpen() const { return m_open; }

private:
    std::vector<Event> m_events;
    int m_keepAlives = 0;
    bool m_open = false;
};

} // namespace common::testing
