#pragma once

#include <QString>

// Names the stock-open window and its add dialog share.
namespace StockField {
inline const QString kStockClass = QStringLiteral("com.business.stock.StockManager");
inline const QString kStockMethod = QStringLiteral("stockOrgManager");
inline const QString OwnerOrgId = QStringLiteral("OWNER_ORGID");
inline const QString OrgId = QStringLiteral("ORG_ID");
inline const QString LastOperate = QStringLiteral("LAST_OPERATE");
inline const QString LastUser = QStringLiteral("LAST_USER");
inline const QString ShowQty = QStringLiteral("SHOW_QTY");
} // namespace StockField
