#pragma once
// Signing in to a platform server over HTTP(S), for the host's sign-in dialog.

#include "host/RunParamsXml.h"

#include <QString>

struct SignInResult {
    bool ok = false;
    QString token;
    HostOperator signedIn;
    QString error; // the server's message, or why it could not be asked
};

// POST /session {"userCode", "password"}.
SignInResult signInToServer(const QString& serverUrl, const QString& userCode,
                            const QString& password);

// DELETE /session; errors are of no interest at sign-out.
void signOutOfServer(const QString& serverUrl, const QString& token);

// The address the library gets: the server's with the token as its credentials
// ("http://:TOKEN@host:port"), which the library's transport moves into a header.
QString addressWithToken(const QString& serverUrl, const QString& token);
