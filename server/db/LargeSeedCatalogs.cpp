// Large seed: drug stores and their users.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <string>

namespace travo::db::large {

namespace {

constexpr int kBuyers = 30000;
constexpr int kUsersPerBuyer = 5;
constexpr int kMaxStoresPerBuyer = 4; // 0 to 4 in turn: 60,000 stores, one buyer in five none
constexpr int kMaxUsersPerStore = 5; // 0 to 5 in turn: 150,000 assignments

inline const std::vector<const char*> kStoreNames = {"门诊药房", "住院药房", "中药房", "急诊药房",
                                                     "西药库"};
inline const std::vector<const char*> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄",
                                                   "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
inline const std::vector<const char*> kRoles = {"药师", "库管", "采购员", "主任", "药剂员"};

// The organisation serial of the n-th hospital or pharmacy (types 4 and 5, see LargeSeed.cpp).
int buyerSerial(int n) { return n / 2 * 6 + 3 + n % 2; }

} // namespace

// The first 30,000 hospitals and pharmacies get five users each (one in twenty disabled) and
// 0 to 4 drug stores in turn; store after store has 0 to 5 of its organisation's users, one
// assignment in twenty deleted again, and one store in fifty is deleted.
void seedCatalogs(Connection& connection)
{
    SeedRandom random(kCatalogsIdBase);
    BulkInserter users(
        connection, "USR_USER",
        {"USER_ID", "USER_CODE", "USER_NAME", "ORG_ID", "ENABLE_FLAG", "LAST_OPERATE"});
    BulkInserter stores(connection, "TRA_BUY_CATALOG",
                        {"CATALOG_ID", "CATALOG_NAME", "BUY_ORGID", "LAST_USER", "LAST_USER_ID",
                         "LAST_UPDATE", "LAST_OPERATE"});
    BulkInserter assignments(connection, "TRA_USER_BUY_CATALOG",
                             {"CATALOG_ID", "USER_ID", "BUY_ORGID", "RELATION_FLAG", "LAST_USER",
                              "LAST_USER_ID", "LAST_UPDATE", "LAST_OPERATE"});
    std::int64_t userSerial = 0;
    std::int64_t storeSerial = 0;
    for (int n = 0; n < kBuyers; ++n) {
        const std::string buyer = id(buyerSerial(n));
        const std::int64_t firstUser = kCatalogsIdBase + userSerial;
        for (int u = 0; u < kUsersPerBuyer; ++u, ++userSerial) {
            const std::string name =
                std::string(random.pick(kSurnames)) + random.pick(kSyllables) + random.pick(kRoles);
            users.insert({std::to_string(kCatalogsIdBase + userSerial),
                          "YK" + std::to_string(userSerial), name, buyer,
                          random.chance(95) ? "1" : "0", "1"});
        }
        for (int s = 0; s < n % (kMaxStoresPerBuyer + 1); ++s, ++storeSerial) {
            const std::string store = std::to_string(kCatalogsIdBase + storeSerial);
            const std::string stamp = dateTime(random.between(0, 364), random.between(0, 86399));
            stores.insert({store, kStoreNames[static_cast<std::size_t>(s)], buyer, "压测营运中心",
                           id(0), stamp, random.chance(2) ? "D" : "1"});
            const int assigned = static_cast<int>(storeSerial % (kMaxUsersPerStore + 1));
            const int offset = random.between(0, kUsersPerBuyer - 1);
            for (int a = 0; a < assigned; ++a) {
                const std::int64_t user = firstUser + (offset + a) % kUsersPerBuyer;
                assignments.insert({store, std::to_string(user), buyer,
                                    random.chance(50) ? "1" : "0", "压测营运中心", id(0), stamp,
                                    random.chance(5) ? "D" : "1"});
            }
        }
    }
    advanceSequence(connection, "USR_USER", kCatalogsIdBase + userSerial - 1);
    advanceSequence(connection, "TRA_BUY_CATALOG", kCatalogsIdBase + storeSerial - 1);
}

} // namespace travo::db::large
