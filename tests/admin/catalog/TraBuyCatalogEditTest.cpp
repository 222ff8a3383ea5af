// The drug-store name dialog: new mode staying open and appending, edit mode closing, and
// the refusals that keep the typed name.

#include "CatalogFixture.h"

#include "admin/catalog/FrmTraBuyCatalogEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using nlohmann::json;

// The tests fill the dialog's public fields as an opener would, trigger its save action and then
// compare three results: the message boxes recorded in boxes, the data set handed to the dialog,
// and the rows stored on the server. Mode and ids are set before show(), because showing prepares
// the name field: new mode empties it, edit mode keeps and selects it.
class TraBuyCatalogEdit : public CatalogFixture {
protected:
    static void save(TFrmTraBuyCatalogEdit& dialog) { action(&dialog, "ActionSave")->trigger(); }
    // Reads the current record only, so the caller has to position the data set first.
    static QString row(const ClientDataSet& ds)
    {
        return ds.asString("CATALOG_ID") + "/" + ds.asString("CATALOG_NAME") + "/"
               + ds.asString("BUY_ORGID") + "/" + ds.asString("LAST_USER");
    }
};

TEST_F(TraBuyCatalogEdit, NewModeAppendsEachSavedStoreWithTheServersIdAndStaysOpen)
{
    ClientDataSet stores; // never loaded: the dialog gives it the row's shape
    TFrmTraBuyCatalogEdit dialog;
    dialog.DataSet = &stores;
    dialog.BuyOrgId = "O2";
    dialog.edName->setText("left over");
    dialog.show();
    // focusWidget() looks inside the active window, so without this the focus check after each
    // save could find no widget.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.edName->text(), "") << "new mode starts empty";

    QStringList ids;
    // The first name carries blanks on both sides; the row and the stored name come out as "急诊药房",
    // so the save trims.
    for (const QString& name : {QStringLiteral("  急诊药房 "), QStringLiteral("西药库")}) {
        dialog.edName->setText(name);
        save(dialog);
        EXPECT_EQ(OnlyBox(*boxes), "");
        EXPECT_TRUE(dialog.isVisible());
        // 0 is also QDialog::Rejected, so it is the visibility check above that proves the dialog
        // is still open.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(dialog.edName->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), dialog.edName);
        // A save leaves the appended record current, which is how the id given by the server can
        // be read here.
        ids << stores.asString("CATALOG_ID");
    }
    ASSERT_EQ(stores.recordCount(), 2);
    EXPECT_EQ(stores.fields().size(), 5);
    EXPECT_EQ(stores.fields()[0].size, 10);
    EXPECT_EQ(stores.fields()[1].size, 20);
    EXPECT_NE(ids[0], ids[1]);
    stores.first();
    EXPECT_EQ(row(stores), ids[0] + "/急诊药房/O2/张三");
    EXPECT_TRUE(stores.value("LAST_UPDATE").toDateTime().isValid());
    stores.next();
    EXPECT_EQ(row(stores), ids[1] + "/西药库/O2/张三");
    // The names sort in the order they were saved, so ids[0] comes first again.
    EXPECT_EQ(storedRows("SELECT CATALOG_ID, CATALOG_NAME, LAST_USER FROM TRA_BUY_CATALOG"
                         " WHERE BUY_ORGID = 'O2' ORDER BY CATALOG_NAME"),
              QStringList({ids[0] + "/急诊药房/张三", ids[1] + "/西药库/张三"}));
}

TEST_F(TraBuyCatalogEdit, RefusalsKeepTheNameAndTheDialogOpen)
{
    struct Case {
        const char* name;
        QString typed;
        QString orgId;
        QString box;
    };
    // Expected boxes read as kind, text and title joined by "|". O9 is not among the fixture's
    // organisations, so that refusal comes from the stored data and not from the typed name.
    const QList<Case> cases{
        {"blank", "   ", "O1", "warning|药库名称不能为空！|警告"},
        {"duplicate of a live store", "门诊药房", "O1", "warning|名称重复，保存失败！|警告"},
        {"organisation unknown to the server", "新药库", "O9", "warning|保存数据失败！|警告"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet stores;
        TFrmTraBuyCatalogEdit dialog;
        dialog.DataSet = &stores;
        dialog.BuyOrgId = c.orgId;
        dialog.show();
        // Typed after show(), since new mode would clear it. The blank case must still hold its
        // three blanks after the refusal, so trimming may not write back to the field.
        dialog.edName->setText(c.typed);
        boxes->clear();
        save(dialog);
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        EXPECT_EQ(dialog.edName->text(), c.typed);
        EXPECT_TRUE(dialog.isVisible());
        // The data set gets its fields only with the first successful save, so a refused one
        // leaves it inactive.
        EXPECT_FALSE(stores.active());
        EXPECT_TRUE(action(&dialog, "ActionSave")->isEnabled());
    }
    // The fixture's four stores are C1, C2, C'3 and the deleted C9, which counts here because its
    // row stays in the table.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRA_BUY_CATALOG").toInt(), 4);
}

TEST_F(TraBuyCatalogEdit, DeletedStoresNameCanBeTakenAgain)
{
    TFrmTraBuyCatalogEdit dialog;
    dialog.BuyOrgId = "O1";
    dialog.show();
    // C9 of O1 has this name but is marked 'D', and the duplicate check passes over deleted
    // stores.
    dialog.edName->setText("旧药库");
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "without a data set a save closes";
}

TEST_F(TraBuyCatalogEdit, EditModeRenamesClosesAndLeavesTheDataSetAlone)
{
    ClientDataSet stores;
    stores.createDataSet({{"CATALOG_ID"}, {"CATALOG_NAME"}});
    TFrmTraBuyCatalogEdit dialog;
    dialog.DataSet = &stores;
    dialog.IsEdit = true;
    dialog.CatalogId = "C2";
    dialog.BuyOrgId = "O1";
    // The opener's name must survive show() and arrive fully selected, so that typing replaces it.
    dialog.edName->setText("住院药房");
    dialog.show();
    EXPECT_EQ(dialog.edName->text(), "住院药房");
    EXPECT_EQ(dialog.edName->selectedText(), "住院药房");
    dialog.edName->setText(" 住院一库 ");
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A rename goes to the server only; bringing the list up to date is left to the opener.
    EXPECT_EQ(stores.recordCount(), 0);
    EXPECT_EQ(scalar("SELECT CATALOG_NAME FROM TRA_BUY_CATALOG WHERE CATALOG_ID = 'C2'"),
              "住院一库");

    // Renaming a store to its own name is no duplicate.
    TFrmTraBuyCatalogEdit again;
    // C2 is now called "住院一库" on the server, so this save finds that name in use by the very store
    // being renamed and must not count it as a duplicate.
    again.IsEdit = true;
    again.CatalogId = "C2";
    again.BuyOrgId = "O1";
    again.edName->setText("住院一库");
    again.show();
    save(again);
    EXPECT_EQ(OnlyBox(*boxes), "");
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(TraBuyCatalogEdit, TheNameTakesTenCharactersAndEnterNeverSaves)
{
    TFrmTraBuyCatalogEdit dialog;
    dialog.BuyOrgId = "O1";
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.edName->setFocus();
    // Fourteen letters are typed and the field stops at the tenth, "J".
    QTest::keyClicks(dialog.edName, "ABCDEFGHIJKLMN");
    EXPECT_EQ(dialog.edName->text(), "ABCDEFGHIJ");
    QTest::keyClick(dialog.edName, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), dialog.edName) << "Enter moves on like Tab";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRA_BUY_CATALOG").toInt(), 4);
    EXPECT_TRUE(dialog.isVisible());
    // Enter has moved the focus off the name field, so Escape goes to whichever widget holds it
    // now and has to reach the dialog from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(TraBuyCatalogEdit, UnknownCodesAndServerErrorsChangeNothing)
{
    ScriptedServer scripted;
    // The first reply holds a result code for which the dialog shows no message, the second an
    // HTTP 500 whose error text is shown as it is. Replies are used in the order they are queued.
    scripted.enqueueJson(
        "VelmoraServlet",
        {{"results", json::array({json::array({json::array({"RESULT_CODE", "-2"})})})}});
    scripted.enqueueJson("VelmoraServlet", {{"error", "数据库忙，请稍后再试"}}, 500);
    useServer(scripted.address());
    ClientDataSet stores;
    TFrmTraBuyCatalogEdit dialog;
    dialog.DataSet = &stores;
    dialog.BuyOrgId = "O1";
    dialog.show();
    dialog.edName->setText("急诊药房");

    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "");
    save(dialog);
    // The silent first refusal left no box, so the server's text is the only one after two saves.
    EXPECT_EQ(OnlyBox(*boxes), "info|数据库忙，请稍后再试|提示");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.edName->text(), "急诊药房");
    EXPECT_FALSE(stores.active());
    ASSERT_EQ(scripted.requestCount(), 2);
    // The parameters are a list of rows, each a list of name and value pairs. A new store is sent
    // with an empty CATALOG_ID, and both the id and the name of the current user go along.
    EXPECT_EQ(scripted.lastRequest().json()["params"],
              json::array({json::array(
                  {json::array({"CATALOG_ID", ""}), json::array({"CATALOG_NAME", "急诊药房"}),
                   json::array({"BUY_ORGID", "O1"}), json::array({"LAST_USER_ID", "U001"}),
                   json::array({"LAST_USER", "张三"})})}));
}

} // namespace
