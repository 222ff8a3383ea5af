#include "tests/admin/stock/StockFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/ButtonEdit.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/stock/FrmStockOrgSetAdd.h"

namespace {

// Groups: G1 华东医药 O1 with the hospitals O2, O3, O4 (O7's membership was deleted); G2 O1
// with O5 and the 22 pharmacies P01..P22; G3 O6 with O2 only, so O6 shares no group with
// O1; G4 holds O8 and O1's deleted membership. O1 opens its stock to O3 and O7 (O4's
// setting was deleted); O2 to O1 and O3; O5 to O2; O6's setting for O2 was deleted.
const char* const kFixture = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_NAME_PY, ORG_TYPE, ENABLE_FLAG,
                     LAST_OPERATE) VALUES
  ('O1', 'C001', '华东医药股份有限公司', 'HDYYGFYXGS', '2', '1', '1'),
  ('O2', 'H001', '浙江省人民医院', 'ZJSRMYY', '4', '1', '1'),
  ('O3', 'H002', '杭州市第一人民医院', 'HZSDYRMYY', '4', '1', '1'),
  ('O4', 'H003', '宁波市中医院', 'NBSZYY', '4', '1', '1'),
  ('O5', 'H004', '温州医科大学附属医院', 'WZYKDXFSYY', '4', '1', '1'),
  ('O6', 'H005', '上海华山医院', 'SHHSYY', '4', '1', '1'),
  ('O7', 'H006', '绍兴市人民医院', 'SXSRMYY', '4', '1', '1'),
  ('O8', 'C002', '九州通医药集团', 'JZTYYJT', '2', '1', '1');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 22)
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_NAME_PY, ORG_TYPE, ENABLE_FLAG,
                     LAST_OPERATE)
SELECT printf('P%02d', i), printf('Y%03d', i), printf('康民大药房第%02d店', i),
       printf('KMDYF%02d', i), '5', '1', '1' FROM n;
INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, UNION_TYPE, ENABLE_FLAG, LAST_OPERATE)
VALUES ('G1', '0101', '浙江医院集团', '1', '1', '1'), ('G2', '0102', '浙南药房集团', '1', '1', '1'),
       ('G3', '0103', '沪浙联合集团', '1', '1', '1'), ('G4', '0104', '华中医药集团', '1', '1', '1');
INSERT INTO UNI_ORG (UNION_ID, ORG_ID, LAST_OPERATE) VALUES
  ('G1', 'O1', '1'), ('G1', 'O2', '1'), ('G1', 'O3', '1'), ('G1', 'O4', '1'), ('G1', 'O7', 'D'),
  ('G2', 'O1', '1'), ('G2', 'O5', '1'), ('G3', 'O6', '1'), ('G3', 'O2', '1'),
  ('G4', 'O1', 'D'), ('G4', 'O8', '1');
INSERT INTO UNI_ORG (UNION_ID, ORG_ID, LAST_OPERATE) SELECT 'G2', ORG_ID, '1' FROM BAS_ORG
WHERE ORG_ID LIKE 'P%';
INSERT INTO STK_ORG_SET (OWNER_ORGID, ORG_ID, SHOW_QTY, LAST_USER, LAST_OPERATE) VALUES
  ('O1', 'O3', '1', '营运管理中心', '1'), ('O1', 'O7', '0', '营运管理中心', '1'),
  ('O1', 'O4', '0', '营运管理中心', 'D'), ('O2', 'O1', '1', '营运管理中心', '1'),
  ('O2', 'O3', '0', '营运管理中心', '1'), ('O5', 'O2', '1', '营运管理中心', '1'),
  ('O6', 'O2', '1', '营运管理中心', 'D');
)SQL";

} // namespace

StockFixture::StockFixture() : WindowFixture(kFixture) { }

void StockFixture::SetUp()
{
    WindowFixture::SetUp();
    RunParam.OrgName = QStringLiteral("营运管理中心");
    signInAsRunParam(); // deletions name the organisation as LAST_USER
}

QStringList StockFixture::shownSettings(const GroupedGridView* view)
{
    const DataSetGroupModel* model = view->groupModel();
    QStringList lines;
    for (int group = 0; group < model->rowCount(); ++group) {
        const QModelIndex groupRow = model->index(group, 0);
        lines << groupRow.data().toString();
        for (int row = 0; row < model->rowCount(groupRow); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column)
                cells << model->index(row, column, groupRow).data().toString();
            lines << cells.join('|');
        }
    }
    return lines;
}

QStringList StockFixture::liveSettings() const
{
    return storedRows("SELECT OWNER_ORGID || '>' || ORG_ID || ':' || SHOW_QTY FROM STK_ORG_SET "
                      "WHERE LAST_OPERATE <> 'D' ORDER BY OWNER_ORGID, ORG_ID");
}

QStringList StockFixture::candidates(const TFrmStockOrgSetAdd& dialog, const char* field)
{
    auto* data = child<ClientDataSet>(&dialog, "cdsStkOrg");
    QStringList values;
    if (!data->active())
        return values;
    for (int row = 0; row < data->recordCount(); ++row)
        values << data->valueAt(row, data->fieldIndex(QLatin1String(field))).toString();
    return values;
}

void StockFixture::chooseOwner(TFrmStockOrgSetAdd& dialog, const QString& id, const QString& name)
{
    child<ButtonEdit>(&dialog, "edOwnerOrg")->setText(name);
    dialog.OwnerOrgName = name;
    dialog.OwnerOrgId = id;
}

// As a click on the check box does: through the grid's model, which posts at once.
void StockFixture::tick(const TFrmStockOrgSetAdd& dialog, const QString& orgId)
{
    DataSetModel* model = child<DataGridView>(&dialog, "GridOrgView")->dataModel();
    const int row = candidates(dialog).indexOf(orgId);
    ASSERT_GE(row, 0) << orgId.toStdString();
    ASSERT_TRUE(model->setData(model->index(row, model->columnByField("selected")), Qt::Checked,
                               Qt::CheckStateRole));
}
