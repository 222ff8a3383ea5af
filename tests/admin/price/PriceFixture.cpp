#include "PriceFixture.h"

namespace {

// U001 works in 华南医药集团 (G1) and 西南医药集团 (G2, no sellers); G3 is another user's.
// In G1 seller S1 has types in slots 01 (enabled), 02 (disabled), 03 (enabled) and a deleted
// one in 04; S2 has none; B1 only buys. S1 has a live price for P1, a deleted one for P2;
// S2's price for P3 is not S1's. P5 left the group. Buyer B1 pays S1's 批发价, B2 nothing.
const char* const kFixture = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ENABLE_FLAG, LAST_OPERATE)
VALUES
  ('S1', 'C101', '广州医药有限公司', '广药', '2', '1', '1'),
  ('S2', 'C102', '深圳一致药业', '一致', '2', '1', '1'),
  ('B1', 'H101', '中山大学附属第一医院', '中山一院', '4', '1', '1'),
  ('B2', 'H102', '广州市第一人民医院', '广州一院', '4', '1', '1'),
  ('S9', 'C109', '昆明医药公司', '昆药', '2', '1', '1');
INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, UNION_TYPE, ENABLE_FLAG,
                       LAST_OPERATE) VALUES
  ('G1', NULL, '0101', '华南医药集团', '1', '1', '1'),
  ('G2', NULL, '0102', '西南医药集团', '1', '1', '1'),
  ('G3', NULL, '0103', '华中医药集团', '1', '1', '1'),
  ('G4', NULL, '0104', '已撤销集团', '1', '1', 'D');
INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) VALUES
  ('U001', 'G1', '1'), ('U001', 'G2', '1'), ('U002', 'G3', '1'), ('U001', 'G4', '1');
INSERT INTO UNI_ORG_TYPE (ORG_TYPE_ID, UNION_ID, ORG_TYPE_NAME, BUYER_FLAG, SALER_FLAG,
                          SENDER_FLAG, ADMIN_FLAG, LAST_OPERATE) VALUES
  ('T1', 'G1', '医院', '1', '0', '0', '0', '1'),
  ('T2', 'G1', '供应商', '0', '1', '1', '0', '1'),
  ('T3', 'G2', '医院', '1', '0', '0', '0', '1'),
  ('T4', 'G3', '供应商', '0', '1', '1', '0', '1');
INSERT INTO UNI_ORG (UNION_ID, ORG_ID, ORG_TYPE_ID, LAST_OPERATE) VALUES
  ('G1', 'S1', 'T2', '1'), ('G1', 'S2', 'T2', '1'), ('G1', 'B1', 'T1', '1'), ('G1', 'B2', 'T1', '1'),
  ('G2', 'B1', 'T3', '1'), ('G3', 'S9', 'T4', '1');
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_SERIAL, PRODUCT_NAME, TRADE_NAME, FULL_SPEC,
                         DOSE_NAME, WRAP_NAME, FACTORY_NAME, FACTORY_ABBR, PRODUCT_LEVEL,
                         ENABLE_FLAG, LAST_OPERATE) VALUES
  ('P1', 'S01', '阿莫西林胶囊', '阿莫仙', '0.25g*24', '胶囊', '铝塑', '联邦制药', '联邦', 'A', '1', '1'),
  ('P2', 'S02', '布洛芬缓释胶囊', '芬必得', '0.3g*20', '胶囊', '铝塑', '中美史克', '史克', 'A', '1', '1'),
  ('P3', 'S03', '头孢克洛胶囊', '希刻劳', '0.25g*6', '胶囊', '铝塑', '礼来', '礼来', 'B', '1', '1'),
  ('P4', 'S04', '甲硝唑片', '灭滴灵', '0.2g*21', '片剂', '瓶装', '信谊药厂', '信谊', 'B', '1', '1'),
  ('P5', 'S05', '维生素C片', '维C', '0.1g*100', '片剂', '瓶装', '信谊药厂', '信谊', 'B', '1', '1');
INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) VALUES
  ('G1', 'P1', '1'), ('G1', 'P2', '1'), ('G1', 'P3', '1'), ('G1', 'P4', '1'), ('G1', 'P5', 'D');
INSERT INTO PRC_UNI_PRICE_TYPE (PRICE_TYPE_ID, UNION_ID, SALE_ORGID, PRICE_NAME, PRICE_FIELD,
                                ENABLE_FLAG, LAST_OPERATE) VALUES
  ('PT1', 'G1', 'S1', '批发价', '01', '1', '1'),
  ('PT2', 'G1', 'S1', '零售价', '02', '0', '1'),
  ('PT3', 'G1', 'S1', '会员价', '03', '1', '1'),
  ('PT4', 'G1', 'S1', '旧价格', '04', '1', 'D');
INSERT INTO PRC_UNI_PRICE_PRODUCT (PRICE_ID, UNION_ID, SALE_ORGID, SEND_ORGID, PRODUCT_ID,
                                   COST_PRICE, PRICE_01, PRICE_02, PRICE_03, LAST_OPERATE) VALUES
  ('PP1', 'G1', 'S1', 'S1', 'P1', 10, 11, 12, 13, '1'),
  ('PP2', 'G1', 'S1', 'S1', 'P2', 20, 21, 22, 23, 'D'),
  ('PP3', 'G1', 'S2', 'S2', 'P3', 30, 31, 32, 33, '1');
INSERT INTO PRC_UNI_PRICE_ORG (UNION_ID, SALE_ORGID, BUY_ORGID, PRICE_TYPE_ID, LAST_OPERATE)
VALUES ('G1', 'S1', 'B1', 'PT1', '1');
)SQL";

} // namespace

PriceFixture::PriceFixture() : WindowFixture(kFixture) { }
