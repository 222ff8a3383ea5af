// com.business.rollback.BusDataRollBack: undoing buyers' orders, returns and receipts.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/LiveRows.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

#include <vector>

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.rollback.BusDataRollBack";

// Anything of an item delivered: its own counters, or a delivery line sent against it.
const std::string kItemDelivered =
    "(COALESCE(I.SEND_QTY, 0) > 0 OR COALESCE(I.ITEM_STATE, '0') <> '0' OR EXISTS ("
    " SELECT 1 FROM TRA_SEND S WHERE S.ORD_ITEM_ID = I.ORD_ITEM_ID AND S.SEND_FLAG = '1'"
    " AND COALESCE(S.LAST_OPERATE, '') <> 'D'))";

// The ids come back as a finished list, so callers can change the item rows while looping over it.
std::vector<std::string> liveItemsOf(db::Connection& connection, const std::string& orderId)
{
    return allTexts(connection,
                    "SELECT ORD_ITEM_ID FROM TRA_ORDER_ITEM WHERE ORD_ID = ?1 AND "
                        + liveCondition(),
                    {orderId});
}

// softDelete writes the change log itself, so neither this helper nor softDeleteOrder logs again.
// The plain UPDATEs in this namespace need their own logChange.
void softDeleteItem(db::Connection& connection, const std::string& itemId, const AuditUser& user)
{
    softDelete(connection, user, {"TRA_ORDER_ITEM"}, {{"ORD_ITEM_ID", itemId}});
}

void softDeleteOrder(db::Connection& connection, const std::string& orderId, const AuditUser& user)
{
    softDelete(connection, user, {"TRA_ORDER"}, {{"ORD_ID", orderId}});
}

// The order's count and money follow its live items; an order left without items goes.
void recountOrder(db::Connection& connection, const std::string& orderId, const AuditUser& user,
                  const std::string& now)
{
    // Callers remove the item first; this check then sees whether it was the last live one.
    // Without it an empty order would stay live with a count of 0.
    if (liveItemsOf(connection, orderId).empty()) {
        softDeleteOrder(connection, orderId, user);
        return;
    }
    // An item without ITEM_MONEY counts as price times quantity: one item with 12.50 and one with
    // price 3 and quantity 4 make 24.50. An item lacking both is skipped by SUM, and the outer
    // COALESCE turns a sum over nothing into 0.
    execute(connection,
            "UPDATE TRA_ORDER SET"
            " ITEM_COUNT = (SELECT COUNT(*) FROM TRA_ORDER_ITEM I WHERE I.ORD_ID = ?1 AND "
                + liveCondition("I.")
                + "),"
                  " ITEM_MONEY = (SELECT ROUND(COALESCE(SUM(COALESCE(I.ITEM_MONEY, I.HIT_PRICE *"
                  " I.ORD_QTY)), 0), 2) FROM TRA_ORDER_ITEM I WHERE I.ORD_ID = ?1 AND "
                + liveCondition("I.")
                + "),"
                  " LAST_USER = ?2, LAST_UPDATE = ?3 WHERE ORD_ID = ?1",
            {orderId, user.lastUser, now});
    logChange(connection, user, "TRA_ORDER", orderId, {}, db::ChangeKind::Update);
}

// Takes back one order item, or with ALL_FLAG "1" the whole order that the item belongs to. The
// item id is needed in both cases, since the order is found through it. All checks come before the
// first write.
ParamRow rollBackOrder(db::Connection& connection, const ParamReader& row)
{
    std::string itemId = row.requiredText("ORD_ITEM_ID");
    std::string allFlag = row.flag("ALL_FLAG");
    // The join asks for a live item in a live order, so an item that was already rolled back is
    // refused the second time.
    std::optional<std::string> orderId =
        firstText(connection,
                  "SELECT O.ORD_ID FROM TRA_ORDER_ITEM I JOIN TRA_ORDER O ON O.ORD_ID = I.ORD_ID"
                  " WHERE I.ORD_ITEM_ID = ?1 AND "
                      + liveCondition("I.") + " AND " + liveCondition("O."),
                  {itemId});
    if (!orderId)
        refuse("no such live order item");
    // For a whole order, a state other than '0' or one delivered live item is enough to refuse.
    // For a single item just that item is tested: in an order with one item sent and one not, the
    // unsent one can still be rolled back alone, while ALL_FLAG "1" is refused. kItemDelivered
    // refers to the item table as I, so both queries must use that alias.
    bool delivered = allFlag == "1"
                         ? rowExists(connection,
                                     "SELECT 1 FROM TRA_ORDER O WHERE O.ORD_ID = ?1 AND"
                                     " (COALESCE(O.ORD_STATE, '0') <> '0' OR EXISTS (SELECT 1 FROM"
                                     " TRA_ORDER_ITEM I WHERE I.ORD_ID = O.ORD_ID AND "
                                         + liveCondition("I.") + " AND " + kItemDelivered + "))",
                                     {*orderId})
                         : rowExists(connection,
                                     "SELECT 1 FROM TRA_ORDER_ITEM I WHERE I.ORD_ITEM_ID = ?1 AND "
                                         + kItemDelivered,
                                     {itemId});
    if (delivered)
        throw Refusal(kRefusedFirst, "delivered goods cannot be rolled back");
    AuditUser user = row.audit();
    std::string now = db::currentDateTime();
    if (allFlag == "1") {
        // Each item is deleted through its own call and so gets its own log entry, before the
        // order row goes.
        for (const std::string& item : liveItemsOf(connection, *orderId))
            softDeleteItem(connection, item, user);
        softDeleteOrder(connection, *orderId, user);
    } else {
        softDeleteItem(connection, itemId, user);
        // This must follow the item's deletion, because the count and the sum are taken from the
        // items still live. Rolling back the sole item of an order removes the order too.
        recountOrder(connection, *orderId, user, now);
    }
    return okRow({{"ORD_ITEM_ID", itemId}, {"ORD_ID", *orderId}});
}

// Soft-deletes a return that the seller has neither confirmed nor invoiced. Missing flags read as
// '0', so a return the seller has not touched passes.
ParamRow rollBackReturn(db::Connection& connection, const ParamReader& row)
{
    std::string returnId = row.requiredText("RETURN_ID");
    db::Statement query = prepareBound(
        connection,
        "SELECT COALESCE(CONFIRM_FLAG, '0'), COALESCE(INVOICE_FLAG, '0') FROM TRA_RETURN"
        " WHERE RETURN_ID = ?1 AND "
            + liveCondition(),
        {returnId});
    if (!query.step())
        refuse("no such live return");
    // Confirmation is tested first, so a return both confirmed and invoiced is answered with
    // kRefusedSecond. Swapping the tests would change the code the caller gets.
    if (query.text(0) == "1")
        throw Refusal(kRefusedSecond, "the seller has confirmed the return");
    if (query.text(1) == "1")
        throw Refusal(kRefusedFirst, "the seller has invoiced the return");
    softDelete(connection, row.audit(), {"TRA_RETURN"}, {{"RETURN_ID", returnId}});
    return okRow({{"RETURN_ID", returnId}});
}

// Undoes the buyer's acceptance of a delivery. The delivery row stays live and keeps its
// SEND_FLAG; the receipt's flag, quantity and date are cleared, which makes it sent but not
// received again.
ParamRow rollBackReceipt(db::Connection& connection, const ParamReader& row)
{
    std::string sendId = row.requiredText("SEND_ID");
    // One query answers two questions: no row means the delivery is not live, sent and received,
    // and a row carries the invoice flag. The COALESCE gives a missing flag the value '0', keeping
    // it apart from a missing row.
    std::optional<std::string> invoiceAccepted =
        firstText(connection,
                  "SELECT COALESCE(INVOICE_RECEIVE_FLAG, '0') FROM TRA_SEND WHERE SEND_ID = ?1"
                  " AND SEND_FLAG = '1' AND RECEIVE_FLAG = '1' AND "
                      + liveCondition(),
                  {sendId});
    if (!invoiceAccepted)
        refuse("no such accepted delivery");
    if (*invoiceAccepted == "1")
        throw Refusal(kRefusedFirst, "the invoice has been accepted");
    AuditUser user = row.audit();
    execute(connection,
            "UPDATE TRA_SEND SET RECEIVE_FLAG = '0', RECEIVE_QTY = NULL, RECEIVE_DATE = NULL,"
            " LAST_USER = ?2, LAST_UPDATE = ?3 WHERE SEND_ID = ?1",
            {sendId, user.lastUser, db::currentDateTime()});
    // Clearing the receipt is logged as an update of the delivery, since no row is deleted.
    logChange(connection, user, "TRA_SEND", sendId, {}, db::ChangeKind::Update);
    return okRow({{"SEND_ID", sendId}});
}

} // namespace

// The functions above each handle one row; allOrNothing makes them into handlers that take the
// whole list of posted rows. The method names are what find() looks up, so they must match what
// callers post.
void registerBusDataRollBackMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "DataRollBack", allOrNothing(rollBackOrder));
    registry.add(kClass, "ReturnRollBack", allOrNothing(rollBackReturn));
    registry.add(kClass, "ReceiveRollBack", allOrNothing(rollBackReceipt));
}

} // namespace travo::business
