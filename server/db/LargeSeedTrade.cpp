// Large seed: buyer orders and their items, deliveries with the buyers' receipts, and returns
// for the rollback window.
#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/LargeSeedParts.h"
#include "server/db/SeedRandom.h"

#include <algorithm>
#include <vector>

namespace travo::db::large {

namespace {

// About half the items are delivered and accepted (300,000 receipts), a few more delivered
// and still awaiting acceptance; every tenth receipt has a return (30,000), in every state.
class DeliveryWriter {
public:
    // Seeds a random sequence one past that of seedOrders. Rows the two inserters still hold are
    // sent when the writer is destroyed at the end of seedOrders.
    explicit DeliveryWriter(Connection& connection)
        : random_(kTradeIdBase + 1), sends_(connection, "TRA_SEND",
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
                                             "LAST_UPDATE",
                                             "LAST_OPERATE"}),
          returns_(connection, "TRA_RETURN",
                   {"RETURN_ID", "SEND_ID", "PRODUCT_ID", "BUY_ORGID", "SALE_ORGID", "RETURN_QTY",
                    "RETURN_REASON", "CONFIRM_FLAG", "CONFIRM_REMARK", "CONFIRM_DATE",
                    "INVOICE_FLAG", "CREATE_DATE", "LAST_UPDATE", "LAST_OPERATE"})
    {
    }

    // One order item as its delivery needs it: ids and order date are ready as text, while day
    // stays a number so that later moments can be counted from it.
    struct Line {
        std::string orderId, itemId, code, orderDate, buyer, seller, product;
        int day = 0;
        double price = 0;
        int qty = 0;
    };

    // Whether the item is delivered (then written with its delivery line).
    bool deliver(const Line& line)
    {
        // One roll settles both questions: 1 to 51 is delivered and accepted, 52 to 56 delivered
        // and still waiting, 57 to 100 not delivered. Orders average three items and 2% are
        // deleted, so about 588,000 items are rolled and some 300,000 accepted.
        int roll = random_.between(1, 100);
        if (roll > 56)
            return false;
        bool received = roll <= 51;
        // Taken only after undelivered items have returned, so delivery ids have no gaps and
        // finish() can work out the last one.
        std::int64_t serial = sendSerial_++;
        std::string sent = dateTime(line.day + 1, random_.between(32400, 61200));
        std::string accepted =
            received ? dateTime(line.day + 2, random_.between(32400, 61200)) : std::string();
        bool invoiceAccepted = received && random_.chance(30);
        // Quantity and moment stay empty while the delivery waits, which keeps it apart from a
        // receipt of zero.
        SeedValue receivedQty;
        if (received)
            receivedQty = line.qty;
        SeedValue receivedAt;
        if (received)
            receivedAt = accepted;
        // The seller is also the sender, and the whole ordered quantity goes out at once. The lot
        // is the serial in base 26, lowest digit first: serial 27 gives LBBA.
        sends_.insert({id(serial),
                       line.orderId,
                       line.itemId,
                       line.code,
                       line.orderDate,
                       line.buyer,
                       line.seller,
                       line.seller,
                       line.product,
                       line.price,
                       random_.chance(80) ? "1" : "2",
                       line.qty,
                       line.qty,
                       receivedQty,
                       "L" + letters(serial, 3),
                       "2028-06-30 00:00:00",
                       "XS" + std::to_string(10000000 + serial),
                       received ? std::to_string(20000000 + serial) : std::string(),
                       "1",
                       sent,
                       received ? "1" : "0",
                       receivedAt,
                       invoiceAccepted ? "1" : "0",
                       received ? accepted : sent,
                       received ? accepted : sent,
                       random_.chance(1) ? "D" : "1"});
        // The && keeps the count still for deliveries not yet accepted, so receipts 0, 10, 20 and
        // so on get a return.
        if (received && receiptSerial_++ % 10 == 0)
            writeReturn(line, serial);
        return true;
    }

    // Call it after the last deliver(): the counters hold the next free serial, so the last id
    // used is one less.
    void finish(Connection& connection)
    {
        advanceSequence(connection, "TRA_SEND", kFirstId + sendSerial_ - 1);
        advanceSequence(connection, "TRA_RETURN", kFirstId + returnSerial_ - 1);
    }

private:
    void writeReturn(const Line& line, std::int64_t sendSerial)
    {
        // Unanswered, confirmed or refused by the seller; an unconfirmed one may be invoiced.
        int roll = random_.between(1, 100);
        // Rolls 1 to 40 leave the return unanswered, 41 to 70 confirm it and 71 to 100 refuse it.
        const char* confirm = roll <= 40 ? "0" : roll <= 70 ? "1" : "2";
        bool invoiced = confirm[0] != '1' && random_.chance(35);
        std::string created = dateTime(line.day + 3, random_.between(32400, 61200));
        SeedValue answered;
        // The answer comes at 10:00 on the day after the return was created, so it cannot precede
        // it.
        if (confirm[0] != '0')
            answered = dateTime(line.day + 4, 36000);
        const char* remark = confirm[0] == '1'   ? "同意退货"
                             : confirm[0] == '2' ? "批号不符，不同意退货"
                                                 : "";
        // A quarter of the quantity, rounded down but at least 1: 100 gives 25, while 3 would give
        // 0 and becomes 1.
        returns_.insert({id(returnSerial_++), id(sendSerial), line.product, line.buyer, line.seller,
                         std::max(1, line.qty / 4), "包装破损", confirm, remark, answered,
                         invoiced ? "1" : "0", created, created, random_.chance(3) ? "D" : "1"});
    }

    SeedRandom random_;
    BulkInserter sends_, returns_;
    std::int64_t sendSerial_ = 0;
    std::int64_t receiptSerial_ = 0;
    std::int64_t returnSerial_ = 0;
};

} // namespace

// Builds each order from its items up: the items are drawn first, then buyer and seller, then each
// item is offered to the DeliveryWriter. The order row comes last because its state depends on how
// many items were delivered.
void seedOrders(Connection& connection)
{
    SeedRandom random(kTradeIdBase);
    BulkInserter orders(connection, "TRA_ORDER",
                        {"ORD_ID", "ORD_CODE", "ORD_DATE", "ORD_TYPE", "ORD_STATE", "UNION_ID",
                         "BUY_ORGID", "SALE_ORGID", "SEND_ORGID", "ITEM_COUNT", "ITEM_MONEY",
                         "LAST_OPERATE"});
    BulkInserter items(connection, "TRA_ORDER_ITEM",
                       {"ORD_ITEM_ID", "ORD_ID", "PRODUCT_ID", "HIT_PRICE", "ORD_QTY", "ITEM_MONEY",
                        "SEND_QTY", "ITEM_STATE", "LAST_OPERATE"});
    // Deliveries draw from their own sequence, so the orders stay as they were without them.
    DeliveryWriter deliveries(connection);
    std::int64_t itemSerial = 0;
    for (int i = 0; i < kOrders; ++i) {
        // Days run from 0 to 360. An order of day 360 is delivered on 361, accepted on 362,
        // returned on 363 and answered on 364, which is kLastSeedDay.
        int day = i % (kLastSeedDay - 3); // its deliveries and returns follow within 4 days
        std::string date = dateTime(day, random.between(28800, 64800));
        int itemCount = random.between(1, 5);
        // Buyers are hospitals (type 4: every sixth from index 3), sellers trading companies;
        // drawn after the items as they always were.
        struct Item {
            std::string id, product;
            double price;
            int qty;
        };
        // Holds the items back until buyer and seller are drawn, as each delivery line names both.
        std::vector<Item> drawn;
        double money = 0;
        for (int n = 0; n < itemCount; ++n) {
            double price = random.between(100, 20000) / 100.0;
            int qty = random.between(1, 100);
            money += price * qty;
            drawn.push_back({id(itemSerial++), id(random.between(0, kProducts - 1)), price, qty});
        }
        // 100,000 / 6 is 16,666 in whole numbers, so buyer serials run 3, 9 and on to 99,993, and
        // seller serials 1, 7 and on to 99,991.
        std::int64_t buyer = random.between(0, kOrganisations / 6 - 1) * 6 + 3;
        std::int64_t seller = random.between(0, kOrganisations / 6 - 1) * 6 + 1;
        const char* live = random.chance(2) ? "D" : "1";
        std::string code = "DD" + std::to_string(10000000 + i);
        int delivered = 0;
        for (const Item& item : drawn) {
            // Items of a deleted order never reach deliver(), so they use no roll of the delivery
            // sequence and the order keeps state 0.
            bool sent = live[0] == '1'
                        && deliveries.deliver({id(i), item.id, code, date, id(buyer), id(seller),
                                               item.product, day, item.price, item.qty});
            delivered += sent ? 1 : 0;
            items.insert({item.id, id(i), item.product, item.price, item.qty, item.price * item.qty,
                          sent ? item.qty : 0, sent ? "2" : "0", "1"});
        }
        // With three items, none delivered gives 0, one or two give 1 and all three give 2.
        const char* state = delivered == 0 ? "0" : delivered < itemCount ? "1" : "2";
        orders.insert({id(i), code, date, "1", state, id(0), id(buyer), id(seller), id(seller),
                       itemCount, money, live});
    }
    // Serials start at 0, so 200,000 orders end at id 200,999.
    advanceSequence(connection, "TRA_ORDER", kFirstId + kOrders - 1);
    advanceSequence(connection, "TRA_ORDER_ITEM", kFirstId + itemSerial - 1);
    deliveries.finish(connection);
}

} // namespace travo::db::large
