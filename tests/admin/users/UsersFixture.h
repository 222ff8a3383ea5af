#pragma once

#include "tests/support/WindowFixture.h"

#include <memory>

class ClientDataSet;
class TFrmUniUser;
class TreeListView;
class QLineEdit;

// The group users window open over the fixture groups and users (see UsersFixture.cpp).
class UsersFixture : public WindowFixture {
protected:
    UsersFixture();
    void SetUp() override;
    void TearDown() override;

    void query(const QString& text);
    // Moves the tree's focus to the group with that code, as a click does.
    void focusGroup(const QString& code);
    bool enabled(const char* actionName) const;
    // The texts of a field over every row of a data set.
    static QStringList column(const ClientDataSet* dataSet, const QString& field);
    // The live memberships of a group in the database, by user id.
    QStringList liveMembers(const QString& unionId) const;

    std::unique_ptr<TFrmUniUser> window;
    QLineEdit* edInfo = nullptr;
    TreeListView* tree = nullptr;
    ClientDataSet* cdsUnion = nullptr;
    ClientDataSet* cdsUser = nullptr;
};
