#pragma once

#include "platform/dialogs/MessageRoutine.h"

#include <deque>
#include <functional>
#include <vector>

namespace ldxtest {

// Answers every message box of the code under test with scripted answers
// (OK when the script is empty) and records what was asked. Installed for
// the object's lifetime.
class ScriptedAnswerer {
public:
    ScriptedAnswerer()
    {
        MessageRoutine::setAnswerer([this](const MessageRoutine::Request& r) {
            asked.push_back(r);
            if (onAsk)
                onAsk(r);
            if (answers.empty())
                return int(MessageRoutine::OK);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~ScriptedAnswerer() { MessageRoutine::setAnswerer({}); }
    ScriptedAnswerer(const ScriptedAnswerer&) = delete;
    ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

    std::deque<int> answers;
    std::vector<MessageRoutine::Request> asked;
    // Run at each question before it is answered (another user's change
    // landing while a box is open).
    std::function<void(const MessageRoutine::Request&)> onAsk;
};

} // namespace ldxtest
