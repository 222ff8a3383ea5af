/*
 * Supplies the rows for the group dialogs as one SQL text. The DialogFixture constructor hands it
 * to its base class and the picture program runs it on its own server, so a changed row affects
 * both the tests and the pictures. The inserts go from regions to organisations, groups, member
 * types and members, so that each row comes after those it refers to.
 */
#include "tests/admin/union/DialogFixture.h"

const char* DialogFixtureSql()
{
    // A LAST_OPERATE of D marks a deleted row: type T3 in U1, and the membership of O3 in U1,
    // although O3 is still the master of U2. Disabled is a separate flag, as on O6.
    return R"SQL(
INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, PARENT_ID, REGION_NAME, FULL_NAME, REGION_LEVEL,
                        CHINA_FLAG, LAST_OPERATE) VALUES
 ('R11', '11', '-1', '北京市', '北京市', 1, '1', '1'),
 ('R1101', '1101', 'R11', '东城区', '北京市东城区', 2, '1', '1'),
 ('R1102', '1102', 'R11', '西城区', '北京市西城区', 2, '1', '1'),
 ('R31', '31', '-1', '上海市', '上海市', 1, '1', '1'),
 ('R3101', '3101', 'R31', '黄浦区', '上海市黄浦区', 2, '1', '1'),
 ('R44', '44', '-1', '广东省', '广东省', 1, '1', '1');
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_NAME_PY, ORG_NAME_WB, ORG_TYPE,
                     REGION_ID, ENABLE_FLAG, LAST_OPERATE) VALUES
 ('O1', 'A001', '北京协和医院', '协和', 'BJXHYY', 'UXTB', '4', 'R1101', '1', '1'),
 ('O2', 'A002', '北京同仁堂药房', '同仁堂', 'BJTRTYF', 'UWTA', '5', 'R1102', '1', '1'),
 ('O3', 'B001', '上海医药公司', '上药', 'SHYYGS', 'HIAW', '2', 'R3101', '1', '1'),
 ('O4', 'B002', '华东物流', '华东', 'HDWL', 'WAAI', '3', 'R3101', '1', '1'),
 ('O5', 'C001', '广州白云制药厂', '白云', 'GZBYZYC', 'YYRA', '1', 'R44', '1', '1'),
 ('O6', 'C002', '停用药厂', '停用', 'TYYC', 'WEAD', '1', 'R44', '0', '1'),
 ('O7', 'D001', 'O''Brien营运中心', '营运', 'OBRIENYYZX', 'OBYY', '6', 'R11', '1', '1');
INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, UNION_TYPE, REGION_ID,
                       MASTER_ORGID, REMARK, ENABLE_FLAG, LAST_OPERATE) VALUES
 ('U1', NULL, '0012', '华北采购联盟', '2', 'R11', 'O7', NULL, '1', '1'),
 ('U2', NULL, '0003', '华东联合体', '3', 'R31', 'O3', NULL, '1', '1');
INSERT INTO UNI_ORG_TYPE (ORG_TYPE_ID, UNION_ID, ORG_TYPE_NAME, BUYER_FLAG, SALER_FLAG,
                          SENDER_FLAG, ADMIN_FLAG, REMARK, LAST_OPERATE) VALUES
 ('T1', 'U1', '采购方', '1', '0', '0', '0', '医院和药房', '1'),
 ('T2', 'U1', '供货方', '0', '1', '1', '0', '生产和商业企业', '1'),
 ('T3', 'U1', '旧类型', '0', '0', '0', '1', NULL, 'D'),
 ('T4', 'U2', '管理方', '0', '0', '0', '1', NULL, '1');
INSERT INTO UNI_ORG (UNION_ID, ORG_ID, ORG_TYPE_ID, LAST_OPERATE) VALUES
 ('U1', 'O1', 'T1', '1'),
 ('U1', 'O3', 'T2', 'D'),
 ('U2', 'O2', 'T4', '1');
)SQL";
}
