/*
 * Implements the test doubles. Each dialog call first records what it showed or was asked, then
 * pops the next answer from the queue for its own kind, throwing logic_error when that queue is
 * empty. Because each kind has a separate queue, order matters only within one kind.
 * RecordingProgress keeps every open, value and close as an event, and its open flag follows the
 * last open or close.
 */
#include "common/testing/scripted_dialogs.h"

#include <stdexcept>

namespace common::testing {

namespace {

// Moves the front element out before popping it. The text names the dialog, so a test that lacks
// an answer says which call ran dry.
template <typename Queue> auto takeFront(Queue& queue, const std::string& what) {
    if (queue.empty()) {
        throw std::logic_error("no scripted answer for " + what);
    }
    auto value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

void ScriptedDialogs::message(MessageKind kind, const std::string& text) {
    m_shown.push_back({kind, text});
}

Answer ScriptedDialogs::ask(const std::string& text, Buttons buttons, MessageKind kind) {
    // The question is recorded before the answer is taken, so it shows up in shown() even when the
    // queue is empty and the call throws.
    m_shown.push_back({kind, text});
    const Answer answer = takeFront(m_answers, "question: " + text);
    // Cancel is accepted only for a question that offered a Cancel button; scripting it for any
    // other question throws.
    if (buttons != Buttons::YesNoCancel && answer == Answer::Cancel) {
        throw std::logic_error("Cancel scripted for a Yes/No question: " + text);
    }
    return answer;
}

std::vector<std::string> ScriptedDialogs::choose(const ChoiceRequest& request) {
    m_choiceRequests.push_back(request);
    return takeFront(m_choices, "chooser: " + request.title);
}

std::optional<std::string> ScriptedDialogs::inputText(const TextRequest& request) {
    m_textRequests.push_back(request);
    return takeFront(m_texts, "text input: " + request.title);
}

std::optional<std::string> ScriptedDialogs::chooseFile(const FileRequest& request) {
    m_fileRequests.push_back(request);
    return takeFront(m_files, "file dialog: " + request.title);
}

std::vector<std::string> ScriptedDialogs::shownTexts() const {
    std::vector<std::string> texts;
    for (const Shown& s : m_shown) {
        texts.push_back(s.text);
    }
    return texts;
}

bool ScriptedDialogs::allAnswersUsed() const {
    return m_answers.empty() && m_choices.empty() && m_texts.empty() && m_files.empty();
}

void RecordingProgress::open(const std::string& caption) {
    m_open = true;
    m_events.push_back({Event::Kind::Open, 0, caption});
}

void RecordingProgress::setValue(int percent, const std::string& label) {
    m_events.push_back({Event::Kind::Value, percent, label});
}

void RecordingProgress::close() {
    m_open = false;
    m_events.push_back({Event::Kind::Close, 0, {}});
}

std::vector<int> RecordingProgress::values() const {
    std::vector<int> values;
    for (const Event& e : m_events) {
        if (e.kind == Event::Kind::Value) {
            values.push_back(e.value);
        }
    }
    return values;
}

} // namespace common::testing
