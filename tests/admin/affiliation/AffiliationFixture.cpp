/*
 * Loads a small organisation tree into the test database and wraps the steps that affiliation
 * tests repeat. pickOrg() works the modal organisation picker, save() and text() act on the edit
 * dialog, and storedNode() reads the outcome back from the table, so a test can compare what the
 * dialog shows with what was stored.
 */
#include "AffiliationFixture.h"

#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Two top-level nodes (0003 was deleted, so its code is free again). 0001 has two children,
// the second with a child of its own; 0002 runs down to the deepest level (12 digits).
// O20 to O22 have no node; O23 was deleted as an organisation, O24's node was deleted.
const char* const kFixture = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_NAME_PY, ORG_TYPE, ENABLE_FLAG,
                     LAST_OPERATE) VALUES
  ('O1', 'Y001', '上海申康医院发展中心', '申康中心', 'SHSKYYFZZX', '6', '1', '1'),
  ('O2', 'H001', '复旦大学附属华山医院', '华山医院', 'FDDXFSHSYY', '4', '1', '1'),
  ('O3', 'H002', '上海交通大学医学院附属仁济医院', '仁济医院', 'RJYY', '4', '1', '1'),
  ('O4', 'P001', '仁济医院浦东分院药房', '仁济浦东药房', 'RJPDYF', '5', '1', '1'),
  ('O5', 'Y002', '华润医药商业集团', '华润医药', 'HRYY', '6', '1', '1'),
  ('O6', 'C001', '华润北京医药有限公司', '华润北京', 'HRBJ', '2', '1', '1'),
  ('O7', 'C002', '华润北京朝阳分公司', '华润朝阳', 'HRCY', '2', '1', '1'),
  ('O8', 'P002', '朝阳区第一社区卫生服务中心', '朝阳一社区', 'CYYSQ', '4', '1', '1'),
  ('O9', 'P003', '朝阳一社区便民药房', '便民药房', 'BMYF', '5', '1', '1'),
  ('O20', 'H020', '北京协和医院', '协和医院', 'BJXHYY', '4', '1', '1'),
  ('O21', 'H021', '四川大学华西医院', '华西医院', 'SCDXHXYY', '4', '1', '1'),
  ('O22', 'P022', '老百姓大药房', '老百姓', 'LBXDYF', '5', '1', '1'),
  ('O23', 'P023', '已注销康复药房', '康复药房', 'KFYF', '5', '1', 'D'),
  ('O24', 'H024', '原闸北区中心医院', '闸北中心', 'ZBZXYY', '4', '1', '1');
INSERT INTO BAS_ORG_AFFILIATION (AFFILIATION_ID, ORG_ID, PARENT_ORGID, TREE_CODE, TREE_LEVEL,
                                 ENABLE_FLAG) VALUES
  ('A1', 'O1', NULL, '0001', '1', '1'),
  ('A2', 'O2', 'O1', '000101', '2', '1'),
  ('A3', 'O3', 'O1', '000102', '2', '1'),
  ('A4', 'O4', 'O3', '00010201', '3', '1'),
  ('A5', 'O5', NULL, '0002', '1', '1'),
  ('A6', 'O6', 'O5', '000201', '2', '1'),
  ('A7', 'O7', 'O6', '00020101', '3', '1'),
  ('A8', 'O8', 'O7', '0002010101', '4', '1'),
  ('A9', 'O9', 'O8', '000201010101', '5', '1'),
  ('A10', 'O24', NULL, '0003', '1', 'D');
)SQL";

} // namespace

// The seed rows have to agree with each other. A top node has four digits, each level below adds
// two to its parent's code, and TREE_LEVEL counts the levels: O4 lies under O3 under O1, giving
// 0001, 000102, 00010201 and level 3.
AffiliationFixture::AffiliationFixture() : WindowFixture(kFixture) { }

void AffiliationFixture::pickOrg(const std::function<void()>& open, const QString& searchText)
{
    EXPECT_TRUE(DriveModal<TFrmOrgSelect>(open, [&](TFrmOrgSelect* picker) {
        // The picker is modal, so this path must close it too before returning.
        if (searchText.isEmpty()) {
            picker->reject();
            return;
        }
        child<QLineEdit>(picker, "edOrg")->setText(searchText);
        child<QPushButton>(picker, "BtnQuery")->click();
        // The test names no row after the search, so the text should be specific enough to find
        // the wanted organisation.
        child<QPushButton>(picker, "BtnSelect")->click();
    }));
}

void AffiliationFixture::save(const TFrmMrgOrgAffiliationEdit& dialog)
{
    child<QPushButton>(&dialog, "BtnSave")->click();
}

QString AffiliationFixture::text(const TFrmMrgOrgAffiliationEdit& dialog, const char* box)
{
    return dialog.Record->text(QString::fromLatin1(box));
}

QString AffiliationFixture::storedNode(const QString& orgId) const
{
    // Rows marked D are skipped, so O24 has no node here. COALESCE keeps a row whose flag is null,
    // since comparing null with 'D' would drop it.
    const QString where = QStringLiteral(" FROM BAS_ORG_AFFILIATION WHERE ORG_ID = '") + orgId
                          + QStringLiteral("' AND COALESCE(ENABLE_FLAG, '') <> 'D'");
    // Joining null to text gives null in SQL, so a top node's missing parent is turned into an
    // empty part: O1 reads "O1//0001/1/1".
    return scalar(QStringLiteral("SELECT ORG_ID || '/' || COALESCE(PARENT_ORGID, '') || '/' ||"
                                 " TREE_CODE || '/' || TREE_LEVEL || '/' || ENABLE_FLAG")
                  + where)
        .toString();
}
