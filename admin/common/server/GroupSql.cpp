/*
 * Builds the groups query, with the search filter placed between the fixed conditions and the
 * ordering.
 */
#include "admin/common/server/GroupSql.h"

#include "admin/common/server/SqlText.h"

QString GroupTreeSql(const QString& searchText)
{
    // The (+) outer joins keep a group whose region or supervising organisation has no matching
    // row.
    const QString sql = QStringLiteral(
        " SELECT A.*,    B.FULL_NAME AS REGION_NAME,    C.ORG_NAME AS MASTER_ORGNAME  FROM "
        "UNI_UNION A,       BAS_REGION B,       BAS_ORG C  WHERE A.REGION_ID=B.REGION_ID(+)    "
        "AND A.MASTER_ORGID=C.ORG_ID(+)    AND A.LAST_OPERATE <> 'D' ");
    return sql
           + FuzzyFilter(QStringLiteral("A.UNION_CODE, A.UNION_NAME, "), searchText,
                         QLatin1String(" AND "))
           + QStringLiteral("ORDER BY A.Union_CODE");
}
