#pragma once

#include "admin/common/forms/MessageBoxes.h"

#include <deque>
#include <vector>

// While alive, records every message box instead of showing it and answers questions from a
// script. An unscripted question, or a scripted answer left unused, fails the test.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(std::deque<bool> answers = {});
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void answerNext(bool yes) { m_answers.push_back(yes); }

    const std::vector<MessageRequest>& boxes() const { return m_boxes; }
    int count() const { return static_cast<int>(m_boxes.size()); }
    const MessageRequest& last() const; // fails the test when there is none
    void clear() { m_boxes.clear(); }

private:
    bool record(const MessageRequest& request);

    MessageHandler m_previous;
    std::deque<bool> m_answers;
    std::vector<MessageRequest> m_boxes;
};

const char* MessageKindName(MessageKind kind);
