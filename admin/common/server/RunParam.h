#pragma once

#include <QString>

#include <cstdint>

// The signed-in user and organisation; filled once by LibInit, read by the windows.
struct TRunParam {
    QString UserId;
    QString UserCode;
    QString UserName;
    QString Reserved4;
    QString OrgId;
    QString OrgAbbr;
    QString OrgName;
    QString Reserved8;
    QString Reserved9;
    QString Reserved10;
    QString Reserved11;
    QString PinCode;
    QString Reserved13;
    QString Reserved14;
    QString Reserved15;
    int32_t Reserved16 = 0;
    QString CaType;
    QString Reserved18;
    int32_t Reserved19 = 0;
};

extern TRunParam RunParam;
