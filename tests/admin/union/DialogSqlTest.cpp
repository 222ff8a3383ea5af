// The statements the group dialogs send: their exact text for given inputs, and the rows
// each returns from a real server over the fixture database.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/union/FrmUniMemberType.h"
#include "admin/union/FrmUniUnionEdit.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "admin/union/FrmUniUnionOrgNew.h"

#include <QStringList>

namespace {

// Compared character by character, blanks included. The outer join (+) together with B.ORG_ID IS
// NULL keeps only organisations without a live membership in U1; one whose membership is marked
// 'D' drops out of the subquery and so is a candidate again.
const QString OrgColumnsNoRegion = QStringLiteral(
    " SELECT '0' AS SELECTED,    '0' AS BUYER_FLAG,    '0' AS SALER_FLAG,    '0' AS SENDER_FLAG,"
    "    '0' AS ADMIN_FLAG,    CAST('' AS CHAR(10)) AS ORG_TYPE_ID,    CAST(' ' AS VARCHAR2(100))"
    " AS REMARK,    A.org_id, a.org_name   FROM BAS_ORG A,     (      SELECT ORG_ID FROM UNI_ORG"
    "      WHERE NVL(LAST_OPERATE, '0') <> 'D'        AND Union_ID='U1'    ) B  WHERE"
    " A.ENABLE_FLAG= '1'    AND NVL(A.LAST_OPERATE, '0') <> 'D'    AND B.ORG_ID IS NULL    AND"
    " A.ORG_ID=B.ORG_ID(+) ");

// Used when a region is given. It adds REGION_NAME and joins BAS_REGION without (+), so an
// organisation whose region is not found there is left out. The region condition itself is
// appended after this text.
const QString OrgColumnsRegion = QStringLiteral(
    " SELECT '0' AS SELECTED,    '0' AS BUYER_FLAG,    '0' AS SALER_FLAG,    '0' AS SENDER_FLAG,"
    "    '0' AS ADMIN_FLAG,    CAST('' AS CHAR(10)) AS ORG_TYPE_ID,    CAST(' ' AS VARCHAR2(100))"
    " AS REMARK,    C.REGION_NAME,    A.org_id, a.org_name  FROM BAS_ORG A,     (      SELECT"
    " ORG_ID FROM UNI_ORG      WHERE NVL(LAST_OPERATE, '0') <> 'D'        AND Union_ID='U1'    )"
    " B,     BAS_REGION C  WHERE A.ENABLE_FLAG= '1'    AND NVL(A.LAST_OPERATE, '0') <> 'D'    AND"
    " B.ORG_ID IS NULL    AND A.ORG_ID=B.ORG_ID(+)    AND A.REGION_ID= C.REGION_ID ");

// One case checks two things: the text a dialog builds, and the rows that text returns when it is
// run. A change of wording and a change of result are thus reported separately.
struct Statement {
    const char* name;
    QString built;
    QString expected;
    // The column whose values are compared with keys; for the two next-code statements it is the
    // computed CODE.
    const char* keyField;
    QStringList keys; // the rows it returns, in order
};

// The statements come from the dialogs' static functions, so no window is opened to build them.
QList<Statement> statements()
{
    // The blank at the end is part of the expected text: it shows up before the closing bracket in
    // "BAS_ORG ) A".
    const QString base = QStringLiteral("SELECT * FROM BAS_ORG ");
    // With this choice no type condition is added, although the code "0" is still passed; the
    // choice "营运" with "6" adds A.ORG_TYPE= '6'.
    const QString all = QStringLiteral("全部");
    // Search text is trimmed, put in upper case and has its quotes doubled, so " o'b " becomes
    // '%O''B%', and text of blanks only adds no condition. The picker does not look at ENABLE_FLAG
    // and returns all seven organisations. The candidate statement does, and also leaves out
    // members, so O1 and O6 are missing there. The next code is the highest one plus 1: 13 at the
    // top level means 12 was the highest.
    return {
        {"org picker, no filters",
         TFrmOrgSelect::PageSql(base, QStringLiteral("  "), all, "0"),
         "SELECT A.* FROM (SELECT * FROM BAS_ORG ) A WHERE 1=1  ORDER BY A.ORG_NAME ",
         "ORG_ID",
         {"O7", "O3", "O6", "O1", "O2", "O4", "O5"}},
        {"org picker, quoted text and a type",
         TFrmOrgSelect::PageSql(base, QStringLiteral(" o'b "), QStringLiteral("营运"), "6"),
         "SELECT A.* FROM (SELECT * FROM BAS_ORG ) A WHERE 1=1  AND ((UPPER(A.ORG_CODE) like "
         "'%O''B%') or (UPPER(A.ORG_NAME) like '%O''B%') or (UPPER(A.ORG_ABBR) like '%O''B%') or "
         "(UPPER(A.ORG_NAME_PY) like '%O''B%')) and A.ORG_TYPE= '6' ORDER BY A.ORG_NAME ",
         "ORG_ID",
         {"O7"}},
        {"next top-level code",
         TFrmUniUnionEdit::NextCodeSqlFor(QString(), true),
         " SELECT NVL(MAX(Union_CODE)+1,'1') AS CODE  FROM Uni_Union  WHERE PARENT_ID IS NULL    "
         "AND ENABLE_FLAG <> 'D'",
         "CODE",
         {"13"}},
        {"next child code",
         TFrmUniUnionEdit::NextCodeSqlFor(QStringLiteral("U1"), false),
         " SELECT nvl(Max(Union_CODE)+1,'01') AS CODE  FROM Uni_Union  WHERE PARENT_ID='U1'   AND "
         "ENABLE_FLAG <> 'D'",
         // NVL takes the type of its first argument, as the platform's database does
         "CODE",
         {"1"}},
        {"member types of the edit dialog",
         TFrmUniUnionOrgEdit::OrgTypeSql(QStringLiteral("U1")),
         " select * from uni_org_type where last_operate <> 'D' and union_ID = 'U1'",
         "ORG_TYPE_ID",
         {"T1", "T2"}},
        {"member types of the add dialog",
         TFrmUniUnionOrgNew::OrgTypeSql(QStringLiteral("U1")),
         " select * from uni_org_type where last_operate <> 'D' and union_ID = 'U1'",
         "ORG_TYPE_ID",
         {"T1", "T2"}},
        {"member types of the type dialog",
         TfrmUniMemberType::LoadSql(QStringLiteral("U1")),
         "Select a.* from uni_Org_type a where a.LAST_OPERATE <>'D'  and a.Union_ID = 'U1'",
         "ORG_TYPE_ID",
         {"T1", "T2"}},
        {"candidates, all",
         TFrmUniUnionOrgNew::CandidateSql("U1", {}, {}, all, "0"),
         OrgColumnsNoRegion + " ORDER BY A.ORG_NAME ",
         "ORG_ID",
         {"O7", "O3", "O2", "O4", "O5"}},
        {"candidates by name",
         TFrmUniUnionOrgNew::CandidateSql("U1", {}, QStringLiteral(" 北京 "), all, "0"),
         OrgColumnsNoRegion
             + " and ((UPPER(A.ORG_CODE) like '%北京%') or (UPPER(A.ORG_NAME) like '%北京%') or "
               "(UPPER(A.ORG_ABBR) like '%北京%') or (UPPER(A.ORG_NAME_PY) like '%北京%') or "
               "(UPPER(A.ORG_NAME_WB) like '%北京%')) ORDER BY A.ORG_NAME ",
         "ORG_ID",
         {"O2"}},
        {"candidates by region and type",
         TFrmUniUnionOrgNew::CandidateSql("U1", "R3101", {}, QStringLiteral("商业企业"), "2"),
         OrgColumnsRegion + " AND A.REGION_ID='R3101' and A.ORG_TYPE= '2' ORDER BY A.ORG_NAME ",
         "ORG_ID",
         {"O3"}},
    };
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class DialogSql : public DialogFixture { };

TEST_F(DialogSql, EachStatementHasItsTextAndReturnsItsRows)
{
    for (const Statement& s : statements()) {
        // Names the case in any failure below, since all the statements share the same checks.
        // These are EXPECT and not ASSERT, so one failing statement does not keep the others from
        // running.
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.built, s.expected);
        ClientDataSet rows;
        const int total = SoapCtrl->SQLQuery(s.built, 0, 0, &rows, 2);
        QStringList keys;
        // The keys are collected in the order the server returns them, and the list comparison is
        // sensitive to order, so a lost ORDER BY A.ORG_NAME can be noticed too.
        for (rows.first(); !rows.eof(); rows.next())
            keys << rows.asString(QLatin1String(s.keyField));
        EXPECT_EQ(keys, s.keys);
        // The reported total must match as well, not only the rows that arrived.
        EXPECT_EQ(total, s.keys.size());
    }
}

TEST_F(DialogSql, CandidateRowsCarryTheColumnsTheGridShows)
{
    ClientDataSet rows;
    // The same region without a type gives two rows, where the case with type "2" above gives only
    // O3.
    SoapCtrl->SQLQuery(TFrmUniUnionOrgNew::CandidateSql("U1", "R3101", {}, "全部", "0"), 1, 50,
                       &rows, 2);
    ASSERT_EQ(rows.recordCount(), 2);
    // Puts the cursor on the first row, as the field checks below all read the current record.
    rows.first();
    EXPECT_EQ(rows.asString("SELECTED"), "0");
    EXPECT_EQ(rows.asString("BUYER_FLAG"), "0");
    // The type starts out null while REMARK starts as a single blank, so the two columns have to
    // be checked differently.
    EXPECT_TRUE(rows.isNull("ORG_TYPE_ID"));
    EXPECT_EQ(rows.asString("REMARK"), " ");
    EXPECT_EQ(rows.asString("REGION_NAME"), "黄浦区");
    EXPECT_EQ(rows.asString("ORG_NAME"), "上海医药公司");
}

} // namespace
