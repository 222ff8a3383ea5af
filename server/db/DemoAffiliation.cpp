// The demo affiliation tree.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

namespace travo::db {

// Writes up to three affiliation trees into BAS_ORG_AFFILIATION, each rooted at one of the first
// organisations of type 6. Hospitals and pharmacies are taken from their lists by two counters
// that run on across the trees, so no list entry is used twice, and a tree stays smaller once a
// list runs out. TREE_CODE grows by two digits per level while PARENT_ORGID names the parent's
// organisation, so both must describe the same parent. The organisations must be in the world
// before this runs.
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
    // Pads to two digits, so 6 becomes "06"; codes keep a fixed width per level only for numbers
    // below 100.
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
                const DemoOrg& pharmacy = pharmacies[nextPharmacy++];
                std::string pharmacyCode = hospitalCode + code2(p);
                nodes.insert({world.newId("BAS_ORG_AFFILIATION"), pharmacy.id, hospital.id,
                              pharmacyCode, "3", "1", "系统管理员", stamp});
                // The first tree runs down to the deepest level once: a chain pharmacy's
                // branch and the branch's outlet, which can get no children.
                std::string parentId = pharmacy.id, code = pharmacyCode;
                // Each pass hangs the new node under the one before it, since parentId and code
                // move down together: 00010101 is followed by 0001010101 at level 4 and
                // 000101010101 at level 5.
                for (int level = 4;
                     t == 0 && h == 1 && p == 1 && level <= 5 && nextPharmacy < pharmacies.size();
                     ++level) {
                    const DemoOrg& branch = pharmacies[nextPharmacy++];
                    code += "01";
                    nodes.insert({world.newId("BAS_ORG_AFFILIATION"), branch.id, parentId, code,
                                  std::to_string(level), "1", "系统管理员", stamp});
                    parentId = branch.id;
                }
            }
        }
    }
}

} // namespace travo::db
