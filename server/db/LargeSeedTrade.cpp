// Large seed: buyer orders and their items for the rollback window.
#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedParts.h"
#include "server/db/RowInserter.h"
#include "server/db/SeedRandom.h"

namespace travo::db::large {

void seedOrders(Connection& connection)
{
    SeedRandom random(kTradeIdBase);
    RowInserter orders(connection, "TRA_ORDER",
                       {"ORD_ID", "ORD_CODE", "ORD_DATE", "ORD_TYPE", "ORD_STATE", "UNION_ID",
                        "BUY_ORGID", "SALE_ORGID", "SEND_ORGID", "ITEM_COUNT", "ITEM_MONEY",
                        "LAST_OPERATE"});
    RowInserter items(connection, "TRA_ORDER_ITEM",
                      {"ORD_ITEM_ID", "ORD_ID", "PRODUCT_ID", "HIT_PRICE", "ORD_QTY", "ITEM_MONEY",
                       "SEND_QTY", "ITEM_STATE", "LAST_OPERATE"});
    std::int64_t itemSerial = 0;
    for (int i = 0; i < kOrders; ++i) {
        std::string date = dateTime(i % 336, random.between(28800, 64800));
        int itemCount = random.between(1, 5);
        double money = 0;
        for (int n = 0; n < itemCount; ++n) {
            double price = random.between(100, 20000) / 100.0;
            int qty = random.between(1, 100);
            money += price * qty;
            items.insert({id(itemSerial++), id(i), id(random.between(0, kProducts - 1)), price, qty,
                          price * qty, 0, "0", "1"});
        }
        // Buyers are hospitals (type 4: every sixth from index 3), sellers trading companies.
        std::int64_t buyer = random.between(0, kOrganisations / 6 - 1) * 6 + 3;
        std::int64_t seller = random.between(0, kOrganisations / 6 - 1) * 6 + 1;
        orders.insert({id(i), "DD" + std::to_string(10000000 + i), date, "1", "0", id(0), id(buyer),
                       id(seller), id(seller), itemCount, money, random.chance(2) ? "D" : "1"});
    }
    advanceSequence(connection, "TRA_ORDER", kFirstId + kOrders - 1);
    advanceSequence(connection, "TRA_ORDER_ITEM", kFirstId + itemSerial - 1);
}

} // namespace travo::db::large
