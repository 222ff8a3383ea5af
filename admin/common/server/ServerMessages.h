#pragma once

#include <QString>

// What the operator reads when the server refuses a call. The server writes its refusals of
// bounds and malformed requests for programmers, in English; the operator gets them in Chinese,
// saying what to do. A refusal the server already words in Chinese (sign-in, sessions, a
// database message) passes unchanged; an unknown English one gets the Chinese words of its
// HTTP status, with the server's text after them for the administrator.
QString OperatorMessage(int httpStatus, const QString& serverMessage);
