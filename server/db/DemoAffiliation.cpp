// The demo affiliation tree.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

namespace travo::db {

void seedDemoAffiliation(DemoWorld& world)
{
    RowInserter nodes(world.connection, "BAS_ORG_AFFILIATION",
                      {"AFFILIATION_ID", "ORG_ID", "PARENT_ORGID", "TREE_CODE", "TREE_LEVEL",
                       "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE"});
    std::string stamp = world.dateTime(100, 40000);
    const auto& tops = world.orgsByType["6"];
    const auto& hospitals = world.orgsByType["4"];
    const auto& pharmacies = world.orgsByType["5"];
    std::size_t nextHospital = 0, nextPharmacy = 0;
    auto code2 = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    for (int t = 0; t < 3 && t < int(tops.size()); ++t) {
        std::string topCode = "000" + std::to_string(t + 1);
        nodes.insert({world.newId("BAS_ORG_AFFILIATION"), tops[t].id, "", topCode, "1", "1",
                      "系统管理员", stamp});
        for (int h = 1; h <= 6 && nextHospital < hospitals.size(); ++h) {
            const DemoOrg& hospital = hospitals[nextHospital++];
            std::string hospitalCode = topCode + code2(h);
            // One node per tree was deleted; its code is free again.
            bool deleted = h == 6;
            nodes.insert({world.newId("BAS_ORG_AFFILIATION"), hospital.id, tops[t].id, hospitalCode,
                          "2", deleted ? "D" : "1", "系统管理员", stamp});
            if (deleted)
                continue;
            for (int p = 1; p <= 2 && h <= 3 && nextPharmacy < pharmacies.size(); ++p) {
                nodes.insert({world.newId("BAS_ORG_AFFILIATION"), pharmacies[nextPharmacy++].id,
                              hospital.id, hospitalCode + code2(p), "3", "1", "系统管理员", stamp});
            }
        }
    }
}

} // namespace travo::db
