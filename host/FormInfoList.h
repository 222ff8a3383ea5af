#pragma once
// The library's form list, read from its FormEntrys XML.

#include <QByteArray>
#include <QList>
#include <QString>

struct FormInfoEntry {
    QString formCode;
    QString formName;
    QString className;
    QString paramValue;
    QString fnKeyList;
    bool beginGroup = false;
};

// Unreadable text gives the entries read before the fault.
QList<FormInfoEntry> parseFormInfo(const QByteArray& xmlText);
