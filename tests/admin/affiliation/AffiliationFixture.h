#pragma once

#include "tests/support/WindowFixture.h"

#include <QString>

#include <functional>

class ClientDataSet;
class TFrmMrgOrgAffiliationEdit;

// The affiliation tests over a small tree (see the rows in AffiliationFixture.cpp).
class AffiliationFixture : public WindowFixture {
protected:
    AffiliationFixture();

    // Picks the organisation found by searchText in the picker that open brings up; an empty
    // search text cancels the picker.
    static void pickOrg(const std::function<void()>& open, const QString& searchText);
    static void save(const TFrmMrgOrgAffiliationEdit& dialog);
    static QString text(const TFrmMrgOrgAffiliationEdit& dialog, const char* box);
    // A node's row in the database: "ORG_ID/PARENT_ORGID/TREE_CODE/TREE_LEVEL/ENABLE_FLAG".
    QString storedNode(const QString& orgId) const;
};
