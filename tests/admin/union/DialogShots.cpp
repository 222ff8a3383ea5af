// Shows each group dialog over the fixture database and saves a picture of it:
//   xvfb-run -a -s '-screen 0 1280x800x24' union_dialog_shots /tmp/shots
#include "tests/admin/union/DialogFixture.h"
#include "tests/support/ShotSession.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/FrmRegionSelect.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "admin/library/LibraryTypes.h"
#include "admin/union/FrmUniMemberType.h"
#include "admin/union/FrmUniProduct.h"
#include "admin/union/FrmUniRuleConfigure.h"
#include "admin/union/FrmUniUnion.h"
#include "admin/union/FrmUniUnionEdit.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "admin/union/FrmUniUnionOrgNew.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <cstdio>

namespace {

// A few products, one of them already in the group, for the product pages.
const char* const kProducts = R"SQL(
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_SERIAL, PRODUCT_NAME, TRADE_NAME, FULL_SPEC,
                         DOSE_NAME, FACTORY_NAME, FACTORY_ABBR, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('P1', 'S01', '阿莫西林胶囊', '阿莫仙', '0.25g*24粒', '胶囊', '珠海联邦制药股份有限公司', '联邦', '1', '1'),
  ('P2', 'S02', '布洛芬缓释胶囊', '芬必得', '0.3g*20粒', '胶囊', '中美天津史克制药有限公司', '史克', '1', '1'),
  ('P3', 'S03', '头孢克洛胶囊', '希刻劳', '0.25g*6粒', '胶囊', '礼来苏州制药有限公司', '礼来', '1', '1');
INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) VALUES ('U1', 'P1', '1');
INSERT INTO SYS_UPDATE_LOG (LOG_ID, TABLE_NAME, KEY_ID1, KEY_ID2, USER_ID, USER_NAME,
                            OPTION_TYPE, OPTION_DATE) VALUES
  (9001, 'UNI_PRODUCT', 'U1', 'P1', 'U001', '张三', '1', '2026-12-01 08:30:00');
INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME, OLD_VALUE, NEW_VALUE) VALUES
  (9001, 1, 'UNION_ID', NULL, 'U1'), (9001, 2, 'PRODUCT_ID', NULL, 'P1'),
  (9001, 3, 'LAST_OPERATE', NULL, '1');
)SQL";

// Takes a widget that may be shown already and leaves it hidden, so the same window can be passed
// again after its data has changed. The file is named folder/name.png, and its path and the
// widget's size are printed.
void shoot(QWidget& dialog, const QString& folder, const QString& name)
{
    dialog.show();
    // The wait keeps the event loop running, so pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(300);
    const QString file = folder + '/' + name + ".png";
    const QPixmap picture = dialog.grab();
    picture.save(file);
    // The extra picture is the bottom left square of 40 by 40 pixels, enlarged eight times to 320
    // by 320. For a picture 553 high it starts at y = 513.
    if (qEnvironmentVariableIsSet("SHOT_CORNERS"))
        picture.copy(0, picture.height() - 40, 40, 40)
            .scaled(320, 320)
            .save(folder + '/' + name + "_corner.png");
    std::printf("%s %dx%d\n", qPrintable(file), dialog.width(), dialog.height());
    dialog.hide();
}

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before any widget is built. The dialogs below live on
    // the stack of main and are declared later, so they are destroyed before the session and the
    // application.
    QApplication app(argc, argv);
    ShotSession shots(argc, argv, "none");
    const QString& folder = shots.folder();
    // The rows and the operator in RunParam are set before the first dialog is built, so every
    // dialog starts from the same data and user.
    shots.server().exec(DialogFixtureSql());
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");

    TFrmRegionSelect region;
    region.setSearchText(QStringLiteral("黄浦"));
    shoot(region, folder, "region_select");

    TFrmOrgSelect org;
    // The picker wraps this statement as a subquery, SELECT A.* FROM (...) A, and adds its own
    // conditions and order outside it.
    org.BaseSql = QStringLiteral("SELECT * FROM BAS_ORG ");
    org.setSearchText(QStringLiteral("北京"));
    shoot(org, folder, "org_select");

    TFrmUniUnionEdit group;
    group.EditMode = RecordMode::Modify;
    group.UnionId = QStringLiteral("C1");
    group.ParentId = QStringLiteral("U1");
    // The fields are filled through Record by control name, so the texts in this picture come from
    // here.
    group.Record->setText("edParentCode", QStringLiteral("0012"));
    group.Record->setText("edParentName", QStringLiteral("华北采购联盟"));
    group.Record->setText("edUnion_CODE", QStringLiteral("01"));
    group.Record->setText("edUnion_NAME", QStringLiteral("北京采购小组"));
    group.Record->setText("cbUnion_TYPE", QStringLiteral("2"));
    group.Record->setText("edRegionName", QStringLiteral("北京市东城区"));
    group.Record->setText("edMasterOrgName", QStringLiteral("北京协和医院"));
    group.Record->setText("cxREMARK", QStringLiteral("东城区医院的联合采购"));
    shoot(group, folder, "union_edit");

    TFrmUniUnionOrgEdit member;
    member.UnionId = QStringLiteral("U1");
    member.OrgId = QStringLiteral("O1");
    member.Record->setText("edOrgName", QStringLiteral("北京协和医院"));
    // T1 is one of the two member types, T1 and T2, that the fixture holds for U1.
    member.OrgTypeId = QStringLiteral("T1");
    member.Record->setText("ckBuy", "1");
    member.Record->setText("memoRemark", QStringLiteral("医院和药房"));
    shoot(member, folder, "union_org_edit");

    TFrmUniUnionOrgNew add;
    add.UnionId = QStringLiteral("U1");
    // This dialog is shown and queried before shoot gets it, because the cell set below needs a
    // row to exist. Index (1, 2) is the second candidate's third column, given the member type T2.
    add.show();
    add.findChild<QPushButton*>("BtnQuery")->click();
    DataSetModel* model = add.findChild<DataGridView*>("GridQueryView")->dataModel();
    model->setData(model->index(1, 2), QStringLiteral("T2"));
    shoot(add, folder, "union_org_new");

    TfrmUniMemberType types;
    types.UnionId = QStringLiteral("U1");
    shoot(types, folder, "member_type");

    TFrmUniRuleConfigure rules;
    rules.UnionId = QStringLiteral("U1");
    shoot(rules, folder, "rule_configure");

    // Loaded only now, so the earlier pictures are taken over the fixture rows alone. It must come
    // before the product page is queried and before the log window looks for its entry.
    shots.server().exec(kProducts);
    TFrmUniProduct products;
    products.UnionId = QStringLiteral("U1");
    products.show();
    // Both lists are queried after the window is shown and before its picture, so it is not taken
    // with empty pages.
    for (const char* query : {"ActionQueryIn", "ActionQueryOut"})
        products.findChild<QAction*>(QLatin1String(query))->trigger();
    shoot(products, folder, "product");

    // The product's history as the product window opens it, its changed fields open.
    TFrmMrgUpdateLog log;
    // These three values match log entry 9001 in kProducts: table UNI_PRODUCT, keys U1 and P1.
    // That entry has three field rows, one each for UNION_ID, PRODUCT_ID and LAST_OPERATE.
    log.TableName = QStringLiteral("UNI_PRODUCT");
    log.KeyId1 = QStringLiteral("U1");
    log.KeyId2 = QStringLiteral("P1");
    log.RecordCaption = QStringLiteral("集团：华北采购联盟　　产品：阿莫西林胶囊");
    // Each key is passed with its name, U1 with the group's and P1 with the product's.
    log.FieldColumns =
        TFrmUniProduct::LogFieldColumns({log.KeyId1, QStringLiteral("华北采购联盟"), {}},
                                        {log.KeyId2, QStringLiteral("阿莫西林胶囊"), {}});
    log.show();
    // Clicked after show and before shoot, which finds the window already visible and pictures it
    // with the fields open.
    log.findChild<QToolButton*>(QStringLiteral("BtnFields"))->click();
    shoot(log, folder, "product_log");

    // A refused member list, as the member add dialog words it.
    QMessageBox refusal(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("机构“北京同仁堂药房”已删除或已停用，不能加入集团，"
                                       "本次勾选的机构均未保存。请取消勾选该机构后再保存！"),
                        QMessageBox::Ok);
    shoot(refusal, folder, "member_refusal");

    TFrmUniUnion window;
    // The window is a local variable, so Qt must not delete it when it closes: deleting an object
    // on the stack would corrupt memory.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(880, 553);
    window.show();
    // The same window is pictured before and after its query, so the order of the shoot and the
    // trigger matters.
    shoot(window, folder, "union_window_not_queried");
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    shoot(window, folder, "union_window");

    // A group with neither members nor member types says where the types are set.
    shots.server().exec(
        "INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, UNION_TYPE,"
        " REGION_ID, MASTER_ORGID, REMARK, ENABLE_FLAG, LAST_OPERATE) VALUES"
        " ('U3', NULL, '0020', '新建采购小组', '2', 'R11', 'O7', NULL, '1', '1');");
    // The new group is in the database but not yet in the loaded rows. The query has to run again
    // before locate can move the cursor to U3, the group this picture is about.
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    window.findChild<ClientDataSet*>(QStringLiteral("cdsUnion"))
        ->locate(QStringLiteral("UNION_ID"), {QStringLiteral("U3")});
    shoot(window, folder, "union_window_no_member_types");

    // A question as the operator sees it, in the host's language.
    QMessageBox question(QMessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("是否真的要删除该数据？"),
                         QMessageBox::Yes | QMessageBox::No);
    shoot(question, folder, "question");

    return 0;
}
