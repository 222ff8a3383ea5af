/*
 * Posts product prices, price types and buyer assignments for seller O2 in group G1, and compares
 * answer codes and table contents. Price rows are judged one at a time, so good rows survive bad
 * neighbours, while types and assignments are saved as a whole list or refused with a single "0".
 * Assignments point at price types, so their cases first insert kTypeFixture. The last test saves
 * a price twice under the key it got back and reads it through the price grid query.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.UniPrice";

// Only COST_PRICE and PRICE_01 vary between cases. An empty priceId leaves it to the server to
// find the live row or make a new one.
ParamRow priceRow(const std::string& priceId, const std::string& product, const std::string& cost,
                  const std::string& price01 = "")
{
    ParamRow row{{"PRICE_ID", priceId}, {"UNION_ID", "G1"},      {"SALE_ORGID", "O2"},
                 {"SEND_ORGID", "O2"},  {"PRODUCT_ID", product}, {"COST_PRICE", cost},
                 {"PRICE_01", price01}};
    // The name is built from "PRICE_0" and one digit, which holds only up to slot 9; a slot 10
    // would give "PRICE_010".
    for (int slot = 2; slot <= 9; ++slot)
        row.emplace_back("PRICE_0" + std::to_string(slot), "");
    row.emplace_back("LAST_OPERATE", "1");
    row.emplace_back("LAST_USER", "张三");
    return row;
}

// The slot goes into PRICE_FIELD as two digits, "01" to "09". An operate of "D" asks for deletion,
// and an empty id for a new type.
ParamRow typeRow(const std::string& id, const std::string& name, const std::string& slot,
                 const std::string& enabled, const std::string& operate = "1")
{
    return {{"PRICE_TYPE_ID", id}, {"UNION_ID", "G1"},       {"SALE_ORGID", "O2"},
            {"PRICE_NAME", name},  {"PRICE_FIELD", slot},    {"ENABLE_FLAG", enabled},
            {"LAST_USER", "u1"},   {"LAST_OPERATE", operate}};
}

// The row carries no LAST_OPERATE, so an empty PRICE_TYPE_ID is the only sign that the assignment
// should be removed.
ParamRow assignRow(const std::string& buyer, const std::string& type)
{
    return {{"BUY_ORGID", buyer},
            {"SALE_ORGID", "O2"},
            {"UNION_ID", "G1"},
            {"PRICE_TYPE_ID", type},
            {"LAST_USER", "张三"}};
}

// "P1:12.5/-" means cost price 12.5 and a NULL PRICE_01. Without COALESCE one NULL price would
// turn the whole joined text of the row into NULL and hide it from the list.
const std::string kPrices = listSql("PRODUCT_ID || ':' || COALESCE(CAST(COST_PRICE AS TEXT), '-') "
                                    "|| '/' || COALESCE(CAST(PRICE_01 AS TEXT), '-')",
                                    "PRC_UNI_PRICE_PRODUCT", "PRODUCT_ID");
// LAST_OPERATE is the second sort key so that a live and a deleted type in one slot keep a fixed
// order, "1" before "D". "02零售价01" reads as slot 02, its name, disabled, live.
const std::string kTypes = listSql("PRICE_FIELD || PRICE_NAME || ENABLE_FLAG || LAST_OPERATE",
                                   "PRC_UNI_PRICE_TYPE", "PRICE_FIELD, LAST_OPERATE");
// Both types are live but only PT1 is enabled, so refusing PT2 in an assignment tests ENABLE_FLAG
// and not deletion.
const char* const kTypeFixture =
    "INSERT INTO PRC_UNI_PRICE_TYPE (PRICE_TYPE_ID, UNION_ID, SALE_ORGID, PRICE_NAME,"
    " PRICE_FIELD, ENABLE_FLAG, LAST_OPERATE) VALUES ('PT1', 'G1', 'O2', '批发价', '01', '1',"
    " '1'), ('PT2', 'G1', 'O2', '零售价', '02', '0', '1')";

TEST(UniPrice, PricesAnswerPerProductAndRefuseWhatIsNotANumber)
{
    // P2 starts soft-deleted in the group. Making it live leaves the price or the foreign PRICE_ID
    // as the reason for its refusal.
    const std::string moveP2In = "UPDATE UNI_PRODUCT SET LAST_OPERATE = '1'";
    // The first list answers "1", "0", "0" and still keeps P1, unlike the list posts below. With
    // PR1 already stored for P1 at cost 8, a post without a key must change that row to "P1:9/11"
    // and not add a second one. Posting PR1 together with P2 is refused and leaves "P1:8/-", so a
    // key cannot move a price to another product.
    runCases(kClass,
             {
                 {"empty is NULL, a product outside the group and a bad number refuse their rows",
                  "insertUpdatePrcUniPriceProduct",
                  {priceRow("", "P1", "12.5"), priceRow("", "P3", "1"), priceRow("", "P2", "12,5")},
                  {"1", "0", "0"},
                  kPrices,
                  "P1:12.5/-"},
                 {"prices out of range",
                  "insertUpdatePrcUniPriceProduct",
                  {priceRow("", "P1", "-1"), priceRow("", "P2", "100000000")},
                  {"0", "0"},
                  kPrices,
                  "",
                  moveP2In},
                 {"no PRICE_ID finds the live row of group, seller and product",
                  "insertUpdatePrcUniPriceProduct",
                  {priceRow("", "P1", "9", "11")},
                  {"1"},
                  kPrices,
                  "P1:9/11",
                  "INSERT INTO PRC_UNI_PRICE_PRODUCT (PRICE_ID, UNION_ID, SALE_ORGID, PRODUCT_ID,"
                  " COST_PRICE, LAST_OPERATE) VALUES ('PR1', 'G1', 'O2', 'P1', 8, '1')"},
                 {"a PRICE_ID of another product",
                  "insertUpdatePrcUniPriceProduct",
                  {priceRow("PR1", "P2", "9")},
                  {"0"},
                  kPrices,
                  "P1:8/-",
                  "INSERT INTO PRC_UNI_PRICE_PRODUCT (PRICE_ID, UNION_ID, SALE_ORGID, PRODUCT_ID,"
                  " COST_PRICE, LAST_OPERATE) VALUES ('PR1', 'G1', 'O2', 'P1', 8, '1');"
                      + moveP2In},
             });
}

TEST(UniPrice, PriceTypesKeepOneLiveTypePerSlotWholeListOrNothing)
{
    // In the first case PT2 is posted with the name 删除, yet the deleted row still reads 零售价, so a
    // deletion does not take over the posted name. In the second, 会员价 fits the free slot 03 but
    // 团购价 collides with PT1 in slot 01, and slot 03 must stay empty as well. The seller case
    // spells its row out because typeRow fixes SALE_ORGID to O2.
    runCases(kClass,
             {
                 {"rename, delete and add in one post",
                  "insertUpdatePrcUniPriceType",
                  {typeRow("PT1", "出厂价", "01", "1"), typeRow("PT2", "删除", "02", "0", "D"),
                   typeRow("", "零售价", "03", "1")},
                  {"1", "1", "1"},
                  kTypes,
                  "01出厂价11,02零售价0D,03零售价11",
                  kTypeFixture},
                 {"a second live type in a slot rolls the list back",
                  "insertUpdatePrcUniPriceType",
                  {typeRow("", "会员价", "03", "1"), typeRow("", "团购价", "01", "1")},
                  {"0"},
                  kTypes,
                  "01批发价11,02零售价01",
                  kTypeFixture},
                 {"slot outside 01 to 09",
                  "insertUpdatePrcUniPriceType",
                  {typeRow("", "会员价", "10", "1")},
                  {"0"},
                  kTypes,
                  ""},
                 {"the seller must be a member of the group",
                  "insertUpdatePrcUniPriceType",
                  {{{"PRICE_TYPE_ID", ""},
                    {"UNION_ID", "G1"},
                    {"SALE_ORGID", "O3"},
                    {"PRICE_NAME", "批发价"},
                    {"PRICE_FIELD", "01"},
                    {"ENABLE_FLAG", "1"},
                    {"LAST_OPERATE", "1"}}},
                  {"0"},
                  kTypes,
                  ""},
             });
}

TEST(UniPrice, BuyerAssignmentIsOnePerBuyerAndAnEmptyTypeRemovesIt)
{
    const char* const assignment = "SELECT group_concat(BUY_ORGID || COALESCE(PRICE_TYPE_ID, '-')"
                                   " || LAST_OPERATE, ',') FROM PRC_UNI_PRICE_ORG";
    // The setup is one string of several statements, hence the semicolon between the types and the
    // assignment that refers to PT1.
    const std::string assigned =
        std::string(kTypeFixture)
        + "; INSERT INTO PRC_UNI_PRICE_ORG (UNION_ID, SALE_ORGID,"
          " BUY_ORGID, PRICE_TYPE_ID, LAST_OPERATE) VALUES ('G1', 'O2', 'O1', 'PT1', '1')";
    // Removal clears the type and soft-deletes the row: "O1PT11" becomes "O1-D". In the last case
    // that same removal of O1 is valid, but O3 is outside the group, so O1 must keep PT1.
    runCases(kClass, {
                         {"assign an enabled type",
                          "insertUpdatePrcUniPriceOrg",
                          {assignRow("O1", "PT1")},
                          {"1"},
                          assignment,
                          "O1PT11",
                          kTypeFixture},
                         {"a disabled type is refused",
                          "insertUpdatePrcUniPriceOrg",
                          {assignRow("O1", "PT2")},
                          {"0"},
                          assignment,
                          "",
                          kTypeFixture},
                         {"an empty type removes the assignment",
                          "insertUpdatePrcUniPriceOrg",
                          {assignRow("O1", "")},
                          {"1"},
                          assignment,
                          "O1-D",
                          assigned},
                         {"a buyer outside the group rolls back the others",
                          "insertUpdatePrcUniPriceOrg",
                          {assignRow("O1", ""), assignRow("O3", "PT1")},
                          {"0"},
                          assignment,
                          "O1PT11",
                          assigned},
                     });
}

TEST(UniPrice, SavedPriceHandsBackItsKeyAndShowsInThePriceGrid)
{
    BusinessTestServer server;
    auto first = server.post(kClass, "insertUpdatePrcUniPriceProduct", {priceRow("", "P1", "5")});
    ASSERT_EQ(first.codes(), std::vector<std::string>{"1"});
    EXPECT_EQ(first.value(0, "PRODUCT_ID"), "P1");
    std::string priceId = first.value(0, "PRICE_ID");
    // An empty key would make the second post look the row up by product, and the test would no
    // longer show that the key itself works.
    ASSERT_FALSE(priceId.empty());
    // The second save of the row posts the key it got back and updates the same row.
    auto second = server.post(kClass, "insertUpdatePrcUniPriceProduct",
                              {priceRow(priceId, "P1", "6", "7.25")});
    EXPECT_EQ(second.value(0, "PRICE_ID"), priceId);
    // The (+) marks an Oracle outer join, so a product of the group without a price would still
    // appear, with the columns of C set to NULL.
    auto grid = server.query(
        " SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, a.product_id as ProductID,  A.TRADE_NAME,"
        " A.FULL_SPEC, A.DOSE_NAME, A.WRAP_NAME, A.FACTORY_NAME, A.PRODUCT_LEVEL, '0' as"
        " SELECTED, C.*  FROM BAS_PRODUCT A,  UNI_PRODUCT B,  (select * from"
        " PRC_UNI_PRICE_PRODUCT    where SALE_ORGID = 'O2'   and UNION_ID = 'G1'   and"
        " LAST_OPERATE <> 'D' ) C  WHERE A.PRODUCT_ID = B.PRODUCT_ID  and b.product_id ="
        " c.product_id(+)  AND  A.LAST_OPERATE <> 'D'  AND  B.LAST_OPERATE <> 'D'  AND "
        " B.UNION_ID = 'G1'");
    // P1 is the only live product of G1 here, because P2 is soft-deleted there. A second row would
    // mean that the second save had inserted a price instead of updating it.
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0]["PRICE_ID"], priceId);
    EXPECT_EQ(cellText(grid[0]["PRICE_01"]), "7.25");
    // One log row for each of the two saves, both under the same PRICE_ID.
    EXPECT_EQ(server.changeLog("PRC_UNI_PRICE_PRODUCT", priceId).size(), 2u);
}

} // namespace
} // namespace travo::test
