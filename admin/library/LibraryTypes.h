#pragma once
// The session record, the server record and the other module-wide variables.

#include "admin/common/server/RunParam.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class QObject;
class QScreen;

// The server address lives in the first field; the others are kept for the record's shape.
struct TServerURL {
    QString Address;
    QString Reserved2;
    int32_t Reserved3 = 0;
    QString Reserved4;
    QString Reserved5;
    QString Reserved6;
    int32_t Reserved7 = 0;
};

extern TServerURL ServerURL;
extern int32_t HostValue;

// The application and screen the module's windows belong to; the host's after LibInit.
extern QObject* ModuleApplication;
extern QScreen* ModuleScreen;
// What the module used before LibInit, given back at unload.
extern QObject* SavedApplication;
extern QScreen* SavedScreen;
extern bool LibInitDone;

// Base64 of a RunParams XML document → session record. Never fails: whatever cannot be
// read stays empty, and fields read before a fault keep their values.
TRunParam DecodeRunParams(const QByteArray& base64Text);
