/*
 * Opens the group users window over a small set of regions, organisations, groups, users and
 * memberships. The rows go to the base fixture as SQL; SetUp then opens the window and finds its
 * search box, tree and data sets by object name. Those pointers belong to the window, so they hold
 * only between SetUp and TearDown. A test calls query to fill the tree before focusGroup can pick
 * a group in it. Results can be checked on two sides: column reads what the window has loaded,
 * liveMembers what the database holds.
 */
#include "UsersFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/TreeListView.h"
#include "admin/users/FrmUniUser.h"

#include <QAction>
#include <QLineEdit>

namespace {

// Groups: 0001 华东集团 with 000101 华东一组 (two live users, one ended membership) and
// 000102 浦东组 (no users at all); 0002 华北集团 with 000201 华东合作组; 0003 a deleted group.
// Users of 华山医院 (O1), 国药控股 (O2) and 运营中心 (O5) may be offered; 陈静 is disabled,
// 赵丽's pharmacy is disabled, 黄强's company deleted: those three never are.
const char* const kFixture = R"SQL(
INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, PARENT_ID, REGION_NAME, FULL_NAME, CHINA_FLAG,
                        LAST_OPERATE) VALUES
  ('R1', '31', '-1', '上海', '上海市', '1', '1'),
  ('R2', '11', '-1', '北京', '北京市', '1', '1');
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_NAME_PY, ORG_TYPE, REGION_ID,
                     ENABLE_FLAG, LAST_OPERATE) VALUES
  ('O1', 'H001', '华山医院', '华山', 'HSYY', '4', 'R1', '1', '1'),
  ('O2', 'C001', '国药控股', '国药', 'GYKG', '2', 'R1', '1', '1'),
  ('O3', 'P001', '益民药房', '益民', 'YMYF', '5', 'R1', '0', '1'),
  ('O4', 'C002', '华信医药公司', '华信', 'HXYYGS', '2', 'R2', '1', 'D'),
  ('O5', 'Y001', '运营中心', '运营', 'YYZX', '6', 'R2', '1', '1');
INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, UNION_TYPE, REGION_ID,
                       MASTER_ORGID, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('U1', NULL, '0001', '华东集团', '3', 'R1', 'O5', '1', '1'),
  ('U2', 'U1', '000101', '华东一组', '2', 'R1', 'O5', '1', '1'),
  ('U3', 'U1', '000102', '浦东组', '2', 'R1', NULL, '1', '1'),
  ('U4', NULL, '0002', '华北集团', '3', 'R2', 'O5', '1', '1'),
  ('U5', 'U4', '000201', '华东合作组', '2', 'R2', 'O5', '1', '1'),
  ('U6', NULL, '0003', '已撤销集团', '3', 'R2', 'O5', '1', 'D');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, REMARK,
                      LAST_OPERATE) VALUES
  ('1001', 'hs_li', '李伟', 'O1', '1', '药剂科', '1'),
  ('1002', 'hs_wang', '王芳', 'O1', '1', NULL, '1'),
  ('1003', 'gy_zhang', '张敏', 'O2', '1', '采购员', '1'),
  ('1004', 'gy_chen', '陈静', 'O2', '0', NULL, '1'),
  ('1005', 'ym_zhao', '赵丽', 'O3', '1', NULL, '1'),
  ('1006', 'hx_huang', '黄强', 'O4', '1', NULL, '1'),
  ('1007', 'yy_zhou', '周磊', 'O5', '1', '运营', '1'),
  ('1008', 'hs_wu', '吴军', 'O1', '0', '已停用', '1');
INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_USER, LAST_USER_ID, LAST_OPERATE) VALUES
  ('1007', 'U1', '系统管理员', '1000', '1'),
  ('1003', 'U2', '系统管理员', '1000', '1'),
  ('1001', 'U2', '系统管理员', '1000', '1'),
  ('1008', 'U2', '系统管理员', '1000', '1'),
  ('1002', 'U2', '系统管理员', '1000', 'D'),
  ('1001', 'U5', '系统管理员', '1000', '1');
)SQL";

} // namespace

UsersFixture::UsersFixture() : WindowFixture(kFixture) { }

void UsersFixture::SetUp()
{
    WindowFixture::SetUp();
    window = std::make_unique<TFrmUniUser>();
    // The unique_ptr owns the window. If closing it deleted it too, it would be deleted twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    edInfo = child<QLineEdit>(window.get(), "edInfo");
    tree = child<TreeListView>(window.get(), "TreeGrid");
    cdsUnion = child<ClientDataSet>(window.get(), "cdsUnion");
    cdsUser = child<ClientDataSet>(window.get(), "cdsUser");
    // A fatal failure in SetUp keeps the test body from running, so the tests use these pointers
    // without checking them.
    ASSERT_TRUE(edInfo && tree && cdsUnion && cdsUser);
}

void UsersFixture::TearDown()
{
    // The window goes first, in the reverse order of SetUp, while what the base class prepared is
    // still there.
    window.reset();
    WindowFixture::TearDown();
}

void UsersFixture::query(const QString& text)
{
    edInfo->setText(text);
    action(window.get(), "ActionQuery")->trigger();
}

void UsersFixture::focusGroup(const QString& code)
{
    // Takes the group's code, such as 000101, not its id U2.
    for (const QModelIndex& node : tree->nodesInAbsoluteOrder()) {
        if (tree->nodeText(node, QStringLiteral("UNION_CODE")) == code) {
            tree->focusNode(node);
            return;
        }
    }
    // An unknown code fails the test but does not stop it, and the focus stays on the group it was
    // on.
    ADD_FAILURE() << "no group " << code.toStdString();
}

bool UsersFixture::enabled(const char* actionName) const
{
    return action(window.get(), actionName)->isEnabled();
}

QStringList UsersFixture::column(const ClientDataSet* dataSet, const QString& field)
{
    QStringList texts;
    const int index = dataSet->fieldIndex(field);
    // A closed data set gives an empty list, just like an open one without rows; a test that must
    // tell them apart has to ask active().
    for (int row = 0; dataSet->active() && row < dataSet->recordCount(); ++row)
        texts << dataSet->valueAt(row, index).toString();
    return texts;
}

// Goes to the database instead of the window. It takes the group's id, such as U2, and sorts by
// user id so that the result compares directly with a written list.
QStringList UsersFixture::liveMembers(const QString& unionId) const
{
    return storedRows(QStringLiteral("SELECT USER_ID FROM UNI_USER_UNION WHERE UNION_ID = ")
                      + QLatin1Char('\'') + unionId
                      + QStringLiteral("' AND LAST_OPERATE <> 'D' ORDER BY USER_ID"));
}
