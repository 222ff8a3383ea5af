// com.business.admin.Uni_Product: which catalogue products belong to a group.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/LiveRows.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

// Two row handlers put a product into a group and take it out again, both addressing a UNI_PRODUCT
// row by UNION_ID and PRODUCT_ID. moveIn makes its checks before it writes, then logs the change;
// moveOut lets the result of softDelete tell whether there was anything to remove. Both answer
// with the two ids.
constexpr const char* kClass = "com.business.admin.Uni_Product";
const LiveTable kTable{"UNI_PRODUCT"};

ParamRow moveIn(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string productId = row.requiredText("PRODUCT_ID");
    if (!isLiveUnion(connection, unionId))
        refuse("the group does not exist");
    RowKey key{{"UNION_ID", unionId}, {"PRODUCT_ID", productId}};
    // Tested before the product itself, so a product that is in the group but has since been
    // disabled is still reported as already there. This refusal carries kRefusedFirst, unlike the
    // others here.
    if (rowState(connection, kTable, key).live)
        throw Refusal(kRefusedFirst, "the product is already in the group");
    if (!rowExists(connection,
                   "SELECT 1 FROM BAS_PRODUCT WHERE PRODUCT_ID = ?1 AND ENABLE_FLAG = '1' AND "
                       + liveCondition(),
                   {productId}))
        refuse("only an enabled product can be moved in");
    AuditUser user = row.audit();
    reviveOrInsert(connection, user, kTable, key);
    // A revived row is logged as an Insert too, since the live check above has ruled out a change
    // to a present member.
    logChange(connection, user, kTable.name, unionId, productId, db::ChangeKind::Insert);
    return okRow({{"UNION_ID", unionId}, {"PRODUCT_ID", productId}});
}

ParamRow moveOut(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string productId = row.requiredText("PRODUCT_ID");
    // A false result means no row was removed, which becomes a refusal.
    if (!softDelete(connection, row.audit(), kTable,
                    {{"UNION_ID", unionId}, {"PRODUCT_ID", productId}}))
        refuse("the product is not in the group");
    return okRow({{"UNION_ID", unionId}, {"PRODUCT_ID", productId}});
}

const std::vector<std::string> kEchoed = {"UNION_ID", "PRODUCT_ID"};

} // namespace

void registerUniProductMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "move_in_Uni_Product", perRow(moveIn, kEchoed));
    registry.add(kClass, "move_out_Uni_Product", perRow(moveOut, kEchoed));
}

} // namespace travo::business
