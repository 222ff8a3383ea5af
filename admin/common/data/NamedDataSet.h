#pragma once

#include "admin/common/data/ClientDataSet.h"

#include <QObject>
#include <QString>

// A window's data set under the object name its handlers and tests look it up by.
inline ClientDataSet* NamedDataSet(const char* name, QObject* owner)
{
    auto* dataSet = new ClientDataSet(owner);
    dataSet->setObjectName(QString::fromLatin1(name));
    return dataSet;
}
