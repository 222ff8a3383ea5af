// The member type dialog: local editing with soft deletion and the whole-list save.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "admin/union/FrmUniMemberType.h"
#include "tests/support/ScriptedServer.h"

#include <QPushButton>

namespace {

using nlohmann::json;

// The helpers take the dialog as an argument because each test creates its own, often after
// changing the server. The buttons act on the dataset's current record, so a test moves there with
// goTo before it clicks.
class UniMemberType : public DialogFixture {
protected:
    static ClientDataSet* types(const TfrmUniMemberType& dialog)
    {
        return child<ClientDataSet>(&dialog, "cdsQuery");
    }
    static QPushButton* button(const TfrmUniMemberType& dialog, const char* name)
    {
        return child<QPushButton>(&dialog, name);
    }
    static void goTo(const TfrmUniMemberType& dialog, const QString& typeId)
    {
        ASSERT_TRUE(types(dialog)->locate("ORG_TYPE_ID", {typeId}));
    }
    // Types a value into the current row's cell, as the grid does.
    static void setCell(const TfrmUniMemberType& dialog, const char* field, const QVariant& value,
                        int role = Qt::EditRole)
    {
        DataSetModel* model = child<DataGridView>(&dialog, "GridOrgView")->dataModel();
        // recNo counts from 1 and model rows from 0, so the second record is row 1.
        const QModelIndex cell =
            model->index(types(dialog)->recNo() - 1, model->columnByField(field));
        // Writing through the model follows the path of the grid's own editors. Flag cells are
        // check boxes and need Qt::CheckStateRole, while text uses the default edit role.
        ASSERT_TRUE(model->setData(cell, value, role));
    }
    static QStringList shownNames(const TfrmUniMemberType& dialog)
    {
        // Reads the grid's model, so a type that was deleted but is still kept for saving does not
        // appear among the names.
        DataSetModel* model = child<DataGridView>(&dialog, "GridOrgView")->dataModel();
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    static void openOn(TfrmUniMemberType& dialog, const QString& unionId)
    {
        // Set before show(), because the types are loaded for this group as the dialog opens.
        dialog.UnionId = unionId;
        dialog.show();
    }
};

TEST_F(UniMemberType, LoadsTheGroupsLiveTypesAndDeletesWithoutAsking)
{
    TfrmUniMemberType dialog;
    openOn(dialog, "U1");
    EXPECT_EQ(shownNames(dialog), QStringList({"采购方", "供货方"}));
    EXPECT_TRUE(button(dialog, "btnModify")->isEnabled());
    goTo(dialog, "T1");
    button(dialog, "btnDelete")->click();
    // The first click removes T1 and leaves T2 current, so the second removes T2. With no type
    // left to act on, both buttons must go off.
    button(dialog, "btnDelete")->click();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(shownNames(dialog).isEmpty());
    EXPECT_FALSE(button(dialog, "btnModify")->isEnabled());
    EXPECT_FALSE(button(dialog, "btnDelete")->isEnabled());
}

TEST_F(UniMemberType, WithoutTypesOnlyAddingIsPossibleAndSavingSendsNothing)
{
    TfrmUniMemberType dialog;
    openOn(dialog, "U9");
    EXPECT_FALSE(button(dialog, "btnModify")->isEnabled());
    EXPECT_FALSE(button(dialog, "btnDelete")->isEnabled());
    // The server is swapped after the dialog has loaded, so requestCount covers just what saving
    // sends.
    ScriptedServer silent;
    useServer(silent.address());
    button(dialog, "BtnOk")->click();
    EXPECT_EQ(silent.requestCount(), 0);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(UniMemberType, SavingOnlyTypesAddedAndDeletedAgainSendsNothing)
{
    TfrmUniMemberType dialog;
    openOn(dialog, "U9");
    // The new record becomes the current one, so the cell edit and the delete below both apply to
    // it. The server has never heard of this type, so nothing about it needs sending.
    button(dialog, "btnAdd")->click();
    setCell(dialog, "ORG_TYPE_NAME", QStringLiteral("临时"));
    button(dialog, "btnDelete")->click();
    ScriptedServer silent;
    useServer(silent.address());
    button(dialog, "BtnOk")->click();
    EXPECT_EQ(silent.requestCount(), 0);
    EXPECT_EQ(boxes->count(), 0);
    // With nothing to save, confirming neither reports success nor closes the dialog.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(UniMemberType, AddingAfterAFailedLoadBuildsTheListLocally)
{
    // Has to come before the dialog opens, so that its load fails and the dataset stays closed.
    useServer(QStringLiteral("http://127.0.0.1:9"));
    TfrmUniMemberType dialog;
    openOn(dialog, "U1");
    ASSERT_EQ(boxes->count(), 1); // the load's error
    EXPECT_FALSE(types(dialog)->active());
    // Without a loaded list there are no field definitions to insert into, so adding first creates
    // the dataset with the dialog's own fields.
    button(dialog, "btnAdd")->click();
    ClientDataSet* local = types(dialog);
    ASSERT_TRUE(local->active());
    QStringList fields;
    // Name and size are joined for the comparison, as in "REMARK:200". UNION_ID is not among the
    // fields.
    for (const FieldDef& field : local->fields())
        fields << field.name + ':' + QString::number(field.size);
    EXPECT_EQ(fields,
              QStringList({"ORG_TYPE_ID:20", "ORG_TYPE_NAME:40", "BUYER_FLAG:1", "SALER_FLAG:1",
                           "SENDER_FLAG:1", "ADMIN_FLAG:1", "REMARK:200", "LAST_OPERATE:1"}));
    // The new record is still being inserted and not yet posted, and Delete must already be
    // available for it.
    EXPECT_EQ(local->state(), ClientDataSet::State::Insert);
    EXPECT_TRUE(button(dialog, "btnDelete")->isEnabled());
}

class UniMemberTypeSave : public UniMemberType {
protected:
    // T1 deleted, T2 being edited, one type added and deleted again, one added and kept.
    void editTheList(TfrmUniMemberType& dialog)
    {
        openOn(dialog, "U1");
        // This type is added and removed within the session, so it must be absent from what is
        // sent.
        button(dialog, "btnAdd")->click();
        setCell(dialog, "ORG_TYPE_NAME", QStringLiteral("临时"));
        button(dialog, "btnDelete")->click();
        button(dialog, "btnAdd")->click();
        setCell(dialog, "ORG_TYPE_NAME", QStringLiteral("配送方"));
        // Ticking the cell is what becomes SENDER_FLAG "1" in the sent row; the flags left alone
        // go out as "0".
        setCell(dialog, "SENDER_FLAG", Qt::Checked, Qt::CheckStateRole);
        goTo(dialog, "T1");
        button(dialog, "btnDelete")->click();
        goTo(dialog, "T2");
        button(dialog, "btnModify")->click();
        // Written straight to the dataset and left unposted. Saving must therefore finish a
        // pending edit by itself, or the new remark would be lost.
        types(dialog)->setValue("REMARK", QStringLiteral("改过"));
        ASSERT_EQ(types(dialog)->state(), ClientDataSet::State::Edit);
    }
    void answer(ScriptedServer& scripted, const std::string& code)
    {
        // Queues one answer, so a test that saves twice has to call this twice, before each click.
        scripted.enqueueJson(
            "VelmoraServlet",
            {{"results", json::array({json::array({json::array({"RESULT_CODE", code})})})}});
    }
};

TEST_F(UniMemberTypeSave, SendsEveryTypeButTheOnesAddedAndDeletedBeforeSaving)
{
    TfrmUniMemberType dialog;
    editTheList(dialog);
    // Comes after editTheList because opening the dialog loads the types from the real server.
    ScriptedServer scripted;
    useServer(scripted.address());
    answer(scripted, "1");
    button(dialog, "BtnOk")->click();

    ASSERT_EQ(scripted.requestCount(), 1);
    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniUnion");
    EXPECT_EQ(sent["methodName"], "insert_update_UniOrgType");
    // Builds one expected row as ordered name and value pairs, with flags as text. Group and user
    // are the same in each row, so they are fixed here.
    const auto row = [](const char* id, const char* name, const char* buyer, const char* saler,
                        const char* sender, const char* admin, const char* remark,
                        const char* lastOperate) {
        return json::array(
            {json::array({"ORG_TYPE_ID", id}), json::array({"ORG_TYPE_NAME", name}),
             json::array({"UNION_ID", "U1"}), json::array({"BUYER_FLAG", buyer}),
             json::array({"SALER_FLAG", saler}), json::array({"SENDER_FLAG", sender}),
             json::array({"ADMIN_FLAG", admin}), json::array({"REMARK", remark}),
             json::array({"LAST_OPERATE", lastOperate}), json::array({"LOG_USER_ID", "U001"}),
             json::array({"LOG_USER_NAME", "张三"})});
    };
    // The deleted T1 is still sent, marked "D", so that the server learns of it. The new type goes
    // out with an empty id and an empty LAST_OPERATE, and 临时, added and deleted again, is missing.
    EXPECT_EQ(sent["params"],
              json::array({row("T1", "采购方", "1", "0", "0", "0", "医院和药房", "D"),
                           row("T2", "供货方", "0", "1", "1", "0", "改过", "1"),
                           row("", "配送方", "0", "0", "1", "0", "", "")}));
    EXPECT_EQ(OnlyBox(*boxes), "info|保存成功！|提示");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(UniMemberTypeSave, AFailedSaveKeepsEveryLocalChange)
{
    TfrmUniMemberType dialog;
    editTheList(dialog);
    ScriptedServer scripted;
    useServer(scripted.address());
    answer(scripted, "0");
    button(dialog, "BtnOk")->click();
    EXPECT_EQ(OnlyBox(*boxes), "warning|保存失败！|警告");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // T1 stays hidden although the server refused the save, so the local deletion has not been
    // rolled back.
    EXPECT_EQ(shownNames(dialog), QStringList({"供货方", "配送方"}));
    // Controls that stayed disabled after the failure would leave the grid without updates.
    EXPECT_FALSE(types(dialog)->controlsDisabled());

    answer(scripted, "1");
    // Saving again without further edits must send the same parameters as the first request. That
    // shows the failed save neither dropped the "D" mark nor altered a pending change.
    button(dialog, "BtnOk")->click();
    EXPECT_EQ(scripted.requests().front().json()["params"],
              scripted.lastRequest().json()["params"]);
}

TEST_F(UniMemberTypeSave, TheServerStoresTheList)
{
    // O1 leaves U1 first: the server keeps a type that live members use.
    exec(QStringLiteral("UPDATE UNI_ORG SET LAST_OPERATE = 'D' WHERE ORG_TYPE_ID = 'T1'"));
    TfrmUniMemberType dialog;
    editTheList(dialog);
    // No scripted server here: the save goes to the fixture's real one, and the table is read back
    // below.
    button(dialog, "BtnOk")->click();
    EXPECT_EQ(OnlyBox(*boxes), "info|保存成功！|提示");
    // storedRows joins the columns of a row with "/", so "配送方/" is the new type with an empty
    // remark. T1 is left out because it is now stored as 'D'.
    EXPECT_EQ(storedRows("SELECT ORG_TYPE_NAME, REMARK FROM UNI_ORG_TYPE WHERE UNION_ID='U1' "
                         "AND LAST_OPERATE<>'D' ORDER BY ORG_TYPE_NAME"),
              QStringList({"供货方/改过", "配送方/"}));
}

} // namespace

// A type that a live member still uses is kept by the server, and the operator is told why;
// one used only by a deleted membership goes.
TEST_F(UniMemberType, ATypeLiveMembersStillUseIsRefusedInWords)
{
    // stored is the LAST_OPERATE expected in the table afterwards: "D" if the deletion went
    // through, "1" if the server kept the type.
    struct Case {
        const char* typeId;
        QString box;
        QString stored;
    };
    for (const Case& c : {Case{"T1", "warning|该成员类型正在被成员使用，不能删除！|警告", "1"},
                          Case{"T2", "info|保存成功！|提示", "D"}}) {
        SCOPED_TRACE(c.typeId);
        boxes->clear();
        // Each pass loads the list anew. The refused deletion of T1 stays in the first dialog and
        // is not sent along with that of T2.
        TfrmUniMemberType dialog;
        openOn(dialog, "U1");
        goTo(dialog, c.typeId);
        button(dialog, "btnDelete")->click();
        button(dialog, "BtnOk")->click();
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        // The dialog may be accepted exactly when the deletion was stored; for T1 both sides are
        // false.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.stored == "D");
        EXPECT_EQ(storedRows(QStringLiteral("SELECT LAST_OPERATE FROM UNI_ORG_TYPE WHERE "
                                            "ORG_TYPE_ID='%1'")
                                 .arg(QString::fromLatin1(c.typeId))),
                  QStringList({c.stored}));
    }
}
