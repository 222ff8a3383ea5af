// The window kit's declarations: actions and their enable rules, record forms, business posts
// with their answer tables (over real HTTP to an in-process scripted server).

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordForm.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/ServerError.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Builds an open data set whose rows are posted and named 名称0, 名称1 and so on, with FLAG left
// unset. The owner frees it. Zero rows gives an open but empty set, which is a different case from
// a closed one.
ClientDataSet* namesSet(QObject* owner, int rows)
{
    auto* set = new ClientDataSet(owner);
    set->createDataSet({FieldDef{QStringLiteral("NAME")}, FieldDef{QStringLiteral("FLAG")}});
    for (int i = 0; i < rows; ++i) {
        set->append();
        set->setValue(QStringLiteral("NAME"), QStringLiteral("名称%1").arg(i));
        set->post();
    }
    return set;
}

TEST(ActionTable, AnActionNeedingRowsFollowsItsDataSetAndNeverRunsWhileDisabled)
{
    QWidget form;
    ClientDataSet* rows = namesSet(&form, 0);
    // Both variables are captured by reference, so the test can change the condition and count the
    // runs after the actions are built.
    bool extra = true;
    int runs = 0;
    ActionTable actions(&form);
    // An entry without a data set or condition is enabled from the start; the next one needs both
    // a row and a true condition.
    QAction* always = actions.add({"ActNew", QStringLiteral("新增"), [&] { ++runs; }});
    QAction* needsRow = actions.add(
        {"ActDelete", QStringLiteral("删除"), [&] { ++runs; }, rows, [&] { return extra; }});
    EXPECT_EQ(needsRow->objectName(), QStringLiteral("ActDelete"));
    EXPECT_EQ(needsRow->text(), QStringLiteral("删除"));
    EXPECT_TRUE(always->isEnabled());
    EXPECT_FALSE(needsRow->isEnabled());
    needsRow->trigger();
    EXPECT_EQ(runs, 0) << "a trigger while disabled does nothing";

    rows->append();
    rows->post();
    EXPECT_TRUE(needsRow->isEnabled()) << "a new row enables it at once";
    extra = false;
    // A plain bool sends no signal, so the table must be told to look again. Changes in the data
    // set need no such call, as the append above and the delete below show.
    actions.refresh();
    EXPECT_FALSE(needsRow->isEnabled()) << "the extra condition narrows the rule";
    // Restored first, so that the delete alone can be what disables the action.
    extra = true;
    actions.refresh();
    rows->deleteCurrent();
    EXPECT_FALSE(needsRow->isEnabled()) << "removing the last row disables it";
    rows->close();
    EXPECT_FALSE(needsRow->isEnabled());
    always->trigger();
    EXPECT_EQ(runs, 1);
}

// Qt does not support exceptions passing through signal delivery, so the table has to catch what a
// handler throws. The text of the ServerError becomes the text of the box.
TEST(ActionTable, AFailingHandlerIsReportedNotRaised)
{
    QWidget form;
    MessageBoxRecorder boxes;
    ActionTable actions(&form);
    QAction* failing = actions.add({"ActionQuery", QStringLiteral("查询"),
                                    [] { throw ServerError(QStringLiteral("无法连接服务器")); }});
    failing->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无法连接服务器"));
}

// The three fields differ on purpose: edCode has no data set field and is reached by object name
// only, edName answers to either name, and ckFlag is a check box. Their order counts, because the
// required check reports the first empty one.
QList<RecordField> sampleFields()
{
    return {RecordField::line(QStringLiteral("编码："), "edCode")
                .required(QStringLiteral("请输入编码！")),
            RecordField::line(QStringLiteral("名称："), "edName", QStringLiteral("NAME"))
                .maxLength(4)
                .required(QStringLiteral("请输入名称！"), MessageKind::Warning),
            RecordField::check(QStringLiteral("启用"), "ckFlag", QStringLiteral("FLAG"))};
}

TEST(RecordForm, LoadsStoresAndChecksItsFieldsInDeclarationOrder)
{
    QWidget dialog;
    RecordForm record(&dialog, sampleFields());
    EXPECT_EQ(record.lineEdit(QStringLiteral("NAME")), record.lineEdit(QStringLiteral("edName")))
        << "found by field or by object name";
    EXPECT_EQ(record.lineEdit(QStringLiteral("edName"))->maxLength(), 4);

    // namesSet leaves FLAG unset, so it is set to 1 here to prove that loading ticks the box.
    ClientDataSet* rows = namesSet(&dialog, 1);
    rows->edit();
    rows->setValue(QStringLiteral("FLAG"), QStringLiteral("1"));
    rows->post();
    record.load(*rows);
    EXPECT_EQ(record.text(QStringLiteral("edName")), QStringLiteral("名称0"));
    EXPECT_TRUE(record.checkBox(QStringLiteral("ckFlag"))->isChecked());
    EXPECT_TRUE(record.text(QStringLiteral("edCode")).isEmpty()) << "no field: not loaded";

    MessageBoxRecorder boxes;
    EXPECT_FALSE(record.checkRequired());
    EXPECT_EQ(boxes.last().text, QStringLiteral("请输入编码！")) << "the first empty one";
    record.setText(QStringLiteral("edCode"), QStringLiteral("  "));
    EXPECT_FALSE(record.checkRequired()) << "blanks are empty";
    record.setText(QStringLiteral("edCode"), QStringLiteral("01"));
    record.clear(QStringLiteral("NAME"));
    EXPECT_FALSE(record.checkRequired());
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请输入名称！"));
    // NAME is still empty at this point, and the check passes because it looks at edCode only.
    EXPECT_TRUE(record.checkRequired({QStringLiteral("edCode")})) << "only the keys asked for";

    record.setText(QStringLiteral("NAME"), QStringLiteral(" 新名 "));
    record.setText(QStringLiteral("ckFlag"), QStringLiteral("0"));
    // The caller opens the edit before store and posts after it. Setting the check box to the text
    // 0 unticks it, and that is stored as 0.
    rows->edit();
    record.store(*rows);
    rows->post();
    EXPECT_EQ(rows->asString(QStringLiteral("NAME")), QStringLiteral("新名")) << "stored trimmed";
    EXPECT_EQ(rows->asString(QStringLiteral("FLAG")), QStringLiteral("0"));
    // Values taken straight from the form are trimmed as well: the edit holds 新名 with blanks
    // around it and the row holds it without.
    EXPECT_EQ(record.row({QStringLiteral("FLAG"), QStringLiteral("NAME")}),
              RecordForm::Row({{QStringLiteral("FLAG"), QStringLiteral("0")},
                               {QStringLiteral("NAME"), QStringLiteral("新名")}}));
}

class BusinessPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RunParam is global and supplies the audit fields of each post, so it is saved here and
        // put back in TearDown to keep this user out of other tests.
        saved = RunParam;
        RunParam.UserId = QStringLiteral("U001");
        RunParam.UserName = QStringLiteral("张三");
    }
    void TearDown() override { RunParam = saved; }
    // Queues one reply with a result row per code, and must run before the send that consumes it.
    // NEW_ID is the code with an N in front, so code -1 gives N-1 and a test can tell which row it
    // is reading.
    void answer(const std::vector<std::string>& codes)
    {
        json rows = json::array();
        for (const std::string& code : codes)
            rows.push_back(json::array(
                {json::array({"RESULT_CODE", code}), json::array({"NEW_ID", "N" + code})}));
        server.enqueueJson("VelmoraServlet", {{"results", rows}});
    }

    TRunParam saved;
    ScriptedServer server;
    // Must stay below server: members are built in declaration order, and the session takes the
    // server's address.
    SoapCtrlSession session{server.address()};
};

TEST_F(BusinessPostTest, EachRowEndsWithTheSessionsAuditFieldsInTheMethodsOrder)
{
    answer({"1", "-1"});
    BusinessPost post(QStringLiteral("com.business.admin.UniUnion"),
                      QStringLiteral("delete_UniUnion"), kLastAndLogUser);
    post.addRow({{QStringLiteral("UNION_ID"), QStringLiteral("12")}});
    post.addRow({{QStringLiteral("UNION_ID"), QStringLiteral("13")}});
    // Rows count from 0, the name is matched without regard to case, and the value can be read
    // before anything is sent.
    EXPECT_EQ(post.sentValue(1, QStringLiteral("union_id")), QStringLiteral("13"));
    const PostResults results = post.send();

    // Both rows travel in a single request.
    ASSERT_EQ(server.requests().size(), 1u);
    const json sent = server.requests().front().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniUnion");
    EXPECT_EQ(sent["methodName"], "delete_UniUnion");
    // Fields are sent as an array of name and value pairs, so this comparison checks their order
    // too. The row's own field comes first, then the audit fields: LAST_USER and LOG_USER_NAME
    // carry the user name, LOG_USER_ID the id.
    EXPECT_EQ(sent["params"][1], json::parse(R"([["UNION_ID","13"],["LAST_USER","张三"],
        ["LOG_USER_ID","U001"],["LOG_USER_NAME","张三"]])"));
    ASSERT_EQ(results.count(), 2);
    // Result rows line up with the rows sent, and one can fail while another succeeds: code 1 is a
    // success, -1 is not.
    EXPECT_TRUE(results.succeeded(0));
    EXPECT_FALSE(results.succeeded(1));
    EXPECT_EQ(results.value(1, QStringLiteral("NEW_ID")), QStringLiteral("N-1"));
}

TEST_F(BusinessPostTest, AnswerTablesShowTheCodesBoxAndSayWhetherItWasARefusal)
{
    // The title is optional: without one it follows the kind, 警告 for a warning and 错误 for an
    // error, while -2 brings its own.
    const PostAnswers answers{
        {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("该产品已存在！")},
        {QStringLiteral("0"), MessageKind::Error, QStringLiteral("产品移入失败！")},
        {QStringLiteral("-2"), MessageKind::Info, QStringLiteral("机构已存在！"),
         QStringLiteral("系统提示")}};
    struct Case {
        const char* code;
        bool refused;
        QString box;
    };
    // Codes 1 and 9 have no entry, so no box appears and the call returns false. False therefore
    // means that the table did not list the code, not that the post succeeded.
    for (const Case& c : {Case{"-1", true, "warning|该产品已存在！|警告"},
                          Case{"0", true, "error|产品移入失败！|错误"},
                          Case{"-2", true, "info|机构已存在！|系统提示"}, Case{"1", false, ""},
                          Case{"9", false, ""}}) {
        SCOPED_TRACE(c.code);
        // A new recorder for each case keeps an earlier box from being counted again.
        MessageBoxRecorder boxes;
        EXPECT_EQ(ShowPostAnswer(answers, QString::fromLatin1(c.code)), c.refused);
        const QString shown =
            boxes.count() == 0 ? QString()
                               : QStringLiteral("%1|%2|%3")
                                     .arg(QString::fromLatin1(MessageKindName(boxes.last().kind)),
                                          boxes.last().text, boxes.last().title);
        EXPECT_EQ(shown, c.box);
    }
}

TEST_F(BusinessPostTest, ATransportFailureRaisesOrIsShownAsInformation)
{
    // Queued twice because each send uses up one answer: the first is for the plain send, the
    // second for the one that shows its failure.
    server.enqueueJson("VelmoraServlet", {{"error", "数据库忙"}}, 422);
    server.enqueueJson("VelmoraServlet", {{"error", "数据库忙"}}, 422);
    BusinessPost post(QStringLiteral("com.business.admin.UniUnionOrg"),
                      QStringLiteral("delete_UniOrg"), kLogUser);
    post.addRow({{QStringLiteral("ORG_ID"), QStringLiteral("O1")}});
    EXPECT_THROW(post.send(), ServerError);
    MessageBoxRecorder boxes;
    // The same failure now gives an empty result instead of an exception. The server's error text
    // reaches the user in an information box, not an error box.
    EXPECT_FALSE(SendShowingFailure(post).has_value());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Info);
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据库忙"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示"));
}

} // namespace
