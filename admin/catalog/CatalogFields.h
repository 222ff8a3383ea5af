/*
 * Holds column names and a server class name as shared constants, so that query results, grid
 * columns, level links and posted rows agree on one spelling.
 */
#pragma once

#include <QString>

// The drug-store window's and its dialogs' field names, as the platform's tables name them.
namespace CatalogField {
// The organisation query returns ORG_ID under this name, so that organisations and their stores
// link on one field.
inline const QString BuyOrgId = QStringLiteral("BUY_ORGID");
inline const QString OrgCode = QStringLiteral("ORG_CODE");
inline const QString OrgName = QStringLiteral("ORG_NAME");
inline const QString OrgAbbr = QStringLiteral("ORG_ABBR");
inline const QString OrgType = QStringLiteral("ORG_TYPE");
inline const QString OrgKind = QStringLiteral("ORG_KIND");
inline const QString OrgAddress = QStringLiteral("ORG_ADDRESS");
inline const QString CatalogId = QStringLiteral("CATALOG_ID");
inline const QString CatalogName = QStringLiteral("CATALOG_NAME");
inline const QString LastUser = QStringLiteral("LAST_USER");
inline const QString LastUpdate = QStringLiteral("LAST_UPDATE");
// A row number made up by the user query, not a stored key.
inline const QString KeyId = QStringLiteral("KEY_ID");
inline const QString UserId = QStringLiteral("USER_ID");
inline const QString UserCode = QStringLiteral("USER_CODE");
inline const QString UserName = QStringLiteral("USER_NAME");
inline const QString RelationFlag = QStringLiteral("RELATION_FLAG");
} // namespace CatalogField

// Addresses the server class in a BusinessPost, next to the method name.
inline const QString kTraBuyCatalogClass = QStringLiteral("com.business.admin.TraBuyCatalog");
