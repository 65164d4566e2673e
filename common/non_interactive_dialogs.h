#pragma once

// Dialogs for work without a person at the keyboard (the command-line tool, batch runs): every
// message is recorded, questions get a fixed answer, text input gets the one prepared answer
// (a password given on the command line), choosers and file dialogs are cancelled.

#include "common/user_dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace common {

class NonInteractiveDialogs final : public UserDialogs {
public:
    explicit NonInteractiveDialogs(Answer answer = Answer::No) : m_answer(answer) {}

    void setTextAnswer(std::optional<std::string> text) { m_text = std::move(text); }
    void setChoices(std::vector<std::string> choices) { m_choices = std::move(choices); }

    void message(MessageKind, const std::string& text) override { m_messages.push_back(text); }
    Answer ask(const std::string& text, Buttons buttons, MessageKind) override {
        m_messages.push_back(text);
        return buttons != Buttons::YesNoCancel && m_answer == Answer::Cancel ? Answer::No
                                                                             : m_answer;
    }
    std::vector<std::string> choose(const ChoiceRequest&) override { return m_choices; }
    std::optional<std::string> inputText(const TextRequest&) override { return m_text; }
    std::optional<std::string> chooseFile(const FileRequest&) override { return std::nullopt; }

    const std::vector<std::string>& messages() const { return m_messages; }

private:
    Answer m_answer;
    std::optional<std::string> m_text;
    std::vector<std::string> m_choices;
    std::vector<std::string> m_messages;
};

} // namespace common
