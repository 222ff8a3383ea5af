#pragma once
// The run parameters the host hands to the library: who is signed in, for which organisation.

#include <QByteArray>
#include <QString>

struct HostOperator {
    QString userId;
    QString userCode;
    QString userName;
    QString orgId;
    QString orgAbbr;
    QString orgName;
    QString pinCode;
    QString caType;
};

// The platform operator of the demo data.
HostOperator demoOperator();

// <RunParams><RunParam UserId=... CaType=.../></RunParams>, UTF-8.
QByteArray buildRunParamsXml(const HostOperator& op);

// What LibInit expects in LibInitParams::runParams.
QByteArray encodeRunParams(const HostOperator& op);
