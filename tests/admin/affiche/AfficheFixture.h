#pragma once

#include "tests/support/WindowFixture.h"

#include <QString>
#include <QStringList>

class ClientDataSet;

// The announcement tests over the signed-in user's two groups and a third of another user's
// (see WindowFixture). U009 belongs to no group.
class AfficheFixture : public WindowFixture {
protected:
    AfficheFixture();

    // The texts of a field over the rows of a data set, in their order.
    static QStringList column(const ClientDataSet* dataSet, const QString& field);
};
