#pragma once

#include "admin/common/server/MessageKind.h"

#include <QString>

#include <functional>

// Every message box of the library goes through one replaceable handler, so tests can record
// the boxes and answer the questions.

struct MessageRequest {
    MessageKind kind = MessageKind::Info;
    QString text;
    QString title;
    bool defaultNo = false; // questions only: No is the default button
};

// Returns the answer to a question (true = Yes); ignored for the other kinds.
using MessageHandler = std::function<bool(const MessageRequest&)>;

// Installs h and returns the handler it replaces. An empty handler means real modal
// QMessageBoxes on the active window.
MessageHandler SetMessageHandler(MessageHandler h);

void ShowInfoBox(const QString& text, const QString& title = QStringLiteral("提示"));
void ShowErrorBox(const QString& text, const QString& title = QStringLiteral("错误"));
void ShowWarningBox(const QString& text, const QString& title = QStringLiteral("警告"));
// Yes/No question; Yes is the default button unless defaultNo. True when the answer is Yes.
bool AskYesNo(const QString& text, bool defaultNo = false,
              const QString& title = QStringLiteral("提示"));
