#pragma once

#include <QString>

// Field names of the affiliation tree (BAS_ORG_AFFILIATION with the organisation's names).
namespace AffiliationField {
inline const QString OrgId = QStringLiteral("ORG_ID");
inline const QString ParentOrgId = QStringLiteral("PARENT_ORGID");
inline const QString TreeCode = QStringLiteral("TREE_CODE");
inline const QString TreeLevel = QStringLiteral("TREE_LEVEL");
inline const QString OrgName = QStringLiteral("ORG_NAME");
inline const QString OrgAbbr = QStringLiteral("ORG_ABBR");
} // namespace AffiliationField

// The business class of the tree's posts.
inline const QString kOrgAffiliationClass =
    QStringLiteral("com.business.basedata.OrgAffiliationManager");
