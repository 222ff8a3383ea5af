#pragma once

#include <QString>

// Statements more than one window sends, kept in one place.

// Fields of the groups (UNI_UNION with its region's and supervisor's names) that the group
// and group-users windows and their dialogs use.
namespace UniUnionField {
inline const QString UnionId = QStringLiteral("UNION_ID");
inline const QString ParentId = QStringLiteral("PARENT_ID");
inline const QString UnionCode = QStringLiteral("UNION_CODE");
inline const QString UnionName = QStringLiteral("UNION_NAME");
inline const QString UnionType = QStringLiteral("UNION_TYPE");
inline const QString RegionId = QStringLiteral("REGION_ID");
inline const QString RegionName = QStringLiteral("REGION_NAME");
inline const QString MasterOrgId = QStringLiteral("MASTER_ORGID");
inline const QString MasterOrgName = QStringLiteral("MASTER_ORGNAME");
inline const QString Remark = QStringLiteral("REMARK");
} // namespace UniUnionField

// The groups tree of the group and group-users windows: every live group with its region
// and supervising organisation, matched by code or name when searchText holds any.
QString GroupTreeSql(const QString& searchText);
