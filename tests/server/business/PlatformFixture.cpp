/*
 * Fills a database with the rows that the business tests take as their starting point. It holds
 * one SQL script and a function that runs it on the connection it is given. The script consists of
 * inserts alone, so the tables must exist before it is run. Tests refer to its ids, names and row
 * counts literally, for instance by expecting two announcements or a tree of O1 and O2, so a
 * changed or added row can break expectations in tests that never mention it.
 */
#include "PlatformFixture.h"

#include "server/db/Connection.h"

namespace travo::test {

namespace {

// Two markers must not be mixed up: ENABLE_FLAG '0' is a disabled row, while LAST_OPERATE 'D' is a
// deleted one that is still stored. Affiliation nodes carry their deletion in ENABLE_FLAG instead.
// Order totals agree with their items: ORD1 has 3 x 10.5 = 31.5 and 3 x 33 = 99, together 130.5.
// What is left out matters as well: O3 has no affiliation node, the rule tables get no rows, and
// the announcements are inserted without an end date or checking user, which tests print as '-'.
const char* const kFixture = R"SQL(
INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, REGION_NAME, FULL_NAME, LAST_OPERATE)
VALUES ('R1', '110000', '北京', '北京市', '1');

INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_TYPE, ENABLE_FLAG, LAST_OPERATE) VALUES
('O1', 'H001', '第一医院', '4', '1', '1'),
('O2', 'S001', '华北医药', '2', '1', '1'),
('O3', 'S002', '东方药业', '2', '1', '1'),
('O4', 'S003', '停用药业', '2', '0', '1'),
('O5', 'S004', '注销药业', '2', '1', 'D');

INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE) VALUES
('U1', 'u1', '张三', 'O1', '1', '1'),
('U2', 'u2', '李四', 'O1', '1', '1'),
('U3', 'u3', '王五', 'O1', '0', '1'),
('U4', 'u4', '赵六', 'O4', '1', '1'),
('U5', 'u5', '钱七', 'O5', '1', '1'),
('U6', 'u6', '孙八', 'O2', '1', '1');

INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, MASTER_ORGID, ENABLE_FLAG,
                       LAST_OPERATE) VALUES
('G1', NULL, '0001', '北京采购联盟', 'O1', '1', '1'),
('G2', 'G1', '000101', '朝阳小组', 'O1', '1', '1'),
('G3', NULL, '0002', '上海采购联盟', 'O1', '1', '1');

INSERT INTO UNI_ORG_TYPE (ORG_TYPE_ID, UNION_ID, ORG_TYPE_NAME, BUYER_FLAG, SALER_FLAG,
                          SENDER_FLAG, ADMIN_FLAG, LAST_OPERATE) VALUES
('T1', 'G1', '买方', '1', '0', '0', '0', '1'),
('T2', 'G1', '卖方', '0', '1', '1', '0', '1'),
('T3', 'G3', '买方', '1', '0', '0', '0', '1');

INSERT INTO UNI_ORG (UNION_ID, ORG_ID, ORG_TYPE_ID, LAST_OPERATE) VALUES
('G1', 'O1', 'T1', '1'), ('G1', 'O2', 'T2', '1'), ('G1', 'O3', 'T2', 'D');

INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_SERIAL, PRODUCT_NAME, ENABLE_FLAG, LAST_OPERATE)
VALUES ('P1', 'X001', '阿莫西林胶囊', '1', '1'), ('P2', 'X002', '头孢克肟片', '1', '1'),
       ('P3', 'X003', '停产片', '0', '1');

INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) VALUES
('G1', 'P1', '1'), ('G1', 'P2', 'D');

INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) VALUES
('U1', 'G1', '1'), ('U2', 'G1', 'D');

INSERT INTO TRA_ORDER (ORD_ID, ORD_CODE, ORD_STATE, BUY_ORGID, SALE_ORGID, SEND_ORGID,
                       ITEM_COUNT, ITEM_MONEY, LAST_OPERATE) VALUES
('ORD1', 'DD001', '0', 'O1', 'O2', 'O2', 2, 130.5, '1'),
('ORD2', 'DD002', '1', 'O1', 'O2', 'O2', 1, 20, '1'),
('ORD3', 'DD003', '0', 'O1', 'O2', 'O2', 2, 50, '1');

INSERT INTO TRA_ORDER_ITEM (ORD_ITEM_ID, ORD_ID, PRODUCT_ID, HIT_PRICE, ORD_QTY, ITEM_MONEY,
                            SEND_QTY, ITEM_STATE, LAST_OPERATE) VALUES
('I1', 'ORD1', 'P1', 10.5, 3, 31.5, 0, '0', '1'),
('I2', 'ORD1', 'P2', 33, 3, 99, 0, '0', '1'),
('I3', 'ORD2', 'P1', 10, 2, 20, 1, '1', '1'),
('I4', 'ORD3', 'P1', 10, 2, 20, 0, '0', '1'),
('I5', 'ORD3', 'P2', 15, 2, 30, 0, '0', '1');

INSERT INTO TRA_SEND (SEND_ID, ORD_ID, ORD_ITEM_ID, ORD_CODE, BUY_ORGID, SALE_ORGID, PRODUCT_ID,
                      SEND_QTY, RECEIVE_QTY, SEND_FLAG, RECEIVE_FLAG, INVOICE_RECEIVE_FLAG,
                      RECEIVE_DATE, CREATE_DATE, LAST_OPERATE) VALUES
('S1', 'ORD3', 'I5', 'DD003', 'O1', 'O2', 'P2', 2, 2, '1', '1', '0',
 '2026-12-01 10:00:00', '2026-12-01 10:00:00', '1'),
('S2', 'ORD2', 'I3', 'DD002', 'O1', 'O2', 'P1', 1, 1, '1', '1', '1',
 '2026-12-01 10:00:00', '2026-12-01 10:00:00', '1'),
('S3', 'ORD2', 'I3', 'DD002', 'O1', 'O2', 'P1', 1, 1, '1', '1', '0',
 '2026-12-01 10:00:00', '2026-12-01 10:00:00', '1'),
('S4', 'ORD2', 'I3', 'DD002', 'O1', 'O2', 'P1', 1, NULL, '1', '0', '0',
 NULL, NULL, '1');

INSERT INTO TRA_RETURN (RETURN_ID, SEND_ID, PRODUCT_ID, BUY_ORGID, SALE_ORGID, RETURN_QTY,
                        CONFIRM_FLAG, INVOICE_FLAG, LAST_OPERATE) VALUES
('RT1', 'S1', 'P2', 'O1', 'O2', 1, '0', '0', '1'),
('RT2', 'S1', 'P2', 'O1', 'O2', 1, '1', '0', '1'),
('RT3', 'S1', 'P2', 'O1', 'O2', 1, '0', '1', '1'),
('RT4', 'S1', 'P2', 'O1', 'O2', 1, '2', '0', '1'),
('RT5', 'S3', 'P1', 'O1', 'O2', 1, '0', '0', '1');

INSERT INTO BAS_ORG_AFFILIATION (AFFILIATION_ID, ORG_ID, PARENT_ORGID, TREE_CODE, TREE_LEVEL,
                                 ENABLE_FLAG) VALUES
('A1', 'O1', NULL, '0001', '1', '1'),
('A2', 'O2', 'O1', '000101', '2', '1');

INSERT INTO TRA_BUY_CATALOG (CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_OPERATE) VALUES
('C1', '西药库', 'O1', '1');
INSERT INTO TRA_USER_BUY_CATALOG (CATALOG_ID, USER_ID, BUY_ORGID, RELATION_FLAG, LAST_OPERATE)
VALUES ('C1', 'U1', 'O1', '1', '1');

INSERT INTO SYS_AFFICHE (ID, AFFICHE_TYPE, AFFICHE_TITLE, UNION_ID, START_DATE, ENABLE_FLAG,
                         CREATE_USER, CREATE_DATE, LAST_OPERATE) VALUES
('N1', '1', '春节放假通知', 'G1', '2026-12-01 00:00:00', '0', '张三', '2026-12-01 08:00:00', '1'),
('N2', '1', '上海通知', 'G3', '2026-12-01 00:00:00', '0', '张三', '2026-12-01 08:00:00', '1');
)SQL";

} // namespace

// Hands the whole script over in one call, so exec has to cope with several statements in one
// text. The function neither creates tables nor clears old rows, so it belongs on a new database,
// once, before a test adds its own setup.
void loadPlatformFixture(db::Connection& connection) { connection.exec(kFixture); }

} // namespace travo::test
