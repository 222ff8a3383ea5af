#pragma once

#include <QString>

// Field names of the group tables that more than one window or dialog uses.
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

// Members (UNI_ORG with BAS_ORG and the member type UNI_ORG_TYPE).
namespace UniOrgField {
inline const QString OrgId = QStringLiteral("ORG_ID");
inline const QString OrgCode = QStringLiteral("ORG_CODE");
inline const QString OrgName = QStringLiteral("ORG_NAME");
inline const QString OrgTypeId = QStringLiteral("ORG_TYPE_ID");
inline const QString OrgTypeName = QStringLiteral("ORG_TYPE_NAME");
inline const QString BuyerFlag = QStringLiteral("BUYER_FLAG");
inline const QString SalerFlag = QStringLiteral("SALER_FLAG");
inline const QString SenderFlag = QStringLiteral("SENDER_FLAG");
inline const QString AdminFlag = QStringLiteral("ADMIN_FLAG");
inline const QString Remark = QStringLiteral("REMARK");
} // namespace UniOrgField

// The business classes of the group window's posts.
inline const QString kUniUnionClass = QStringLiteral("com.business.admin.UniUnion");
inline const QString kUniUnionOrgClass = QStringLiteral("com.business.admin.UniUnionOrg");
