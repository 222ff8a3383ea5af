// Both change-log viewers with their changed-fields pane open, over the demo platform after a
// few real posts (the product log opened from the group product window):
//   xvfb-run -a -s '-screen 0 1280x800x24' logfield_shots /tmp/shots
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/library/LibraryTypes.h"
#include "admin/union/FrmUniProduct.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

// Makes real changes through the server and saves a picture of each change-log viewer with its
// pane open. Main first sets the operator that every post names, then moves a product out and in
// and pictures its log from the product window's modal dialog, and finally edits the same union
// and pictures its log in a viewer it creates itself. Posts go through one shared send list, which
// is cleared for each call.
void post(const QString& className, const QString& method,
          const QList<QPair<QString, QString>>& params)
{
    SoapCtrl->SendList->Clear();
    SoapCtrl->SendList->NewParams();
    for (const auto& [name, value] : params)
        SoapCtrl->SendList->AddParam(name, value);
    // One value fills both names, and the ids below work the same way. RunParam must therefore be
    // set before the first call.
    for (const char* name : {"LAST_USER", "LOG_USER_NAME"})
        SoapCtrl->SendList->AddParam(name, RunParam.UserName);
    for (const char* name : {"LAST_USER_ID", "LOG_USER_ID"})
        SoapCtrl->SendList->AddParam(name, RunParam.UserId);
    SoapCtrl->SendList->PostParams();
    SoapCtrl->PostDataList(className, method, SoapCtrl->SendList, SoapCtrl->ResultList);
}

// Returns one field of the record the dataset stands on after the query, so the ORDER BY in the
// statement decides which row that is.
QString first(const QString& sql, const QString& field)
{
    ClientDataSet rows;
    SoapCtrl->SQLQuery(sql, 0, 0, &rows, 2);
    return rows.asString(field);
}

// Opens the pane and focuses the log row `logName` ends on (the newest of an oldest-first list).
void shoot(QDialog& viewer, const QString& folder, const QString& name, const char* logName,
           bool focusLast)
{
    viewer.show();
    viewer.findChild<QToolButton*>(QStringLiteral("BtnFields"))->click();
    // Moves after the pane is open, so the pane has to follow the log row to show its fields. When
    // focusLast is false, logName isn't used.
    if (focusLast)
        viewer.findChild<ClientDataSet*>(QLatin1String(logName))->last();
    // Keeps the event loop running for 300 ms so that pending layout and painting finish before
    // the window is grabbed.
    QTest::qWait(300);
    const QString file = folder + '/' + name + ".png";
    viewer.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), viewer.width(), viewer.height());
    // Only hides the window. The caller still owns it and ends the modal loop where there is one.
    viewer.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared before the windows and datasets, so it is destroyed after them. The folder
    // reference below also depends on it staying alive.
    ShotSession shots(argc, argv);
    const QString& folder = shots.folder();
    // Posts name the signed-in operator, as the server requires.
    const travo::auth::Operator& me = travo::test::TestServer::testOperator();
    RunParam.UserId = QString::fromStdString(me.userId);
    RunParam.UserName = QString::fromStdString(me.userName);

    // A group product moved out and in again, its log opened from the group product window.
    const QString unionId = first(QStringLiteral("SELECT UNION_ID FROM UNI_PRODUCT WHERE"
                                                 " LAST_OPERATE <> 'D' ORDER BY UNION_ID"),
                                  QStringLiteral("UNION_ID"));
    // The union must be set before the window is shown and the query action triggered; the product
    // is then read from the row on which cdsIn stands.
    TFrmUniProduct products;
    products.UnionId = unionId;
    products.show();
    auto* queryIn = products.findChild<QAction*>(QStringLiteral("ActionQueryIn"));
    queryIn->trigger();
    auto* cdsIn = products.findChild<ClientDataSet*>(QStringLiteral("cdsIn"));
    const QString productId = cdsIn->asString(QStringLiteral("PRODUCT_ID"));
    const QList<QPair<QString, QString>> product{{"UNION_ID", unionId}, {"PRODUCT_ID", productId}};
    // Out and then in leaves the product in the group again, with the move in as its newest
    // change. That change is last in this log, so the picture is taken with focusLast true.
    post(QStringLiteral("com.business.admin.Uni_Product"), QStringLiteral("move_out_Uni_Product"),
         product);
    post(QStringLiteral("com.business.admin.Uni_Product"), QStringLiteral("move_in_Uni_Product"),
         product);
    // Loads the rows again after the two posts and puts the cursor back on the same product before
    // its log is opened.
    queryIn->trigger();
    cdsIn->locate(QStringLiteral("PRODUCT_ID"), {productId});
    // Must be queued before the log action is triggered, because that call doesn't return while
    // the modal dialog is open. The timer fires inside the dialog's own event loop, takes the
    // picture and rejects the dialog, which lets the trigger call return.
    QTimer::singleShot(0, [&] {
        // Gives null when no modal window is open or when it is of another type. The product
        // picture is then skipped and the run goes on to the group log.
        auto* productLog = qobject_cast<TFrmMrgUpdateLog*>(QApplication::activeModalWidget());
        if (!productLog) {
            std::fprintf(stderr, "the product log did not open\n");
            return;
        }
        shoot(*productLog, folder, "product_log", "cdsLog", true);
        productLog->reject();
    });
    products.findChild<QAction*>(QStringLiteral("ActionLog"))->trigger();
    products.hide();

    // The group renamed and given a remark, as its edit dialog posts it.
    ClientDataSet group;
    SoapCtrl->SQLQuery(QStringLiteral("SELECT * FROM UNI_UNION WHERE UNION_ID = '") + unionId
                           + QStringLiteral("'"),
                       0, 0, &group, 2);
    QList<QPair<QString, QString>> edited;
    // The order matters, since the edits below go by position: 3 is UNION_NAME, 4 is UNION_TYPE
    // and 7 is REMARK. The other five fields are posted back as loaded, so they don't count as
    // changed.
    for (const char* field : {"UNION_ID", "PARENT_ID", "UNION_CODE", "UNION_NAME", "UNION_TYPE",
                              "REGION_ID", "MASTER_ORGID", "REMARK"})
        edited.append({QLatin1String(field), group.asString(QLatin1String(field))});
    edited[3].second += QStringLiteral("（新）");
    edited[4].second = QStringLiteral("2");
    edited[7].second = QStringLiteral("东城区医院的联合采购");
    post(QStringLiteral("com.business.admin.UniUnion"), QStringLiteral("insert_update_UniUnion"),
         edited);

    TFrmUpdateLog groupLog;
    // This log has a single key, the union, so KeyId1 is enough. Table, key, captions and columns
    // are all set before shoot shows the window.
    groupLog.TableName = QStringLiteral("UNI_UNION");
    groupLog.KeyId1 = unionId;
    groupLog.FieldCaptions = {{"UNION_CODE", QStringLiteral("集团编码")},
                              {"UNION_NAME", QStringLiteral("集团名称")},
                              {"REMARK", QStringLiteral("备注")}};
    // Only the type needs a column, to turn its code into text: the posted 2 reads 采购小组. The
    // fields above need just a caption, as their values are plain text.
    groupLog.FieldColumns = {
        GridColumn::imageCombo(QStringLiteral("集团类型"), QStringLiteral("UNION_TYPE"),
                               {{QStringLiteral("1"), QStringLiteral("卫生局"), {}},
                                {QStringLiteral("2"), QStringLiteral("采购小组"), {}},
                                {QStringLiteral("3"), QStringLiteral("采购联合体"), {}}})};
    // This viewer lists the newest change first, so the edit just posted already has the focus and
    // no move is needed.
    shoot(groupLog, folder, "group_log", "Cds_log", false);
    return 0;
}
