#include "AfficheFixture.h"

#include "admin/common/data/ClientDataSet.h"

namespace {

// U001 belongs to 华东医药集团 (G1) and 华北医药集团 (G2), and once belonged to G4; U002 to
// 西北医药集团 (G3). A1 is new and public, A2 published for buyers, A3 for sellers but
// created 40 days ago, A4 in the other user's group, A5 in the group U001 left.
const char* const kFixture = R"SQL(
INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('G1', '0101', '华东医药集团', '1', '1'),
  ('G2', '0102', '华北医药集团', '1', '1'),
  ('G3', '0103', '西北医药集团', '1', '1'),
  ('G4', '0104', '东北医药集团', '1', '1');
INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) VALUES
  ('U001', 'G1', '1'), ('U001', 'G2', '1'), ('U002', 'G3', '1'), ('U001', 'G4', 'D');
INSERT INTO SYS_AFFICHE (ID, AFFICHE_TYPE, AFFICHE_TITLE, AFFICHE_CONTENT, UNION_ID, START_DATE,
                         END_DATE, PUBLIC_FLAG, SALER_FLAG, BUYER_FLAG, ENABLE_FLAG, CREATE_USER,
                         CREATE_DATE, CHECK_USER, CHECK_DATE, LAST_OPERATE) VALUES
  ('A1', '1', '春节期间配送安排', '春节期间配送照常。', 'G1', date('now', 'localtime', '-2 days'),
   date('now', 'localtime', '+20 days'), '1', '0', '0', '0', '张三',
   datetime('now', 'localtime', '-2 days'), NULL, NULL, '1'),
  ('A2', '1', '关于调整挂网价格的公告', '价格自下月起调整。', 'G1',
   date('now', 'localtime', '-5 days'), NULL, '0', '0', '1', '1', '张三',
   datetime('now', 'localtime', '-5 days'), '张三', date('now', 'localtime', '-4 days'), '1'),
  ('A3', '1', '系统升级维护通知', '周六晚系统维护。', 'G2', date('now', 'localtime', '-40 days'),
   NULL, '0', '1', '0', '0', '李四', datetime('now', 'localtime', '-40 days'), NULL, NULL, '1'),
  ('A4', '1', '西北集团内部通知', '仅限西北集团。', 'G3', date('now', 'localtime', '-1 days'),
   NULL, '1', '1', '1', '0', '王五', datetime('now', 'localtime', '-1 days'), NULL, NULL, '1'),
  ('A5', '1', '东北集团旧通知', '已退出的集团。', 'G4', date('now', 'localtime', '-1 days'),
   NULL, '1', '1', '1', '0', '张三', datetime('now', 'localtime', '-1 days'), NULL, NULL, '1');
)SQL";

} // namespace

AfficheFixture::AfficheFixture() : WindowFixture(kFixture) { }

QStringList AfficheFixture::column(const ClientDataSet* dataSet, const QString& field)
{
    QStringList texts;
    if (!dataSet->active())
        return texts;
    const int index = dataSet->fieldIndex(field);
    for (int row = 0; row < dataSet->recordCount(); ++row)
        texts << dataSet->valueAt(row, index).toString();
    return texts;
}
