// Large seed: group users.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <string>

namespace travo::db::large {

namespace {

constexpr int kUserOrgs = 5000;
constexpr int kUsersPerOrg = 10;

const std::vector<const char*> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄",
                                            "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
// The empty remark is stored as NULL, so some users have none.
const std::vector<const char*> kRemarks = {"", "采购员", "药剂科", "财务", "信息科", "库管"};

// Where the user organisations stand among all organisations, and which of them is the
// platform's (type 6, as seedOrganisations numbers types): its users are the operators, the
// only ones who may use the workbench.
int userOrgIndex(int o) { return o * (kOrganisations / kUserOrgs) + 1; }

void grantOperators(Connection& connection)
{
    int o = 0;
    while (userOrgIndex(o) % 6 != 5)
        ++o;
    Statement grant(connection, "INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID, GRANTED_DATE)"
                                " SELECT USER_ID, LAST_UPDATE FROM USR_USER WHERE ORG_ID = ?1");
    grant.bind(1, id(userOrgIndex(o)));
    grant.run();
}

} // namespace

// 50,000 users (one in twenty disabled) in 5,000 organisations of every type (every twentieth
// one, from the second on), each acting for two of the five large groups: 100,000 memberships,
// one in twenty ended again.
void seedGroupUsers(Connection& connection)
{
    SeedRandom random(kUsersIdBase);
    BulkInserter users(connection, "USR_USER",
                       {"USER_ID", "USER_CODE", "USER_NAME", "ORG_ID", "ENABLE_FLAG", "REMARK",
                        "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    BulkInserter memberships(
        connection, "UNI_USER_UNION",
        {"USER_ID", "UNION_ID", "LAST_USER", "LAST_USER_ID", "LAST_UPDATE", "LAST_OPERATE"});
    std::int64_t serial = 0;
    for (int o = 0; o < kUserOrgs; ++o) {
        const std::string org = id(userOrgIndex(o));
        for (int u = 0; u < kUsersPerOrg; ++u, ++serial) {
            const std::string user = std::to_string(kUsersIdBase + serial);
            const std::string stamp = dateTime(random.between(0, 364), random.between(0, 86399));
            const std::string name = std::string(random.pick(kSurnames)) + random.pick(kSyllables)
                                     + random.pick(kSyllables);
            users.insert({user, "YH" + std::to_string(100000 + serial), name, org,
                          random.chance(95) ? "1" : "0", random.pick(kRemarks), "压测营运中心",
                          stamp, "1"});
            const int first = random.between(0, kGroups - 1);
            const int second = (first + random.between(1, kGroups - 1)) % kGroups;
            for (int group : {first, second})
                memberships.insert(
                    {user, id(group), "压测营运中心", id(0), stamp, random.chance(5) ? "D" : "1"});
        }
    }
    advanceSequence(connection, "USR_USER", kUsersIdBase + serial - 1);
    users.flush(); // the grant reads them
    grantOperators(connection);
}

} // namespace travo::db::large
