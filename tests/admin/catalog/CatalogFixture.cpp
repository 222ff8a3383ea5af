#include "CatalogFixture.h"

namespace {

// O1 has stores C1 (users U1 with the association, U2 without) and C2 (none); O2 has none;
// O'3 (a pharmacy) has store C'3 with user U5; O4 is a trader and never listed. U3 is
// disabled, U4 belongs to O2, U6 is deleted. C9 of O1 is deleted. U7's stored flag is "X".
const char* const kFixture = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ORG_KIND, ORG_ADDRESS,
                     ORG_NAME_PY, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('O1', 'H001', '华山医院', '华山', '4', '公立', '上海市乌鲁木齐中路12号', 'HSYY', '1', '1'),
  ('O2', 'H002', '仁济医院', '仁济', '4', '公立', '上海市东方路1630号', 'RJYY', '1', '1'),
  ('O''3', 'P001', '雷允上大药房', '雷允上', '5', '民营', '上海市西藏中路1号', 'LYSDYF',
   '1', '1'),
  ('O4', 'C001', '国药控股', '国药', '2', '国有', '上海市龙潭路1号', 'GYKG', '1', '1'),
  ('O5', 'H003', '停办医院', '停办', '4', '公立', '上海市', 'TBYY', '1', 'D');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('U1', 'hs01', '王药师', 'O1', '1', '1'),
  ('U2', 'hs02', '李药师', 'O1', '1', '1'),
  ('U3', 'hs03', '赵停用', 'O1', '0', '1'),
  ('U4', 'rj01', '钱仁济', 'O2', '1', '1'),
  ('U5', 'ly01', '孙店长', 'O''3', '1', '1'),
  ('U7', 'hs04', '周药师', 'O1', '1', '1');
INSERT INTO TRA_BUY_CATALOG (CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_USER, LAST_USER_ID,
                             LAST_UPDATE, LAST_OPERATE) VALUES
  ('C1', '门诊药房', 'O1', '张三', 'U001', '2026-11-02 09:30:00', '1'),
  ('C2', '住院药房', 'O1', '张三', 'U001', '2026-11-03 10:00:00', '1'),
  ('C9', '旧药库', 'O1', '张三', 'U001', '2026-10-01 08:00:00', 'D'),
  ('C''3', '中药房', 'O''3', '张三', 'U001', '2026-11-04 11:00:00', '1');
INSERT INTO TRA_USER_BUY_CATALOG (CATALOG_ID, USER_ID, BUY_ORGID, RELATION_FLAG,
                                  LAST_OPERATE) VALUES
  ('C1', 'U1', 'O1', '1', '1'),
  ('C1', 'U2', 'O1', NULL, '1'),
  ('C1', 'U3', 'O1', '1', 'D'),
  ('C''3', 'U5', 'O''3', '0', '1'),
  ('C2', 'U7', 'O1', 'X', '1');
)SQL";

} // namespace

CatalogFixture::CatalogFixture() : WindowFixture(kFixture) { }
