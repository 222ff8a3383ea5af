// The member edit dialog: the member type from the group's live types, and the post.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "tests/support/ScriptedServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using nlohmann::json;

// Tests set the dialog's public fields, show it, act on its widgets and then read the result from
// the dialog, the recorded boxes or the stored rows. Each test builds its own dialog.
class UniUnionOrgEdit : public DialogFixture {
protected:
    // As the group window opens it for member O1 of group U1.
    static void fill(TFrmUniUnionOrgEdit& dialog)
    {
        // These values have to be in place before show(), which is why every test calls fill()
        // first. Only the type's id is given; the dialog finds the name itself.
        dialog.UnionId = QStringLiteral("U1");
        dialog.OrgId = QStringLiteral("O1");
        dialog.OrgCode = QStringLiteral("A001");
        dialog.Record->setText("edOrgName", QStringLiteral("北京协和医院"));
        dialog.OrgTypeId = QStringLiteral("T1");
        dialog.Record->setText("ckBuy", "1");
        dialog.Record->setText("memoRemark", QStringLiteral("医院和药房"));
    }
    // QComboBox sends activated() for a user's choice but not for setCurrentIndex(), so the helper
    // sends it by hand. The assertion leaves this helper alone, not the calling test; it keeps an
    // index of -1 from being selected.
    static void choose(TFrmUniUnionOrgEdit& dialog, const QString& typeId)
    {
        auto* types = child<ImageComboBox>(&dialog, "ed_orgtype");
        const int index = types->findData(typeId);
        ASSERT_GE(index, 0) << typeId.toStdString();
        types->setCurrentIndex(index);
        emit types->activated(index); // the drop-down closing on an item
    }
    static void save(TFrmUniUnionOrgEdit& dialog)
    {
        child<QPushButton>(&dialog, "BtnSave")->click();
    }
};

TEST_F(UniUnionOrgEdit, ShowsTheGroupsLiveTypesAndFixesTheOrganisation)
{
    TFrmUniUnionOrgEdit dialog;
    fill(dialog);
    dialog.show();
    auto* types = child<ImageComboBox>(&dialog, "ed_orgtype");
    ASSERT_EQ(types->count(), 2); // the deleted type is not offered
    EXPECT_EQ(types->itemText(0), "采购方");
    EXPECT_EQ(types->itemText(1), "供货方");
    // fill() passed T1 without a name, so this name was looked up in the loaded list.
    EXPECT_EQ(dialog.OrgTypeName(), "采购方");
    // An edit may change the type but not the organisation, so both the name box and its picker
    // button are locked.
    EXPECT_TRUE(child<QLineEdit>(&dialog, "edOrgName")->isReadOnly());
    EXPECT_FALSE(child<QToolButton>(&dialog, "edOrgNameButton")->isEnabled());
}

TEST_F(UniUnionOrgEdit, ChoosingATypeShowsItsRolesAndSavingStoresIt)
{
    TFrmUniUnionOrgEdit dialog;
    fill(dialog);
    dialog.show();
    choose(dialog, QStringLiteral("T2"));
    // fill() ticked ckBuy, so the cleared tick shows that the chosen type replaces the earlier
    // roles instead of adding to them.
    EXPECT_FALSE(dialog.Record->isChecked("ckBuy"));
    EXPECT_TRUE(dialog.Record->isChecked("ckSale"));
    EXPECT_TRUE(dialog.Record->isChecked("ckSend"));
    EXPECT_FALSE(dialog.Record->isChecked("ckAdmin"));
    EXPECT_EQ(dialog.Record->text("memoRemark"), "生产和商业企业");
    EXPECT_EQ(dialog.OrgTypeId, "T2");
    EXPECT_EQ(dialog.OrgTypeName(), "供货方");

    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The stored row is read as well, because an accepted dialog alone would not prove that T2
    // reached the table.
    EXPECT_EQ(storedRows("SELECT ORG_TYPE_ID FROM UNI_ORG WHERE UNION_ID='U1' AND ORG_ID='O1'"),
              QStringList({"T2"}));
}

// Here a scripted server stands in for the real one, so a test can inspect the request and choose
// the answer code.
class UniUnionOrgEditPost : public UniUnionOrgEdit {
protected:
    void SetUp() override
    {
        UniUnionOrgEdit::SetUp();
        // The address is set after the base set-up, so nothing done there can put another one
        // back.
        useServer(scripted.address());
    }
    // With any set to false the answer still describes all nine columns but has no rows, so the
    // dialog meets an empty list and not a failed query.
    void answerTypes(bool any)
    {
        json rows = json::array();
        // Values are matched to the columns below by position. Nine strings cannot be read as a
        // key and a value, so the braces become one nested array, which is one row.
        if (any)
            rows.push_back({"T5", "U1", "新类型", "1", "1", "0", "0", "说明", "1"});
        scripted.enqueueJson("VelmoraSelectServlet",
                             ScriptedServer::queryAnswer(
                                 static_cast<int>(rows.size()),
                                 json::array({{{"name", "ORG_TYPE_ID"}, {"type", "string"}},
                                              {{"name", "UNION_ID"}, {"type", "string"}},
                                              {{"name", "ORG_TYPE_NAME"}, {"type", "string"}},
                                              {{"name", "BUYER_FLAG"}, {"type", "string"}},
                                              {{"name", "SALER_FLAG"}, {"type", "string"}},
                                              {{"name", "SENDER_FLAG"}, {"type", "string"}},
                                              {{"name", "ADMIN_FLAG"}, {"type", "string"}},
                                              {{"name", "REMARK"}, {"type", "string"}},
                                              {{"name", "LAST_OPERATE"}, {"type", "string"}}}),
                                 rows));
    }
    // For code "1" the body is {"results": [[["RESULT_CODE", "1"]]]}. The explicit json::array
    // calls matter: a plain braced list of name and value pairs would turn into an object.
    void answerPost(const std::string& code)
    {
        scripted.enqueueJson(
            "VelmoraServlet",
            {{"results", json::array({json::array({json::array({"RESULT_CODE", code})})})}});
    }
    ScriptedServer scripted;
};

TEST_F(UniUnionOrgEditPost, PostsTheGroupTheOrganisationAndTheNewType)
{
    answerTypes(true);
    answerPost("1");
    TFrmUniUnionOrgEdit dialog;
    fill(dialog);
    dialog.show();
    choose(dialog, QStringLiteral("T5"));
    save(dialog);
    // One request loads the types and one saves, so choosing a type sends nothing.
    ASSERT_EQ(scripted.requestCount(), 2);
    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniUnionOrg");
    EXPECT_EQ(sent["methodName"], "insert_update_UniUnionOrg");
    // The row is an array of pairs, and arrays compare in order, so this fixes the order of the
    // fields as well as their values.
    EXPECT_EQ(
        sent["params"],
        json::array({json::array(
            {json::array({"UNION_ID", "U1"}), json::array({"ORG_ID", "O1"}),
             json::array({"ORG_TYPE_ID", "T5"}), json::array({"LAST_USER", "张三"}),
             json::array({"LOG_USER_ID", "U001"}), json::array({"LOG_USER_NAME", "张三"})})}));
}

TEST_F(UniUnionOrgEditPost, WithoutTypesTheOpenersValueIsPosted)
{
    answerTypes(false);
    answerPost("1");
    TFrmUniUnionOrgEdit dialog;
    fill(dialog);
    dialog.show();
    EXPECT_EQ(child<ImageComboBox>(&dialog, "ed_orgtype")->count(), 0);
    save(dialog);
    // Index 0 is the first row and 2 its third pair. With nothing to choose from, the T1 set by
    // fill() must survive and not be posted as blank.
    EXPECT_EQ(scripted.lastRequest().json()["params"][0][2], json::array({"ORG_TYPE_ID", "T1"}));
}

TEST_F(UniUnionOrgEditPost, AnythingButOneSaysTheSaveFailed)
{
    const struct {
        const char* code;
        const char* box;
    } cases[] = {{"0", "info|保存失败！|提示"}, {"-1", "info|保存失败！|提示"}, {"1", ""}};
    // Every pass uses up one type answer and one post answer and needs a dialog with a fresh
    // result, so all three are made anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        boxes->clear();
        answerTypes(true);
        answerPost(c.code);
        TFrmUniUnionOrgEdit dialog;
        fill(dialog);
        dialog.show();
        save(dialog);
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        // The QString makes this a comparison of text; two const char pointers would be compared
        // by address.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, QString(c.code) == "1");
    }

    boxes->clear();
    answerTypes(true);
    // This answer has an error text and status 422 in place of a RESULT_CODE. The server's words
    // must reach the user, but the text around them is left open, hence contains() below.
    scripted.enqueueJson("VelmoraServlet", {{"error", "成员不存在"}}, 422);
    TFrmUniUnionOrgEdit dialog;
    fill(dialog);
    dialog.show();
    save(dialog);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Info);
    EXPECT_TRUE(boxes->last().text.contains(QStringLiteral("成员不存在")));
    // Rejected is also the value a QDialog starts with, so this says that the dialog was not
    // accepted, not that it was closed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
