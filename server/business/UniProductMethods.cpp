// com.business.admin.Uni_Product: which catalogue products belong to a group.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.admin.Uni_Product";

ParamRow moveIn(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string productId = row.requiredText("PRODUCT_ID");
    if (!isLiveUnion(connection, unionId))
        refuse("the group does not exist");
    std::optional<std::string> state =
        firstText(connection,
                  "SELECT COALESCE(LAST_OPERATE, '') FROM UNI_PRODUCT"
                  " WHERE UNION_ID = ?1 AND PRODUCT_ID = ?2",
                  {unionId, productId});
    if (state && *state != "D")
        throw Refusal(kRefusedFirst, "the product is already in the group");
    if (!rowExists(connection,
                   "SELECT 1 FROM BAS_PRODUCT WHERE PRODUCT_ID = ?1 AND ENABLE_FLAG = '1' AND "
                       + liveCondition(),
                   {productId}))
        refuse("only an enabled product can be moved in");
    AuditUser user = row.audit();
    execute(connection,
            "INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_USER, LAST_UPDATE, LAST_OPERATE)"
            " VALUES (?1, ?2, ?3, ?4, '1') ON CONFLICT (UNION_ID, PRODUCT_ID) DO UPDATE SET"
            " LAST_USER = excluded.LAST_USER, LAST_UPDATE = excluded.LAST_UPDATE,"
            " LAST_OPERATE = '1'",
            {unionId, productId, user.lastUser, db::currentDateTime()});
    logChange(connection, user, "UNI_PRODUCT", unionId, productId, db::ChangeKind::Insert);
    return okRow({{"UNION_ID", unionId}, {"PRODUCT_ID", productId}});
}

ParamRow moveOut(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string productId = row.requiredText("PRODUCT_ID");
    AuditUser user = row.audit();
    std::int64_t changed =
        execute(connection,
                "UPDATE UNI_PRODUCT SET LAST_OPERATE = 'D', LAST_USER = ?3, LAST_UPDATE = ?4"
                " WHERE UNION_ID = ?1 AND PRODUCT_ID = ?2 AND " + liveCondition(),
                {unionId, productId, user.lastUser, db::currentDateTime()});
    if (changed == 0)
        refuse("the product is not in the group");
    logChange(connection, user, "UNI_PRODUCT", unionId, productId, db::ChangeKind::SoftDelete);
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
