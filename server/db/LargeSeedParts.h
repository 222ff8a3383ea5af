#pragma once

// What the large seed's steps share: the volumes, the id scheme and the name pieces.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace travo::db {

class Connection;
class SeedRandom;

namespace large {

// Benchmark volumes. Ids are plain numbers from 1000 up in insertion order, so that every
// primary key grows at its end while loading.
constexpr int kOrganisations = 100000;
constexpr int kProducts = 1000000;
constexpr int kGroups = 5;
constexpr int kOrders = 200000;
constexpr std::int64_t kFirstId = 1000;

inline const std::vector<const char*> kSyllables = {"安", "康", "华", "瑞", "德", "泰", "仁", "和",
                                                    "恒", "信", "达", "新", "博", "济", "民", "元"};
inline const std::vector<const char*> kOrgSuffixes = {
    "制药有限公司", "医药有限公司", "医药物流有限公司", "人民医院", "大药房", "采购服务中心"};
inline const std::vector<const char*> kGenerics = {"阿莫西林", "头孢克肟", "布洛芬",   "阿司匹林",
                                                   "二甲双胍", "硝苯地平", "奥美拉唑", "左氧氟沙星",
                                                   "阿奇霉素", "氯雷他定", "葡萄糖",   "氯化钠"};
inline const std::vector<const char*> kDoses = {"片", "胶囊", "颗粒", "注射液"};

inline std::string id(std::int64_t serial) { return std::to_string(kFirstId + serial); }

inline std::string letters(std::uint64_t value, int length)
{
    std::string code;
    for (int i = 0; i < length; ++i, value /= 26)
        code += static_cast<char>('A' + value % 26);
    return code;
}

// A moment `dayOfYear` days into the year that ends on the day the seed is made (364 is that
// day), so that the windows' default filters (the last week, the last 15 days) show rows.
std::string dateTime(int dayOfYear, int second);
constexpr int kLastSeedDay = 364;

// New rows of shared tables (groups, organisations, users) that a window's step adds take ids
// from that step's own range, so that the steps never collide and each can grow alone.
constexpr std::int64_t kUsersIdBase = 10000000;
constexpr std::int64_t kTradeIdBase = 20000000;
constexpr std::int64_t kStockIdBase = 30000000;
constexpr std::int64_t kOrgRulesIdBase = 40000000;
constexpr std::int64_t kAffiliationIdBase = 50000000;
constexpr std::int64_t kCatalogsIdBase = 60000000;
constexpr std::int64_t kAnnouncementsIdBase = 70000000;
constexpr std::int64_t kChangeLogIdBase = 80000000; // its random sequence only

// One step per window area, each with its own random sequence (see LargeSeed.cpp for the order).
void seedGroupUsers(Connection& connection);
void seedOrders(Connection& connection);
void seedStockSettings(Connection& connection);
void seedOrgRules(Connection& connection);
void seedAffiliationTree(Connection& connection);
void seedCatalogs(Connection& connection);
void seedAnnouncements(Connection& connection);
void seedGroupRules(Connection& connection);
void seedChangeLog(Connection& connection); // last: it logs the rows of the others

} // namespace large
} // namespace travo::db
