// The three pages' statements as the filters build them, and the rows they give.
#include "RollBackFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/rollback/FrmTraRollBack.h"

#include <QDate>
#include <QLineEdit>

namespace {

// Each test sets a page's filter editors, compares the statement the window builds from them, then
// runs the query and compares the rows. Checking both shows that the text is as expected and that
// it selects the right records.
class RollBackSqlTest : public RollBackFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to finish before the window is built. As this runs for every test,
        // filters typed in one never reach the next.
        RollBackFixture::SetUp();
        open();
    }
    void setDates(const char* from, const char* to, const QDate& fromDate, const QDate& toDate)
    {
        // A null QDate clears the editor, which is how the cases ask for an open end.
        child<DateEdit>(window.get(), from)->setDateValue(fromDate);
        child<DateEdit>(window.get(), to)->setDateValue(toDate);
    }
    void type(const char* editor, const QString& text)
    {
        child<QLineEdit>(window.get(), editor)->setText(text);
    }
    static QString day(int daysAgo)
    {
        // An invalid time beside a valid date makes QDateTime use midnight, so this is the first
        // moment of that day.
        return SqlDateTime(QDateTime(today().addDays(-daysAgo), {}));
    }
    static QString endOf(int daysAgo)
    {
        // The last second of the day, so an upper bound still includes rows from any time on its
        // date.
        return SqlDateTime(QDateTime(today().addDays(-daysAgo), QTime(23, 59, 59)));
    }
    static QDate today() { return QDate::currentDate(); }
    // The loaded returns; R1 and R4 share their delivery's order code, so their order between
    // them is free and shown as R1 first.
    QStringList returnIds() const
    {
        QStringList ids = column(cdsReturn, "RETURN_ID");
        // Rows R4, R1, R2, R3 become R1, R4, R2, R3. Only a directly following R1 is swapped, so
        // any other misplaced row still fails the comparison.
        const qsizetype r4 = ids.indexOf("R4");
        if (r4 >= 0 && r4 + 1 < ids.size() && ids[r4 + 1] == "R1")
            ids.swapItemsAt(r4, r4 + 1);
        return ids;
    }
};

TEST_F(RollBackSqlTest, OrderDatesGiveARangeAnOpenEndOrNoCondition)
{
    struct Case {
        int from, to; // days ago, -1 for a cleared editor
        QString condition; // "" when none may appear
        QStringList codes;
    };
    // One code per item row, not per order: DD001 and DD002 have two items each, and DD006 counts
    // once because its other item is deleted. DD002 leads because rows sort by buyer name first,
    // and ABC国际医院 comes before 中山大学附属第一医院.
    const QStringList week{"DD002", "DD002", "DD001", "DD001", "DD003", "DD006"};
    const QList<Case> cases{
        {7, 0, " AND A.ORD_DATE  between " + day(7) + " and " + endOf(0), week},
        {-1,
         -1,
         "",
         {"DD002", "DD002", "DD007", "DD001", "DD001", "DD003", "DD004", "DD006", "DD008"}},
        {5, -1, " AND A.ORD_DATE  >= " + day(5), week},
        {-1, 15, " AND A.ORD_DATE  <= " + endOf(15), {"DD004", "DD008"}},
    };
    for (const Case& c : cases) {
        setDates("edBuyerOrderStart", "edBuyerOrderEnd",
                 c.from < 0 ? QDate() : today().addDays(-c.from),
                 c.to < 0 ? QDate() : today().addDays(-c.to));
        const QString sql = window->BuyerOrderSql();
        // The date condition writes two spaces after ORD_DATE, so searching for both detects the
        // condition without tripping over the column name elsewhere in the statement.
        if (c.condition.isEmpty())
            EXPECT_FALSE(sql.contains("ORD_DATE  ")) << sql.toStdString();
        else
            EXPECT_TRUE(sql.contains(c.condition + " ORDER BY D.ORG_NAME, A.ORD_CODE "))
                << sql.toStdString();
        query(0);
        EXPECT_EQ(column(cdsBuyerOrder, "ORD_CODE"), c.codes) << c.from << "/" << c.to;
        // The page guide counts item rows as well, so the week gives 6 although it covers four
        // orders.
        EXPECT_EQ(PageGuide1->RecordCount(), c.codes.size());
    }
}

TEST_F(RollBackSqlTest, OrderTextFiltersGoThroughTheFuzzyConditionQuotesDoubled)
{
    // Without dates, the same buyer's ten-day-old DD007 stays in reach, so below it is the product
    // text that must rule it out.
    setDates("edBuyerOrderStart", "edBuyerOrderEnd", {}, {});
    type("edCode", " dd00'1 ");
    type("edMed", "amx");
    type("edOrg", "abc");
    const QString sql = window->BuyerOrderSql();
    // The typed " dd00'1 " arrives trimmed, upper-cased and with its quote doubled, as DD00''1.
    // The leading 'D' closes the fixed part, which shows that the code filter comes first.
    EXPECT_TRUE(sql.contains(
        "'D'  AND ((UPPER(A.ORD_CODE) like '%DD00''1%')) AND ((UPPER(F.PRODUCT_NAME) like "
        "'%AMX%') or (UPPER(F.TRADE_NAME) like '%AMX%') or (UPPER(F.PRODUCT_NAME_PY) like "
        "'%AMX%') or (UPPER(F.TRADE_NAME) like '%AMX%') or (UPPER(F.FACTORY_NAME) like '%AMX%'))"
        " AND ((UPPER(D.ORG_NAME) like '%ABC%') or"))
        << sql.toStdString();
    query(0);
    EXPECT_TRUE(column(cdsBuyerOrder, "ORD_CODE").isEmpty());
    // Only the code changes; the product and buyer filters typed above still apply.
    type("edCode", "dd00");
    query(0);
    // Buyer ABC国际医院 orders 阿莫西林 only in DD002.
    EXPECT_EQ(column(cdsBuyerOrder, "ORD_ITEM_ID"), QStringList{"I21"});
}

TEST_F(RollBackSqlTest, ReturnDatesNeedBothEndsAndStateAddsItsQuotedValue)
{
    struct Case {
        int from, to;
        QString state;
        QString tail; // what follows the fixed part of the statement
        QStringList ids;
    };
    // A single date is dropped: with 7 and -1, the 40-day-old R4 comes back. Tails starting at
    // C.ORG_ID, the end of the fixed part, prove that no date condition slipped in between. State
    // "-1" adds no condition, as the ORDER BY following directly shows.
    const QList<Case> cases{
        {7,
         0,
         "-1",
         " AND A.LAST_UPDATE between " + day(7) + " and " + endOf(0) + " ORDER BY",
         {"R1", "R2", "R3"}},
        {7, -1, "-1", "C.ORG_ID  ORDER BY D.ORD_CODE ", {"R1", "R4", "R2", "R3"}},
        {-1, 0, "0", "C.ORG_ID  AND A.CONFIRM_FLAG='0' ORDER BY", {"R1", "R4"}},
        {-1, -1, "2", "C.ORG_ID  AND A.CONFIRM_FLAG='2' ORDER BY", {"R3"}},
    };
    for (const Case& c : cases) {
        setDates("dtReceiveDateFrom1", "dtReceiveDateTo1",
                 c.from < 0 ? QDate() : today().addDays(-c.from),
                 c.to < 0 ? QDate() : today().addDays(-c.to));
        child<ImageComboBox>(window.get(), "cbState")->setValue(c.state);
        const QString sql = window->ReturnSql();
        EXPECT_TRUE(sql.contains(c.tail)) << sql.toStdString();
        query(1);
        EXPECT_EQ(returnIds(), c.ids) << c.from << "/" << c.to << " " << c.state.toStdString();
        EXPECT_EQ(PageGuide2->RecordCount(), c.ids.size());
    }
}

TEST_F(RollBackSqlTest, ReturnTextsAreGluedLikesAsTypedOrUpperCasedPerColumn)
{
    setDates("dtReceiveDateFrom1", "dtReceiveDateTo1", {}, {});
    type("edProductName1", " amx ");
    type("edOrgInfo2", "Ab'c");
    type("edPurCode1", "DD'0");
    const QString sql = window->ReturnSql();
    // The product name stays amx while its PY and WB columns are compared with AMX. Likewise only
    // C.ORG_NAME keeps Ab''c as typed. The missing spaces before OR and AND are part of the
    // expected text.
    EXPECT_TRUE(sql.endsWith(
        "C.ORG_ID AND ( B.PRODUCT_NAME LIKE '%amx%'OR B.PRODUCT_NAME_PY LIKE '%AMX%'OR "
        "B.PRODUCT_NAME_WB LIKE '%AMX%'OR B.TRADE_NAME LIKE '%amx%'OR B.DOSE_NAME LIKE '%amx%'OR "
        "B.FACTORY_NAME LIKE '%amx%'OR B.FULL_SPEC LIKE '%amx%')AND ( C.ORG_NAME LIKE "
        "'%Ab''c%'OR C.ORG_NAME_PY LIKE '%AB''C%'OR C.ORG_NAME_WB LIKE '%AB''C%'OR E.ORG_NAME "
        "LIKE '%AB''C%'OR E.ORG_NAME_PY LIKE '%AB''C%'OR E.ORG_NAME_WB LIKE '%AB''C%'OR "
        "E.ORG_ABBR LIKE '%AB''C%'OR C.ORG_ABBR LIKE '%AB''C%')AND D.ORD_CODE LIKE '%DD''0%' "
        "ORDER BY D.ORD_CODE "))
        << sql.toStdString();
    query(1);
    EXPECT_EQ(cdsReturn->recordCount(), 0);

    // The seller's name as typed, the buyer's upper-cased: "Bayer" finds Bayer医药's
    // return, "bayer" nothing; "abc" finds the buyer ABC国际医院's.
    type("edProductName1", "");
    // Conditions are joined with AND, so a leftover product or code filter would empty every case
    // below.
    type("edPurCode1", "");
    // The empty result for "bayer" depends on LIKE being case-sensitive. "zsdx" is upper-cased and
    // matches the buyer's ORG_NAME_PY, ZSDXFSDYYY, while upper-casing leaves 广州 unchanged.
    const QList<std::pair<QString, QStringList>> cases{{"Bayer", {"R2"}},
                                                       {"bayer", {}},
                                                       {"abc", {"R2"}},
                                                       {"广州", {"R1", "R4", "R3"}},
                                                       {"zsdx", {"R1", "R4", "R3"}}};
    for (const auto& [text, ids] : cases) {
        type("edOrgInfo2", text);
        query(1);
        EXPECT_EQ(returnIds(), ids) << text.toStdString();
    }
}

TEST_F(RollBackSqlTest, ReceiptDatesGiveAnOpenEndOnTheAcceptanceTime)
{
    struct Case {
        int from, to;
        QString condition;
        QStringList ids;
    };
    // Unlike the returns page, one date alone is enough here. SD2 falls within the week through
    // its own CREATE_DATE, although its order is ten days old. SD4 and SD5 stay out even without
    // dates.
    const QList<Case> cases{
        {7, 0, " AND A.CREATE_DATE between " + day(7) + " and " + endOf(0), {"SD1", "SD2"}},
        {7, -1, " AND A.CREATE_DATE >= " + day(7), {"SD1", "SD2"}},
        {-1, 7, " AND A.CREATE_DATE <= " + endOf(7), {"SD3"}},
        {-1, -1, "", {"SD1", "SD2", "SD3"}},
    };
    for (const Case& c : cases) {
        setDates("dtReceiveDateFrom", "dtReceiveDateTo",
                 c.from < 0 ? QDate() : today().addDays(-c.from),
                 c.to < 0 ? QDate() : today().addDays(-c.to));
        const QString sql = window->ReceiveSql();
        if (c.condition.isEmpty())
            EXPECT_FALSE(sql.contains("CREATE_DATE")) << sql.toStdString();
        else
            EXPECT_TRUE(sql.endsWith(c.condition)) << sql.toStdString();
        EXPECT_FALSE(sql.contains("ORDER BY"));
        query(2);
        QStringList ids = column(cdsReceive, "SEND_ID");
        // The statement has no ORDER BY, so the rows may come in any order and are sorted before
        // comparing.
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.from << "/" << c.to;
        EXPECT_EQ(PageGuide3->RecordCount(), c.ids.size());
    }
}

TEST_F(RollBackSqlTest, ReceiptTextFiltersInTheirOrderWithQuotesDoubled)
{
    setDates("dtReceiveDateFrom", "dtReceiveDateTo", {}, {});
    type("edProductName2", "fen'");
    type("edCode2", "dd007");
    type("edOrg2", "bayer");
    const QString sql = window->ReceiveSql();
    // With the dates cleared, the text filters end the statement: product, then order code, then
    // organisation.
    EXPECT_TRUE(sql.endsWith(
        "<>'D'  AND ((UPPER(C.PRODUCT_NAME) like '%FEN''%') or (UPPER(C.PRODUCT_NAME_PY) like "
        "'%FEN''%') or (UPPER(C.PRODUCT_NAME_WB) like '%FEN''%') or (UPPER(C.TRADE_NAME) like "
        "'%FEN''%') or (UPPER(C.TRADE_NAME_PY) like '%FEN''%')) AND ((UPPER(A.ORD_CODE) like "
        "'%DD007%')) AND ((UPPER(D.ORG_NAME) like '%BAYER%') or (UPPER(D.ORG_ABBR) like "
        "'%BAYER%') or (UPPER(D.ORG_NAME_PY) like '%BAYER%') or (UPPER(E.ORG_NAME) like "
        "'%BAYER%') or (UPPER(E.ORG_ABBR) like '%BAYER%') or (UPPER(E.ORG_NAME_PY) like "
        "'%BAYER%'))"))
        << sql.toStdString();
    query(2);
    EXPECT_EQ(cdsReceive->recordCount(), 0);
    // "blf" matches BLFHSJN, the PRODUCT_NAME_PY of SD2's product. Both sides are upper-cased on
    // this page, so the lower-case "bayer" still finds Bayer医药有限公司.
    type("edProductName2", "blf");
    query(2);
    EXPECT_EQ(column(cdsReceive, "SEND_ID"), QStringList{"SD2"});
}

} // namespace
