// Demo organisations, products and users.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RegionData.h"
#include "server/db/RowInserter.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace travo::db {

namespace {

struct Word {
    const char* text;
    const char* py; // pinyin initials, as the platform's short forms
};

// The names leave out the 市 suffix, because cityDistricts and the addresses append it themselves.
// The length of this table also decides how cityOf spreads organisations, so adding a city moves
// most of them.
const std::vector<Word> kCities = {
    {"北京", "BJ"},    {"上海", "SH"}, {"天津", "TJ"}, {"重庆", "CQ"}, {"广州", "GZ"},
    {"深圳", "SZ"},    {"杭州", "HZ"}, {"南京", "NJ"}, {"武汉", "WH"}, {"成都", "CD"},
    {"西安", "XA"},    {"长沙", "CS"}, {"郑州", "ZZ"}, {"济南", "JN"}, {"沈阳", "SY"},
    {"哈尔滨", "HEB"}, {"昆明", "KM"}, {"福州", "FZ"}, {"合肥", "HF"}, {"南昌", "NC"},
    {"石家庄", "SJZ"}, {"太原", "TY"}, {"南宁", "NN"}, {"贵阳", "GY"}, {"兰州", "LZ"},
    {"长春", "CC"},    {"苏州", "SZ"}, {"青岛", "QD"}, {"大连", "DL"}, {"厦门", "XM"},
    {"宁波", "NB"},    {"无锡", "WX"},
};

// Initials may repeat (佳禾 and 九和 are both JH), but the texts must differ: uniqueness is checked on
// the full name, and a repeated text would only use up a variant.
const std::vector<Word> kBrands = {
    {"恒康", "HK"}, {"瑞丰", "RF"}, {"仁和", "RH"}, {"康泰", "KT"}, {"华信", "HX"}, {"天元", "TY"},
    {"同济", "TJ"}, {"海川", "HC"}, {"博爱", "BA"}, {"长青", "CQ"}, {"金桥", "JQ"}, {"益民", "YM"},
    {"安泰", "AT"}, {"德润", "DR"}, {"汇通", "HT"}, {"中联", "ZL"}, {"百信", "BX"}, {"永安", "YA"},
    {"济世", "JS"}, {"维康", "WK"}, {"普华", "PH"}, {"正元", "ZY"}, {"鑫源", "XY"}, {"佳禾", "JH"},
    {"明德", "MD"}, {"福瑞", "FR"}, {"健民", "JM"}, {"东方", "DF"}, {"新华", "XH"}, {"九和", "JH"},
};

const std::vector<Word> kRoads = {
    {"人民路", "RML"}, {"解放路", "JFL"}, {"中山路", "ZSL"}, {"建设路", "JSL"},
    {"和平路", "HPL"}, {"长江路", "CJL"}, {"黄河路", "HHL"}, {"新华路", "XHL"},
};

const std::vector<Word> kHospitalKinds = {
    {"市第一人民医院", "SDYRMYY"}, {"市第二人民医院", "SDERMYY"},
    {"市第三人民医院", "SDSRMYY"}, {"市中医院", "SZYY"},
    {"市妇幼保健院", "SFYBJY"},    {"市儿童医院", "SETYY"},
    {"市中心医院", "SZXYY"},       {"市肿瘤医院", "SZLYY"},
    {"市口腔医院", "SKQYY"},       {"医科大学附属医院", "YKDXFSYY"},
    {"市第四人民医院", "SDSRMYY"}, {"市胸科医院", "SXKYY"},
};

// A city has more hospitals than the kinds above: the later ones take these in turn.
const std::vector<Word> kMoreHospitalKinds = {
    {"市第五人民医院", "SDWRMYY"}, {"市第六人民医院", "SDLRMYY"},    {"市第七人民医院", "SDQRMYY"},
    {"市第八人民医院", "SDBRMYY"}, {"市中西医结合医院", "SZXYJHYY"}, {"市传染病医院", "SCRBYY"},
    {"市精神卫生中心", "SJSWSZX"}, {"市骨科医院", "SGKYY"},          {"市眼科医院", "SYKYY"},
    {"市皮肤病医院", "SPFBYY"},    {"市老年病医院", "SLNBYY"},       {"市康复医院", "SKFYY"},
    {"市妇产医院", "SFCYY"},       {"市第二中医院", "SDEZYY"},       {"市结核病医院", "SJHBYY"},
    {"市职业病防治院", "SZYBFZY"}, {"市红十字会医院", "SHSZHYY"},    {"市人民医院", "SRMYY"},
    {"市第九人民医院", "SDJRMYY"}, {"市第十人民医院", "SDSRMYY"},    {"市中医骨伤医院", "SZYGSYY"},
    {"市肛肠医院", "SGCYY"},       {"市心血管病医院", "SXXGBYY"},    {"市第二儿童医院", "SDEETYY"},
};

// The platform's own service centres of one city.
struct CentreKind {
    const char* text;
    const char* py;
    const char* abbr;
};

// The order is the order of the variants: the first entry is the usual name, and the next ones
// serve further centres in the same city, so one city can hold at most four.
const std::vector<CentreKind> kCentreKinds = {
    {"医药集中采购服务中心", "YYJZCGFWZX", "采购中心"},
    {"药品集中采购中心", "YPJZCGZX", "药采中心"},
    {"医疗保障事业管理中心", "YLBZSYGLZX", "医保中心"},
    {"公共资源交易中心", "GGZYJYZX", "交易中心"},
};

// Per organisation type: code prefix, how many, and the kinds of ownership.
struct OrgTypePlan {
    // Written to ORG_TYPE and used as the key of world.orgsByType, where the product seeding looks
    // up "1" for its makers and the user seeding "6" for the platform.
    const char* type;
    const char* codePrefix;
    int count;
    // One entry is picked per organisation, so a repeated entry weighs more: 公立 fills two of the
    // three places for type "4".
    std::vector<const char*> kinds;
};

// The running serial goes through these rows in order, so a changed count or a moved row gives
// every later organisation another serial, and with it another city, brand and date.
const std::vector<OrgTypePlan> kOrgPlans = {
    {"1", "SC", 60, {"国有", "民营", "股份制", "外资"}},
    {"2", "SY", 45, {"国有", "民营", "股份制"}},
    {"3", "WL", 20, {"国有", "民营"}},
    {"4", "YY", 100, {"公立", "公立", "民营"}},
    {"5", "YD", 70, {"民营", "连锁"}},
    {"6", "PT", 8, {"事业单位"}},
};

// A four-letter stand-in for the wubi code, stable for the same text.
std::string wubiOf(const std::string& text)
{
    // Each byte is mixed in by XOR and a multiplication that wraps at 64 bits, which is well
    // defined for unsigned values. Reading the bytes as unsigned char gives the same code whether
    // plain char is signed or not.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    std::string code;
    // Four base-25 digits, lowest first, become letters from A to Y; Z cannot occur.
    for (int i = 0; i < 4; ++i, hash /= 25)
        code += static_cast<char>('A' + hash % 25);
    return code;
}

// Pads with leading zeros up to the width and never cuts: number(7, 4) gives "0007", number(12345,
// 4) gives "12345".
std::string number(int value, int width)
{
    std::string text = std::to_string(value);
    // The comparison is made in int first, because width minus the unsigned size would wrap to a
    // huge count for a value wider than the width.
    return std::string(width > int(text.size()) ? width - text.size() : 0, '0') + text;
}

struct OrgNaming {
    std::string name, abbr, py;
};

// The variant-th name of an organisation, 0 being its usual one. A later variant keeps the
// city, so that the name still matches the address and region, and takes the next brand
// (companies, pharmacies) or the next kind (hospitals, service centres); nullopt when there
// are no more.
std::optional<OrgNaming> nameOrganisation(const std::string& type, const Word& city,
                                          std::size_t brandIndex, int serial, std::size_t variant)
{
    // The index wraps around the table, and the limit on variant further down stops before a brand
    // comes up a second time.
    const Word& brand = kBrands[(brandIndex + variant) % kBrands.size()];
    std::string c = city.text, b = brand.text;
    std::string cp = city.py, bp = brand.py;
    if (type == "4") {
        // Variant 0 is the usual kind, chosen by serial; variants 1 to the size of the second
        // table map to its entries 0 to size - 1, hence the > here where the other types use >=.
        const std::size_t more = kMoreHospitalKinds.size();
        if (variant > more)
            return std::nullopt;
        const Word& kind =
            variant == 0 ? kHospitalKinds[static_cast<std::size_t>(serial) % kHospitalKinds.size()]
                         : kMoreHospitalKinds[variant - 1];
        return OrgNaming{c + kind.text, c + std::string(kind.text).substr(3), cp + kind.py};
    }
    if (type == "6") {
        if (variant >= kCentreKinds.size())
            return std::nullopt;
        const CentreKind& kind = kCentreKinds[variant];
        return OrgNaming{c + kind.text, c + kind.abbr, cp + kind.py};
    }
    if (variant >= kBrands.size())
        return std::nullopt;
    if (type == "1")
        return OrgNaming{c + b + "制药有限公司", b + "制药", cp + bp + "ZYYXGS"};
    if (type == "2")
        return OrgNaming{c + b + "医药有限公司", b + "医药", cp + bp + "YYYXGS"};
    if (type == "3")
        return OrgNaming{c + b + "医药物流有限公司", b + "物流", cp + bp + "YYWLYXGS"};
    // Whatever is not handled above, in the plans only type "5", is named as a pharmacy chain,
    // with the brand before the city.
    return OrgNaming{b + "大药房" + c + "连锁有限公司", b + "大药房", bp + "DYF" + cp + "LSYXGS"};
}

// Within one type serial and i rise together, so the index moves on by 8 each time. With 32 cities
// a type therefore returns to the same four: the hospitals start at 125 * 7 + 1 = 876, index 12,
// then take 20, 28 and 4, which makes 25 hospitals per city. The name variants must be enough for
// that many, so check them when changing the cities, the counts or the factor.
const Word& cityOf(int serial, int i)
{
    return kCities[static_cast<std::size_t>(serial * 7 + i) % kCities.size()];
}

std::size_t brandIndexOf(int serial, int i)
{
    return static_cast<std::size_t>(serial * 11 + i / 3) % kBrands.size();
}

// The names of all demo organisations in seeding order, each its own as on a real platform
// (pickers show names, not codes). The first to get a usual name keeps it; a later one takes
// the first variant that is no one's usual name and not taken yet.
std::vector<OrgNaming> uniqueNamings()
{
    // The first pass collects the usual names of all organisations, so that the second pass can
    // keep a later variant from taking a name that belongs to someone still to come. The
    // dereference is fine because variant 0 exists for every type.
    std::set<std::string> usual;
    int serial = 0;
    for (const auto& plan : kOrgPlans)
        for (int i = 1; i <= plan.count; ++i, ++serial)
            usual.insert(
                nameOrganisation(plan.type, cityOf(serial, i), brandIndexOf(serial, i), i, 0)
                    ->name);
    std::set<std::string> taken;
    std::vector<OrgNaming> namings;
    serial = 0;
    for (const auto& plan : kOrgPlans) {
        for (int i = 1; i <= plan.count; ++i, ++serial) {
            const Word& city = cityOf(serial, i);
            // Example: hospital 13 falls in 郑州 like hospital 1, and 13 % 12 gives it the same
            // usual kind. That name is taken, so it moves on to variant 1 and becomes 郑州市第五人民医院.
            for (std::size_t variant = 0;; ++variant) {
                std::optional<OrgNaming> naming =
                    nameOrganisation(plan.type, city, brandIndexOf(serial, i), i, variant);
                // Reached when a city has more organisations of a type than names; the seeding
                // stops instead of storing a duplicate.
                if (!naming)
                    throw std::logic_error(std::string("the demo names of type ") + plan.type
                                           + " in " + city.text + " run out");
                // The insert must stay last: it marks the name as taken, and a usual name refused
                // by the first test must not be marked, or its own organisation would lose it.
                if ((variant == 0 || !usual.count(naming->name))
                    && taken.insert(naming->name).second) {
                    namings.push_back(*naming);
                    break;
                }
            }
        }
    }
    return namings;
}

// The districts of each demo city, from the region data.
std::map<std::string, std::vector<std::string>> cityDistricts()
{
    // Maps the bare city name, as in kCities, to the codes of its level 3 regions. A city that the
    // region data doesn't know gets no entry, and the caller has to cope with that.
    std::vector<RegionRecord> regions = loadRegions();
    std::map<std::string, std::string> cityCodeByName;
    std::map<std::string, std::string> parentOf;
    for (const auto& region : regions) {
        parentOf[region.code] = region.parentCode;
        // A city may stand at level 1 or level 2. If a name occurs more than once, emplace keeps
        // the first code loaded.
        if (region.level <= 2)
            cityCodeByName.emplace(region.name, region.code);
    }
    std::map<std::string, std::vector<std::string>> districts;
    for (const auto& city : kCities) {
        auto it = cityCodeByName.find(std::string(city.text) + "市");
        if (it == cityCodeByName.end())
            continue;
        for (const auto& region : regions) {
            // A district hangs directly below the matched region or one step further down, so both
            // the parent and the parent's parent are compared; this covers a match at either
            // level.
            bool under =
                region.level == 3
                && (region.parentCode == it->second || parentOf[region.parentCode] == it->second);
            if (under)
                districts[city.text].push_back(region.code);
        }
    }
    return districts;
}

} // namespace

// Writes one BAS_ORG row per planned organisation and fills world.orgs and world.orgsByType, which
// the product and user seeding read, so it has to run before them. The regions must be there
// already, as world.districtIds is the fallback for a city without districts.
void seedDemoOrganisations(DemoWorld& world)
{
    RowInserter orgs(world.connection, "BAS_ORG",
                     {"ORG_ID", "ORG_CODE", "ORG_NAME", "ORG_ABBR", "ORG_NAME_PY", "ORG_NAME_WB",
                      "ORG_TYPE", "ORG_KIND", "ORG_ADDRESS", "REGION_ID", "LINK_MAN", "LINK_PHONE",
                      "ENABLE_FLAG", "REMARK", "CREATE_DATE", "LAST_USER", "LAST_UPDATE",
                      "LAST_OPERATE"});
    auto districts = cityDistricts();
    SeedRandom& random = world.random;
    // Computed up front and indexed by serial, so the loops below must walk the plans in exactly
    // the same order as uniqueNamings.
    const std::vector<OrgNaming> namings = uniqueNamings();
    int serial = 0;
    for (const auto& plan : kOrgPlans) {
        for (int i = 1; i <= plan.count; ++i, ++serial) {
            const Word& city = cityOf(serial, i);
            const OrgNaming& naming = namings[static_cast<std::size_t>(serial)];
            // operator[] adds an empty list for a city without districts, which then leads to the
            // fallback on the next line.
            const auto& cityRegions = districts[city.text];
            std::string region =
                cityRegions.empty() ? random.pick(world.districtIds) : random.pick(cityRegions);
            // A few disabled and a few deleted organisations, so that the filters show.
            bool enabled = i % 17 != 5;
            // Deletes numbers 13, 42, 71 and 100 of a type, as far as its count reaches. The eight
            // service centres stay below 13, so none of them is deleted and the user seeding finds
            // its platform.
            bool deleted = i % 29 == 13;
            std::string id = world.newId("BAS_ORG");
            const Word& road = random.pick(kRoads);
            std::string address = std::string(city.text) + "市" + road.text
                                  + std::to_string(random.between(1, 399)) + "号";
            // The values must follow the column order given to the inserter above. The date
            // arguments fall with serial and stay positive for the 303 planned organisations: the
            // last one, serial 302, gets 98 and 49.
            orgs.insert({id, plan.codePrefix + number(i, 4), naming.name, naming.abbr, naming.py,
                         wubiOf(naming.name), plan.type, random.pick(plan.kinds), address, region,
                         "", "", enabled ? "1" : "0", "", world.dateTime(400 - serial, 32400),
                         "系统管理员", world.dateTime(200 - serial / 2, 36000),
                         deleted ? "D" : "1"});
            // A deleted organisation has its row, id and random draws but stays out of the world
            // lists, so later steps that choose from these lists cannot refer to it. Disabled ones
            // are kept, with their flag.
            if (deleted)
                continue;
            DemoOrg org{id, plan.type, naming.name, naming.abbr, naming.py, enabled};
            world.orgs.push_back(org);
            world.orgsByType[plan.type].push_back(org);
        }
    }
}

namespace {

struct Generic {
    const char* name;
    const char* py;
    // The products are made for every pairing of these doses with the specs below, so a spec has
    // to make sense for all of them.
    std::vector<int> doses; // indexes into kDoses
    std::vector<const char*> specs;
};

struct Dose {
    const char* suffix; // appended to the generic name
    const char* suffixPy;
    const char* doseName; // the dose form
    // A printf format that must take a string and then an int, in this order: "%s*%d片/盒" with
    // 0.25g and 24 gives 0.25g*24片/盒.
    const char* packFormat; // spec, count and unit make the full spec
    const char* unit;
    const char* wrap;
};

// kGenerics refers to these rows by position, so new ones belong at the end; inserting one in the
// middle would silently change the dose forms of many products.
const std::vector<Dose> kDoses = {
    {"片", "P", "片剂", "%s*%d片/盒", "盒", "铝塑板"},
    {"胶囊", "JN", "胶囊剂", "%s*%d粒/盒", "盒", "铝塑板"},
    {"颗粒", "KL", "颗粒剂", "%s*%d袋/盒", "盒", "复合膜袋"},
    {"注射液", "ZSY", "注射剂", "%s*%d支/盒", "盒", "安瓿"},
    {"缓释片", "HSP", "片剂", "%s*%d片/盒", "盒", "铝塑板"},
    {"口服溶液", "KFRY", "口服溶液剂", "%s*%d瓶/盒", "盒", "玻璃瓶"},
    {"分散片", "FSP", "片剂", "%s*%d片/盒", "盒", "铝塑板"},
    {"软膏", "RG", "软膏剂", "%s*%d支/盒", "支", "铝管"},
};

// The last three entries are stored with product class "03" and the others with "01", by position
// alone. A new "01" generic must therefore go before 连花清瘟.
const std::vector<Generic> kGenerics = {
    {"阿莫西林", "AMXL", {0, 1, 2, 6}, {"0.25g", "0.5g", "0.125g"}},
    {"头孢克肟", "TBKW", {0, 1, 2, 6}, {"0.1g", "50mg"}},
    {"布洛芬", "BLF", {0, 1, 4, 5}, {"0.2g", "0.3g", "0.4g"}},
    {"对乙酰氨基酚", "DYXAJF", {0, 2, 5}, {"0.5g", "0.3g"}},
    {"阿司匹林", "ASPL", {0, 4}, {"25mg", "100mg"}},
    {"二甲双胍", "EJSG", {0, 4}, {"0.25g", "0.5g", "0.85g"}},
    {"硝苯地平", "XBDP", {0, 4}, {"10mg", "20mg", "30mg"}},
    {"氨氯地平", "ALDP", {0, 6}, {"5mg", "2.5mg"}},
    {"阿托伐他汀钙", "ATFTTG", {0}, {"10mg", "20mg", "40mg"}},
    {"辛伐他汀", "XFTT", {0, 1}, {"20mg", "40mg"}},
    {"奥美拉唑", "AMLZ", {1, 3}, {"20mg", "40mg"}},
    {"左氧氟沙星", "ZYFSX", {0, 1, 3}, {"0.1g", "0.2g", "0.5g"}},
    {"阿奇霉素", "AQMS", {0, 1, 2, 3}, {"0.25g", "0.1g", "0.5g"}},
    {"甲硝唑", "JXZ", {0, 3}, {"0.2g", "0.5g"}},
    {"氯雷他定", "LLTD", {0, 5}, {"10mg", "5mg"}},
    {"西替利嗪", "XTLQ", {0, 5}, {"10mg"}},
    {"葡萄糖", "PTT", {3}, {"250ml:12.5g", "500ml:25g", "100ml:5g"}},
    {"氯化钠", "LHN", {3}, {"250ml:2.25g", "500ml:4.5g", "10ml:0.09g"}},
    {"维生素C", "WSSC", {0, 3}, {"0.1g", "2ml:0.5g"}},
    {"氯吡格雷", "LBGL", {0}, {"75mg", "25mg"}},
    {"利巴韦林", "LBWL", {0, 2, 3}, {"0.1g", "0.15g", "1ml:0.1g"}},
    {"阿昔洛韦", "AXLW", {0, 7}, {"0.2g", "3%"}},
    {"奥司他韦", "ASTW", {1, 2}, {"75mg", "15mg"}},
    {"蒙脱石", "MTS", {2}, {"3g"}},
    {"多潘立酮", "DPLT", {0, 5}, {"10mg", "1mg/ml"}},
    {"甲钴胺", "JGA", {0, 3}, {"0.5mg", "1ml:0.5mg"}},
    {"碳酸钙", "TSG", {0, 2}, {"0.75g", "1.25g"}},
    {"法莫替丁", "FMTD", {0, 3}, {"20mg", "2ml:20mg"}},
    {"兰索拉唑", "LSLZ", {1}, {"15mg", "30mg"}},
    {"克拉霉素", "KLMS", {0, 1, 6}, {"0.25g", "0.125g"}},
    {"头孢曲松钠", "TBQSN", {3}, {"1.0g", "0.5g", "2.0g"}},
    {"依那普利", "YNPL", {0}, {"5mg", "10mg"}},
    {"缬沙坦", "XST", {1, 0}, {"80mg", "160mg"}},
    {"厄贝沙坦", "EBST", {0, 6}, {"75mg", "150mg"}},
    {"氢氯噻嗪", "QLSQ", {0}, {"25mg", "10mg"}},
    {"美托洛尔", "MTLE", {0, 4}, {"25mg", "47.5mg"}},
    {"格列齐特", "GLQT", {0, 4}, {"80mg", "30mg"}},
    {"地塞米松", "DSMS", {0, 3, 7}, {"0.75mg", "1ml:5mg"}},
    {"红霉素", "HMS", {0, 7}, {"0.125g", "1%"}},
    {"连花清瘟", "LHQW", {1, 2}, {"0.35g", "6g"}},
    {"板蓝根", "BLG", {2}, {"10g", "5g"}},
    {"复方甘草", "FFGC", {0, 5}, {"0.3g", "100ml"}},
};

const std::vector<Word> kTradeHeads = {
    {"安", "A"}, {"康", "K"}, {"舒", "S"}, {"维", "W"}, {"力", "L"}, {"宁", "N"},
    {"欣", "X"}, {"泰", "T"}, {"乐", "L"}, {"达", "D"}, {"立", "L"}, {"优", "Y"},
};
const std::vector<Word> kTradeTails = {
    {"必妥", "BT"}, {"可欣", "KX"}, {"瑞特", "RT"}, {"力平", "LP"}, {"奇", "Q"},
    {"克", "K"},    {"信", "X"},    {"诺", "N"},    {"喜", "X"},    {"通", "T"},
};
const std::vector<const char*> kLevels = {"原研药", "GMP", "优质优价", "一致性评价", "单独定价"};

// Decoction pieces: the "02" product kind, whose windows show the origin in TRADE_NAME.
const std::vector<Word> kHerbs = {
    {"当归", "DG"}, {"黄芪", "HQ"}, {"党参", "DS"}, {"枸杞子", "GQZ"}, {"金银花", "JYH"},
    {"白术", "BZ"}, {"茯苓", "FL"}, {"甘草", "GC"}, {"川芎", "CX"},    {"丹参", "DS"},
};
const std::vector<const char*> kOrigins = {"甘肃", "宁夏", "山西", "河南", "四川", "云南"};

} // namespace

// Creates the medicines from kGenerics and then the decoction pieces, all through one lambda,
// which owns the serial. The type "1" organisations must exist, since the maker is chosen modulo
// their number and an empty list would divide by zero.
void seedDemoProducts(DemoWorld& world)
{
    RowInserter products(world.connection, "BAS_PRODUCT",
                         {"PRODUCT_ID",      "PRODUCT_SERIAL",  "PRODUCT_NAME",
                          "PRODUCT_NAME_PY", "PRODUCT_NAME_WB", "TRADE_NAME",
                          "TRADE_NAME_PY",   "TRADE_NAME_WB",   "SPEC",
                          "FULL_SPEC",       "DOSE_NAME",       "WRAP_NAME",
                          "UNIT_NAME",       "FACTORY_NAME",    "FACTORY_ABBR",
                          "FACTORY_NAME_PY", "PRODUCT_LEVEL",   "PRODUCT_CLASS",
                          "ENABLE_FLAG",     "LAST_USER",       "LAST_UPDATE",
                          "LAST_OPERATE"});
    SeedRandom& random = world.random;
    const auto& factories = world.orgsByType["1"];
    int serial = 0;
    auto add = [&](const std::string& name, const std::string& py, const std::string& trade,
                   const std::string& tradePy, const std::string& spec, const std::string& fullSpec,
                   const char* dose, const char* wrap, const char* unit, const char* productClass) {
        // The serial counts up before use, so the codes start at YP000001. It also picks the maker
        // and decides the disabled (7, 30, 53 and so on) and deleted (41, 138 and so on) products,
        // so the order of the calls shapes the data.
        ++serial;
        const DemoOrg& factory =
            factories[static_cast<std::size_t>(serial * 13) % factories.size()];
        bool enabled = serial % 23 != 7;
        bool deleted = serial % 97 == 41;
        std::string id = world.newId("BAS_PRODUCT");
        products.insert({id,
                         "YP" + number(serial, 6),
                         name,
                         py,
                         wubiOf(name),
                         trade,
                         tradePy,
                         wubiOf(trade),
                         spec,
                         fullSpec,
                         dose,
                         wrap,
                         unit,
                         factory.name,
                         factory.abbr,
                         factory.py,
                         random.pick(kLevels),
                         productClass,
                         enabled ? "1" : "0",
                         "系统管理员",
                         world.dateTime(300 - serial / 20, 40000),
                         deleted ? "D" : "1"});
        // Only products that aren't deleted are offered to later steps; disabled ones are among
        // them.
        if (!deleted)
            world.productIds.push_back(id);
    };
    static const int kCounts[] = {24, 20, 12, 10, 6};
    for (std::size_t g = 0; g < kGenerics.size(); ++g) {
        const Generic& generic = kGenerics[g];
        for (int doseIndex : generic.doses) {
            const Dose& dose = kDoses[static_cast<std::size_t>(doseIndex)];
            for (const char* spec : generic.specs) {
                // Several makers and trade names of the same product, as on a real platform.
                for (int variant = 0; variant < 14; ++variant) {
                    // The 14 variants of a product get 14 different trade names. There are 12
                    // heads, so variants 0 and 12 share one, but by then the tail has moved on by
                    // 36, which is 6 places modulo the 10 tails.
                    const Word& head = kTradeHeads[(g * 5 + variant) % kTradeHeads.size()];
                    const Word& tail =
                        kTradeTails[(g + variant * 3 + doseIndex) % kTradeTails.size()];
                    // snprintf cuts a text beyond 95 bytes, possibly inside a multi-byte
                    // character, so a much longer spec or format needs a larger buffer.
                    char fullSpec[96];
                    std::snprintf(fullSpec, sizeof fullSpec, dose.packFormat, spec,
                                  kCounts[(variant + g) % 5]);
                    add(std::string(generic.name) + dose.suffix,
                        std::string(generic.py) + dose.suffixPy, std::string(head.text) + tail.text,
                        std::string(head.py) + tail.py, spec, fullSpec, dose.doseName, dose.wrap,
                        dose.unit, g + 3 >= kGenerics.size() ? "03" : "01");
                }
            }
        }
    }
    // Each herb is combined with each origin. The origin goes in as the trade name, without pinyin
    // initials, and the pieces carry no separate spec, only the full one.
    for (const Word& herb : kHerbs) {
        for (const char* origin : kOrigins) {
            add(herb.text, herb.py, origin, "", "500g", "500g/袋", "饮片", "复合膜袋", "袋", "02");
        }
    }
}

namespace {

const std::vector<const char*> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄",
                                            "周", "吴", "徐", "孙", "胡", "朱", "高", "林",
                                            "何", "郭", "马", "罗", "梁", "宋", "郑", "谢"};
const std::vector<const char*> kGivenNames = {
    "伟",   "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",   "军",   "洋",
    "勇",   "艳",   "杰",   "娟",   "涛",   "明",   "超",   "秀英", "建华", "志强",
    "海燕", "晓东", "文博", "丽华", "国庆", "春梅", "振宇", "慧敏", "建国", "玉兰",
    "思远", "雪梅", "永刚", "红霞", "子轩", "佳怡", "宏伟", "桂芳", "立新", "雅琴"};
// The empty entries are repeated so that a good part of the users have no remark.
const std::vector<const char*> kRemarks = {"", "", "采购员", "药剂科", "财务", "信息科"};

// Turns an organisation code into the login stem, SC0001 into sc0001. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every user gets a name of their own: the drawn name, or the next free given name after it
// (no further draws, so the later steps see the same random sequence).
class UserNames {
public:
    std::string take(std::size_t surname, std::size_t given)
    {
        const std::size_t combinations = kSurnames.size() * kGivenNames.size();
        // Surname and given name form one number, so stepping on runs through the given names and
        // then into the next surname: with 40 given names, 李雅琴 is 1 * 40 + 39 = 79 and 80 is 张伟.
        // After the last combination it starts again at 0.
        std::size_t at = surname * kGivenNames.size() + given;
        for (std::size_t tried = 0; tried < combinations; ++tried, at = (at + 1) % combinations) {
            std::string name = std::string(kSurnames[at / kGivenNames.size()])
                               + kGivenNames[at % kGivenNames.size()];
            if (taken_.insert(name).second)
                return name;
        }
        // There are 24 * 40 = 960 names. The 292 live organisations need at most 876 (three users
        // each) and the 11 deleted ones 11 more; larger organisation counts could exhaust them.
        throw std::runtime_error("demo seed: more users than names");
    }

private:
    std::set<std::string> taken_;
};

// Finds the position from the element's address, not its text, so item must refer to an element
// inside items; a copy of the pointer would give a meaningless result.
std::size_t indexIn(const std::vector<const char*>& items, const char* const& item)
{
    return static_cast<std::size_t>(&item - items.data());
}

} // namespace

// Creates the administrator, then the users of the live organisations, then the operator grants,
// and last the accounts of deleted organisations. It needs seedDemoOrganisations to have run,
// because it takes the first type "6" organisation as the platform without checking that there is
// one.
void seedDemoUsers(DemoWorld& world)
{
    RowInserter users(world.connection, "USR_USER",
                      {"USER_ID", "USER_CODE", "USER_NAME", "ORG_ID", "ENABLE_FLAG", "REMARK",
                       "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    SeedRandom& random = world.random;
    UserNames names;
    // The operators' administrator comes first: id 1000, login "admin".
    const DemoOrg& platform = world.orgsByType["6"].front();
    std::string adminId = world.newId("USR_USER");
    users.insert({adminId, "admin", "系统管理员", platform.id, "1", "平台管理员", "系统管理员",
                  world.dateTime(365, 30000), "1"});
    world.users.push_back({adminId, platform.id, "系统管理员", true});
    // DemoOrg doesn't carry the code, so it is read back from the table. One prepared statement
    // serves the whole loop, and the text is taken before the reset that readies it for the next
    // organisation.
    Statement codeOf(world.connection, "SELECT ORG_CODE FROM BAS_ORG WHERE ORG_ID = ?");
    for (const DemoOrg& org : world.orgs) {
        codeOf.bind(1, org.id);
        codeOf.step();
        std::string login = lowerCase(codeOf.text(0));
        codeOf.reset();
        // Service centres have a fixed three users and use no draw for the count.
        int count = org.type == "6" ? 3 : random.between(1, 3);
        for (int n = 1; n <= count; ++n) {
            // The surname is drawn in a statement of its own, because C++ leaves the order of
            // evaluating function arguments open; with both draws in one call, the names could
            // differ between compilers.
            const std::size_t surname = indexIn(kSurnames, random.pick(kSurnames));
            std::string name = names.take(surname, indexIn(kGivenNames, random.pick(kGivenNames)));
            bool enabled = random.chance(90);
            std::string id = world.newId("USR_USER");
            users.insert({id, login + "_" + std::to_string(n), name, org.id, enabled ? "1" : "0",
                          random.pick(kRemarks), "系统管理员",
                          world.dateTime(random.between(30, 300), 36000), "1"});
            world.users.push_back({id, org.id, name, enabled});
        }
    }

    // The platform's own organisation's users are its operators, the only ones who may use the
    // workbench; no member organisation's user may.
    Statement grant(world.connection,
                    "INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID, GRANTED_DATE)"
                    " SELECT USER_ID, LAST_UPDATE FROM USR_USER WHERE ORG_ID = ?1");
    // Has to follow the loop above, as it grants only to users already stored: the administrator
    // and the three users of this one organisation, whether enabled or not. Users of the other
    // service centres get no grant.
    grant.bind(1, platform.id);
    grant.run();

    // The deleted organisations kept their users' accounts; no window may offer them. They
    // stay out of world.users, so no later step draws for them.
    Statement deleted(world.connection, "SELECT ORG_ID, ORG_CODE FROM BAS_ORG"
                                        " WHERE LAST_OPERATE = 'D' ORDER BY ORG_ID");
    // The names come from the row number instead of random draws, and the ORDER BY keeps that
    // numbering stable between runs. If a name is already in use, take moves on to the next free
    // one.
    for (std::size_t n = 0; deleted.step(); ++n) {
        std::string name = names.take(n % kSurnames.size(), (n * 7) % kGivenNames.size());
        users.insert({world.newId("USR_USER"), lowerCase(deleted.text(1)) + "_1", name,
                      deleted.text(0), "1", "", "系统管理员", world.dateTime(400, 36000), "1"});
    }
}

} // namespace travo::db
