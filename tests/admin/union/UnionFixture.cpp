/*
 * Supplies the database content for the group window's tests as one SQL script, which the
 * constructor hands to WindowFixture. The rows are tied together by their IDs: region and
 * organisations first, then groups, member types and members. Tests rely on the exact content,
 * such as six groups, two members of U2 and an organisation O3 that belongs to no group. A row
 * added here can therefore change counts, search hits and proposed codes in tests that do not
 * mention it.
 */
#include "UnionFixture.h"

namespace {

// Leaf 000101 has the members; 0001 and 0002 have children; 000300000001 is at the deepest
// level and its parent is not among the groups (an orphan); 0002 has a stored review rule.
const char* const kFixture = R"SQL(
INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, PARENT_ID, REGION_NAME, FULL_NAME, CHINA_FLAG,
                        LAST_OPERATE) VALUES ('R1', '31', '-1', '上海', '上海市', '1', '1');
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, REGION_ID, ENABLE_FLAG,
                     LAST_OPERATE) VALUES
  ('O1', 'H001', '华山医院', '华山', '4', 'R1', '1', '1'),
  ('O2', 'C001', '国药控股', '国药', '2', 'R1', '1', '1'),
  ('O3', 'H002', '仁济医院', '仁济', '4', 'R1', '1', '1');
INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, UNION_TYPE, REGION_ID,
                       MASTER_ORGID, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('U1', NULL, '0001', '华东集团', '1', 'R1', 'O2', '1', '1'),
  ('U2', 'U1', '000101', '华东一组', '2', 'R1', 'O2', '1', '1'),
  ('U3', 'U1', '000102', '浦东组', '2', 'R1', 'O2', '1', '1'),
  ('U4', NULL, '0002', '华北集团', '1', 'R1', 'O2', '1', '1'),
  ('U5', 'U4', '000201', '华东合作组', '3', 'R1', 'O2', '1', '1'),
  ('U6', 'U99', '000300000001', '深层组', '3', 'R1', 'O2', '1', '1');
INSERT INTO UNI_ORG_TYPE (ORG_TYPE_ID, UNION_ID, ORG_TYPE_NAME, BUYER_FLAG, SALER_FLAG,
                          SENDER_FLAG, ADMIN_FLAG, REMARK, LAST_OPERATE) VALUES
  ('T1', 'U2', '采购方', '1', '0', '0', '0', '买药', '1'),
  ('T2', 'U2', '供应方', '0', '1', '1', '0', '卖药', '1');
INSERT INTO UNI_ORG (UNION_ID, ORG_ID, ORG_TYPE_ID, LAST_OPERATE) VALUES
  ('U2', 'O1', 'T1', '1'), ('U2', 'O2', 'T2', '1');
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_SERIAL, PRODUCT_NAME, TRADE_NAME, FULL_SPEC,
                         DOSE_NAME, FACTORY_NAME, FACTORY_ABBR, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('P1', 'S01', '阿莫西林', '阿莫仙', '0.25g*24', '胶囊', '联邦制药', '联邦', '1', '1'),
  ('P2', 'S02', '布洛芬', '芬必得', '0.3g*20', '胶囊', '中美史克', '史克', '1', '1'),
  ('P3', 'S03', '头孢克洛', '希刻劳', '0.25g*6', '胶囊', '礼来', '礼来', '1', '1'),
  ('P4', 'S04', '甲硝唑', '灭滴灵', '0.2g*21', '片剂', '信谊', '信谊', '1', '1'),
  ('P5', 'S05', '停用药', '停用', '1g', '片剂', '信谊', '信谊', '0', '1');
INSERT INTO UNI_UNION_RULE (UNION_ID, RULE_CODE, RULE_NAME, RULE_VALUE, VALUE_TYPE, ENABLE_FLAG,
                            LAST_OPERATE) VALUES
  ('U4', 'UNI_JTCGDSH', '集团审核启用标志', '1', 'B', '1', '1'),
  ('U4', 'UNI_JTCGDSH_ORGID', '集团审核机构ID', 'O1', 'S', '1', '1');
)SQL";

} // namespace

// Passes on a pointer to a string literal, which lives as long as the program, so it stays valid
// however long the base keeps it. googletest constructs the fixture anew for each test, before
// SetUp runs.
UnionFixture::UnionFixture() : WindowFixture(kFixture) { }
