/*
 * Carries an operator message through std::runtime_error as UTF-8 and back.
 */
#include "admin/common/server/ServerError.h"

ServerError::ServerError(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

QString ServerError::message() const { return QString::fromUtf8(what()); }
