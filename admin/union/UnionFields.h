#pragma once

#include "admin/common/server/GroupSql.h"

#include <QString>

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
