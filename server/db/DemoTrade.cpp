// Demo orders, deliveries, receipts and returns in every state the rollback pages distinguish.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

#include <cmath>

namespace travo::db {

namespace {

// How far an order has got; the rollback of an order or item is refused once anything of it
// has been delivered.
enum class OrderFate { Open, PartlyDelivered, Delivered, Deleted, ItemDeleted };

// Turns a roll of 1 to 100 into a fate through rising upper bounds, so the shares are 45, 20, 25,
// 5 and 5 percent. The tests must stay in ascending order.
OrderFate fateOf(int roll)
{
    if (roll <= 45)
        return OrderFate::Open;
    if (roll <= 65)
        return OrderFate::PartlyDelivered;
    if (roll <= 90)
        return OrderFate::Delivered;
    if (roll <= 95)
        return OrderFate::Deleted;
    return OrderFate::ItemDeleted;
}

// Pads with leading zeros: 42 at width 5 gives "00042". A value already wider is returned whole;
// the check also keeps the unsigned subtraction from wrapping round.
std::string padded(int value, int width)
{
    std::string text = std::to_string(value);
    return std::string(width > int(text.size()) ? width - text.size() : 0, '0') + text;
}

// Writes an order together with its items, deliveries and returns. The inserters live as long as
// the writer, and the values of each insert have to follow the column order given in the
// constructor.
class TradeWriter {
public:
    explicit TradeWriter(DemoWorld& world)
        : world_(world),
          orders_(world.connection, "TRA_ORDER",
                  {"ORD_ID", "ORD_CODE", "ORD_DATE", "ORD_TYPE", "ORD_STATE", "ORD_REMARK",
                   "UNION_ID", "BUY_ORGID", "SALE_ORGID", "SEND_ORGID", "ITEM_COUNT", "ITEM_MONEY",
                   "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"}),
          items_(world.connection, "TRA_ORDER_ITEM",
                 {"ORD_ITEM_ID", "ORD_ID", "PRODUCT_ID", "HIT_PRICE", "ORD_QTY", "ITEM_MONEY",
                  "SEND_QTY", "ITEM_STATE", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"}),
          sends_(world.connection, "TRA_SEND",
                 {"SEND_ID",
                  "ORD_ID",
                  "ORD_ITEM_ID",
                  "ORD_CODE",
                  "ORD_DATE",
                  "BUY_ORGID",
                  "SALE_ORGID",
                  "SEND_ORGID",
                  "PRODUCT_ID",
                  "HIT_PRICE",
                  "HIT_TYPE",
                  "ORD_QTY",
                  "SEND_QTY",
                  "RECEIVE_QTY",
                  "LOT_NO",
                  "INSURE_DATE",
                  "SELL_CODE",
                  "INVOICE_CODE",
                  "SEND_FLAG",
                  "SEND_DATE",
                  "RECEIVE_FLAG",
                  "RECEIVE_DATE",
                  "INVOICE_RECEIVE_FLAG",
                  "CREATE_DATE",
                  "LAST_USER",
                  "LAST_UPDATE",
                  "LAST_OPERATE"}),
          returns_(world.connection, "TRA_RETURN",
                   {"RETURN_ID", "SEND_ID", "PRODUCT_ID", "BUY_ORGID", "SALE_ORGID", "RETURN_QTY",
                    "RETURN_REASON", "CONFIRM_FLAG", "CONFIRM_REMARK", "CONFIRM_DATE",
                    "INVOICE_FLAG", "CREATE_DATE", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"})
    {
    }

    // The group needs at least one buyer, seller and product, because one of each is picked;
    // seedDemoTrade skips groups that lack any.
    void writeOrder(int serial, const DemoGroup& group);

private:
    // The order fields that deliveries and returns repeat. daysAgo stays a number so that later
    // dates can be counted from it.
    struct OrderHead {
        std::string id, code, date, buyer, seller, sender;
        int daysAgo = 0;
    };

    void writeDelivery(const OrderHead& order, const std::string& itemId,
                       const std::string& productId, double price, int ordered, int delivered);
    void maybeWriteReturn(const OrderHead& order, const std::string& sendId,
                          const std::string& productId, int received, int daysAgo);

    DemoWorld& world_;
    RowInserter orders_, items_, sends_, returns_;
    // Runs on across all orders of this writer, so the sell and invoice codes built from it differ
    // between deliveries.
    int sendSerial_ = 0;
};

void TradeWriter::writeOrder(int serial, const DemoGroup& group)
{
    // A reference, so each draw advances the world's generator. Adding, removing or reordering a
    // draw changes all the demo data that follows.
    SeedRandom& random = world_.random;
    OrderHead order;
    order.id = world_.newId("TRA_ORDER");
    // Most orders lie in the last week, which the rollback page shows by default.
    order.daysAgo = random.chance(60) ? random.between(0, 6) : random.between(7, 45);
    order.date = world_.dateTime(order.daysAgo, random.between(28800, 64800));
    // The slices drop the dashes of the date: serial 12 on 2026-03-07 gives DD2026030700012.
    order.code = "DD" + order.date.substr(0, 4) + order.date.substr(5, 2) + order.date.substr(8, 2)
                 + padded(serial, 5);
    order.buyer = random.pick(group.buyerIds);
    order.seller = random.pick(group.sellerIds);
    order.sender = order.seller;
    OrderFate fate = fateOf(random.between(1, 100));
    int itemCount = random.between(1, 5);
    int liveItems = 0;
    double money = 0;
    for (int i = 0; i < itemCount; ++i) {
        std::string itemId = world_.newId("TRA_ORDER_ITEM");
        std::string productId = random.pick(group.productIds);
        double price = std::round(random.between(100, 30000)) / 100.0;
        int ordered = random.between(1, 50) * 10;
        // Only the first item is deleted, and only if another remains, so no order ends up without
        // live items. A single-item order with this fate stays an ordinary open one.
        bool itemDeleted = fate == OrderFate::ItemDeleted && i == 0 && itemCount > 1;
        int delivered = 0;
        // Quantities are multiples of ten, so half of one is whole, above zero and below the
        // ordered amount: 10 gives 5 and state "1". In a partly delivered order the other items
        // stay at 0.
        if (fate == OrderFate::Delivered)
            delivered = ordered;
        else if (fate == OrderFate::PartlyDelivered && i == 0)
            delivered = ordered / 2;
        const char* state = delivered == 0 ? "0" : delivered < ordered ? "1" : "2";
        double itemMoney = std::round(price * ordered * 100.0) / 100.0;
        items_.insert({itemId, order.id, productId, price, ordered, itemMoney, delivered, state,
                       "系统管理员", order.date, itemDeleted ? "D" : "1"});
        // The deleted item keeps its row but counts neither towards the order's item count nor its
        // total.
        if (itemDeleted)
            continue;
        ++liveItems;
        money += itemMoney;
        if (delivered > 0)
            writeDelivery(order, itemId, productId, price, ordered, delivered);
    }
    const char* orderState = fate == OrderFate::Delivered         ? "2"
                             : fate == OrderFate::PartlyDelivered ? "1"
                                                                  : "0";
    // Written after the items because the count and total are known only now. The braced list is
    // evaluated left to right, which fixes the order of the random draws inside it.
    orders_.insert({order.id, order.code, order.date, random.chance(85) ? "1" : "2", orderState,
                    random.chance(20) ? "急用，请尽快配送" : "", group.id, order.buyer,
                    order.seller, order.sender, liveItems, std::round(money * 100.0) / 100.0,
                    "系统管理员", order.date, fate == OrderFate::Deleted ? "D" : "1"});
}

void TradeWriter::writeDelivery(const OrderHead& order, const std::string& itemId,
                                const std::string& productId, double price, int ordered,
                                int delivered)
{
    SeedRandom& random = world_.random;
    std::string sendId = world_.newId("TRA_SEND");
    ++sendSerial_;
    // Sent up to two days after the order; the clamp keeps an order of today or yesterday from
    // being sent after the seeding day.
    int sentDaysAgo = std::max(0, order.daysAgo - random.between(0, 2));
    std::string sendDate = world_.dateTime(sentDaysAgo, random.between(32400, 61200));
    // Accepted by the buyer, or still awaiting receipt; accepted ones may have the invoice
    // accepted too, after which the receipt cannot be undone.
    bool received = random.chance(65);
    bool invoiceAccepted = received && random.chance(30);
    bool deleted = random.chance(3);
    std::string receiveDate = received ? world_.dateTime(std::max(0, sentDaysAgo - 1), 45000) : "";
    // Gets a quantity only on receipt; a delivery still awaiting it passes on the default value.
    SeedValue receivedQty;
    if (received)
        receivedQty = delivered;
    // The lot number takes year, month and the last two digits of the serial: the 105th delivery,
    // sent on 2026-03-07, gets L260305. The negative day count puts INSURE_DATE 365 to 1000 days
    // ahead.
    sends_.insert(
        {sendId,
         order.id,
         itemId,
         order.code,
         order.date,
         order.buyer,
         order.seller,
         order.sender,
         productId,
         price,
         random.chance(80) ? "1" : "2",
         ordered,
         delivered,
         receivedQty,
         "L" + sendDate.substr(2, 2) + sendDate.substr(5, 2) + padded(sendSerial_ % 100, 2),
         world_.dateTime(-random.between(365, 1000), 0),
         "XS" + padded(sendSerial_, 7),
         received ? padded(10000000 + sendSerial_ * 37, 8) : "",
         "1",
         sendDate,
         received ? "1" : "0",
         receiveDate,
         invoiceAccepted ? "1" : "0",
         received ? receiveDate : sendDate,
         "系统管理员",
         receiveDate.empty() ? sendDate : receiveDate,
         deleted ? "D" : "1"});
    // Only an accepted delivery that was not deleted can have a return; receipt is always in full,
    // so the delivered quantity is passed as the received one.
    if (received && !deleted)
        maybeWriteReturn(order, sendId, productId, delivered, sentDaysAgo);
}

void TradeWriter::maybeWriteReturn(const OrderHead& order, const std::string& sendId,
                                   const std::string& productId, int received, int daysAgo)
{
    SeedRandom& random = world_.random;
    if (!random.chance(40))
        return;
    // The seller's answer: none yet, confirmed or refused; an unconfirmed return may already
    // be invoiced by the seller.
    int roll = random.between(1, 100);
    const char* confirm = roll <= 40 ? "0" : roll <= 70 ? "1" : "2";
    // The conversion to std::string compares the text; comparing the bare pointers would not.
    bool invoiced = std::string(confirm) != "1" && random.chance(35);
    // Receipt is at second 45000, the return at 52000 and the answer at 58000, so they stay in
    // order even when the clamps put all three on the seeding day.
    std::string created = world_.dateTime(std::max(0, daysAgo - 1), 52000);
    std::string answered =
        std::string(confirm) == "0" ? "" : world_.dateTime(std::max(0, daysAgo - 2), 58000);
    const char* remark = std::string(confirm) == "2"   ? "批号不符，不同意退货"
                         : std::string(confirm) == "1" ? "同意退货"
                                                       : "";
    // Returns a half to a tenth of the received quantity. Integer division can reach zero, as in 5
    // / 10, so at least 1 is returned.
    returns_.insert({world_.newId("TRA_RETURN"), sendId, productId, order.buyer, order.seller,
                     std::max(1, received / random.between(2, 10)), "包装破损", confirm, remark,
                     answered, invoiced ? "1" : "0", created, "系统管理员", created,
                     random.chance(4) ? "D" : "1"});
}

} // namespace

// Gives every usable group one order per round, 40 in all, so serials alternate between groups.
// The serial grows only for orders written, and one writer serves all rounds to keep the delivery
// serial running.
void seedDemoTrade(DemoWorld& world)
{
    TradeWriter writer(world);
    int serial = 0;
    for (int round = 0; round < 40; ++round) {
        for (const DemoGroup& group : world.groups) {
            if (group.buyerIds.empty() || group.sellerIds.empty() || group.productIds.empty())
                continue;
            writer.writeOrder(++serial, group);
        }
    }
}

} // namespace travo::db
