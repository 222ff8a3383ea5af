#pragma once

#include <QString>

// Field names of the group users that the window and its add dialog share.
namespace UniUserField {
inline const QString UserId = QStringLiteral("USER_ID");
inline const QString UnionId = QStringLiteral("UNION_ID");
inline const QString UserCode = QStringLiteral("USER_CODE");
inline const QString UserName = QStringLiteral("USER_NAME");
inline const QString EnableFlag = QStringLiteral("ENABLE_FLAG");
inline const QString Remark = QStringLiteral("REMARK");
inline const QString OrgName = QStringLiteral("ORG_NAME");
inline const QString Selected = QStringLiteral("SELECTED");
} // namespace UniUserField

// The business class of both posts (moving in and moving out).
inline const QString kUniUserClass = QStringLiteral("com.business.admin.UniUser");
