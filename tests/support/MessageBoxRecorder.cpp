/*
 * Swaps the global message handler for one that stores each request and answers questions from a
 * queue, then puts the old handler back. Recorders may therefore nest, provided they are destroyed
 * in reverse order.
 */
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

const char* MessageKindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info:
        return "info";
    case MessageKind::Error:
        return "error";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Question:
        return "question";
    }
    return "?";
}

MessageBoxRecorder::MessageBoxRecorder(std::deque<bool> answers) : m_answers(std::move(answers))
{
    m_previous = SetMessageHandler([this](const MessageRequest& r) { return record(r); });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageHandler(std::move(m_previous));
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted answer(s) never asked for";
}

bool MessageBoxRecorder::record(const MessageRequest& request)
{
    m_boxes.push_back(request);
    // Only questions use up an answer; other boxes return false and leave the script untouched.
    if (request.kind != MessageKind::Question)
        return false;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << request.text.toStdString();
        return false;
    }
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

const MessageRequest& MessageBoxRecorder::last() const
{
    // Static, so the returned reference stays valid after the call.
    static const MessageRequest none;
    if (m_boxes.empty()) {
        ADD_FAILURE() << "no message box was shown";
        return none;
    }
    return m_boxes.back();
}
