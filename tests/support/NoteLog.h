#pragma once

#include <QStringList>
#include <QtGlobal>

// While alive, records the notes the kit writes to the log when no host takes them.
class NoteLog {
public:
    NoteLog() { s_notes.clear(), m_previous = qInstallMessageHandler(&NoteLog::handle); }
    ~NoteLog() { qInstallMessageHandler(m_previous); }
    NoteLog(const NoteLog&) = delete;
    NoteLog& operator=(const NoteLog&) = delete;
    const QStringList& notes() const { return s_notes; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        s_notes << message;
    }
    static inline QStringList s_notes;
    QtMessageHandler m_previous = nullptr;
};
