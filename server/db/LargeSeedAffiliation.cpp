// Large seed: the affiliation tree.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace travo::db::large {

namespace {

// 20,000 nodes over five levels: platform organisations at the top, hospitals below them,
// pharmacies, more hospitals and more pharmacies below those. Each level takes its
// organisations of one type in index order, so the first hospitals and pharmacies all have a
// superior. About one leaf in thirty was deleted again.
constexpr std::array<int, 5> kLevelSizes = {100, 900, 3000, 6000, 10000};
constexpr int kPlatformIndex = 5, kHospitalIndex = 3, kPharmacyIndex = 4; // index % 6

struct TreeNode {
    std::string orgId;
    std::string code;
    int children = 0;
};

std::string ownCode(int number, int width)
{
    const std::string digits = std::to_string(number);
    const auto padding = static_cast<std::size_t>(std::max(width, 0));
    return std::string(padding > digits.size() ? padding - digits.size() : 0, '0') + digits;
}

} // namespace

void seedAffiliationTree(Connection& connection)
{
    SeedRandom random(kAffiliationIdBase);
    BulkInserter nodes(connection, "BAS_ORG_AFFILIATION",
                       {"AFFILIATION_ID", "ORG_ID", "PARENT_ORGID", "TREE_CODE", "TREE_LEVEL",
                        "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE"});
    const std::array<int, 5> typeIndex = {kPlatformIndex, kHospitalIndex, kPharmacyIndex,
                                          kHospitalIndex, kPharmacyIndex};
    std::array<int, 6> nextOfType = {};
    std::int64_t serial = 0;
    std::vector<TreeNode> parents;
    for (int level = 0; level < static_cast<int>(kLevelSizes.size()); ++level) {
        std::vector<TreeNode> placed;
        const bool leaves = level + 1 == static_cast<int>(kLevelSizes.size());
        for (int n = 0; n < kLevelSizes[static_cast<std::size_t>(level)]; ++n) {
            const int type = typeIndex[static_cast<std::size_t>(level)];
            TreeNode node{id(nextOfType[static_cast<std::size_t>(type)]++ * 6 + type), {}, 0};
            std::string parentId;
            if (level == 0) {
                node.code = ownCode(n + 1, 4);
            } else {
                // Two digits per level: a parent takes at most 99 children.
                TreeNode* parent = nullptr;
                do
                    parent = &parents[random.next() % parents.size()];
                while (parent->children == 99);
                node.code = parent->code + ownCode(++parent->children, 2);
                parentId = parent->orgId;
            }
            const bool deleted = leaves && random.chance(3);
            nodes.insert({id(serial++), node.orgId, parentId, node.code, std::to_string(level + 1),
                          deleted ? "D" : "1", "系统管理员",
                          dateTime(random.between(0, 364), random.between(0, 86399))});
            placed.push_back(std::move(node));
        }
        parents = std::move(placed);
    }
    advanceSequence(connection, "BAS_ORG_AFFILIATION", kFirstId + serial - 1);
}

} // namespace travo::db::large
