// Server access over real HTTP to an in-process scripted server.

#include "admin/common/server/SoapCtrl.h"
#include "admin/common/data/ClientDataSet.h"
#include "tests/support/ScriptedServer.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

using nlohmann::json;

// These names pick the queue an answer goes into. They have to match the servlet names given to
// `SetServletURL`, or a call would not meet the answer prepared for it.
const std::string Select = "VelmoraSelectServlet";
const std::string Business = "VelmoraServlet";

// One column is described although no rows follow, because an empty column list counts as a
// failure. The total is independent of the rows, so a test can use it to tell one answer from
// another.
json emptyAnswer(int total)
{
    return ScriptedServer::queryAnswer(
        total, json::array({{{"name", "DUMMY"}, {"type", "string"}}}), json::array());
}

class SoapCtrlTest : public ::testing::Test {
protected:
    // `server` is declared before `soap`, so its address is already known here, and `soap` is
    // destroyed first.
    SoapCtrlTest()
    {
        soap.SetServletURL(server.address(), "VelmoraSelectServlet", "VelmoraServlet",
                           "VelmoraServlet");
    }

    // The message of the ServerError the call raises, or nothing when it raises none.
    template <class F> std::optional<QString> serverErrorOf(F call)
    {
        // Only `ServerError` is caught. Any other exception passes through and fails the test,
        // which is how the tests notice an error of the wrong type.
        try {
            call();
        } catch (const ServerError& e) {
            return e.message();
        }
        return std::nullopt;
    }

    ScriptedServer server;
    TSoapCtrl soap;
};

TEST_F(SoapCtrlTest, QueryKeepsColumnTypesAndNulls)
{
    // The total of 123 differs from the two rows sent, so the check below shows that the result
    // comes from the total and not from the row count. The second row has nulls in the three
    // columns that are not strings.
    server.enqueueJson(Select, ScriptedServer::queryAnswer(
                                   123,
                                   json::array({{{"name", "UNION_ID"}, {"type", "string"}},
                                                {{"name", "QTY"}, {"type", "integer"}},
                                                {{"name", "PRICE"}, {"type", "number"}},
                                                {{"name", "CREATE_DATE"}, {"type", "datetime"}}}),
                                   json::array({{"12", 7, 1.5, "2026-12-01 08:30:00"},
                                                {"13", nullptr, nullptr, nullptr}})));
    ClientDataSet cds;
    const int total = soap.SQLQuery("SELECT * FROM UNI_UNION", 2, 50, &cds, 2);

    EXPECT_EQ(total, 123);
    const json sent = server.lastRequest().json();
    EXPECT_EQ(server.lastRequest().path, "/VelmoraSelectServlet");
    EXPECT_EQ(server.lastRequest().contentType, "application/json");
    // Compares the whole body, so a field too many fails as surely as one missing.
    EXPECT_EQ(sent, json({{"sql", "SELECT * FROM UNI_UNION"},
                          {"pageNum", 2},
                          {"pageSize", 50},
                          {"queryType", 2}}));

    ASSERT_EQ(cds.fields().size(), 4);
    EXPECT_EQ(cds.fields()[0].type, FieldType::String);
    EXPECT_EQ(cds.fields()[1].type, FieldType::Integer);
    EXPECT_EQ(cds.fields()[2].type, FieldType::Number);
    EXPECT_EQ(cds.fields()[3].type, FieldType::DateTime);
    ASSERT_EQ(cds.recordCount(), 2);
    cds.first();
    EXPECT_EQ(cds.value("UNION_ID"), QVariant(QStringLiteral("12")));
    EXPECT_EQ(cds.value("QTY").toLongLong(), 7);
    EXPECT_DOUBLE_EQ(cds.value("PRICE").toDouble(), 1.5);
    // The text of the answer has become a real date and time, checked in its two halves.
    const QDateTime created = cds.value("CREATE_DATE").toDateTime();
    EXPECT_EQ(created.date(), QDate(2026, 12, 1));
    EXPECT_EQ(created.time(), QTime(8, 30, 0));
    cds.next();
    // The id stays text although it looks like a number, and the nulls after it stay null instead
    // of turning into 0 or an empty date.
    EXPECT_EQ(cds.asString("UNION_ID"), "13");
    EXPECT_TRUE(cds.isNull("QTY"));
    EXPECT_TRUE(cds.isNull("PRICE"));
    EXPECT_TRUE(cds.isNull("CREATE_DATE"));
}

TEST_F(SoapCtrlTest, PostSendsRowsInOrderAndReadsResults)
{
    // A row is a list of name and value pairs, not an object, which keeps the order of the
    // parameters. The rows sent have the same form.
    const json firstRow =
        json::array({json::array({"RESULT_CODE", "1"}), json::array({"UNION_ID", "77"})});
    const json secondRow = json::array({json::array({"RESULT_CODE", "-1"})});
    server.enqueueJson(Business, {{"results", json::array({firstRow, secondRow})}});
    // A leftover row that the call has to remove: the result list must hold exactly the two
    // answered rows afterwards.
    soap.ResultList->AppendRow({{"RESULT_CODE", "stale"}});
    soap.SendList->Clear();
    // A row is opened by `NewParams`, filled by `AddParam` and joins the list only at
    // `PostParams`.
    soap.SendList->NewParams();
    soap.SendList->AddParam("UNION_ID", "12");
    soap.SendList->AddParam("LAST_USER", "张三");
    soap.SendList->PostParams();
    soap.SendList->NewParams();
    soap.SendList->AddParam("UNION_ID", "O'1");
    soap.SendList->PostParams();
    soap.SendList->NewParams(); // opened but never closed: not sent
    soap.SendList->AddParam("UNION_ID", "dropped");
    EXPECT_EQ(soap.SendList->Count(), 2);

    soap.PostDataList("com.business.admin.UniUnion", "delete_UniUnion", soap.SendList,
                      soap.ResultList);

    EXPECT_EQ(server.lastRequest().path, "/VelmoraServlet");
    // Rows and parameters arrive in the order they were added, and the quote in O'1 travels as it
    // is, without being doubled.
    EXPECT_EQ(server.lastRequest().json(),
              json({{"className", "com.business.admin.UniUnion"},
                    {"methodName", "delete_UniUnion"},
                    {"params", json::array({json::array({json::array({"UNION_ID", "12"}),
                                                         json::array({"LAST_USER", "张三"})}),
                                            json::array({json::array({"UNION_ID", "O'1"})})})}}));
    ASSERT_EQ(soap.ResultList->Count(), 2);
    EXPECT_EQ(soap.GetResultCode(0), "1");
    EXPECT_EQ(soap.GetParamValue(0, "UNION_ID"), "77");
    // Parameter names are matched without regard to case.
    EXPECT_EQ(soap.GetParamValue(0, "union_id"), "77");
    EXPECT_EQ(soap.GetResultCode(1), "-1");
    // A row past the end and a name the row does not have both read as empty text, so callers need
    // not check the range first.
    EXPECT_EQ(soap.GetResultCode(2), "");
    EXPECT_EQ(soap.GetParamValue(1, "UNION_ID"), "");
    // Sending leaves the send list as it was, so its rows can still be read beside the results.
    EXPECT_EQ(soap.SendList->GetParamValue(1, "UNION_ID"), "O'1");
}

TEST_F(SoapCtrlTest, KeepAliveConnectionServesManyCalls)
{
    server.setKeepAlive(true);
    // A standing answer serves any number of calls, where a queued one serves a single call.
    server.setStanding(Select, {200, emptyAnswer(0).dump()});
    ClientDataSet cds;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(soap.SQLQuery("SELECT 1 FROM DUAL", 0, 0, &cds, 1), 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 20u);
    // The client's port identifies its connection, so one port across all 20 requests means one
    // connection was reused.
    for (const auto& request : requests)
        EXPECT_EQ(request.remotePort, requests.front().remotePort) << "a new connection";
}

TEST_F(SoapCtrlTest, DisconnectDropsTheConnectionAndTheNextCallOpensANewOne)
{
    server.setKeepAlive(true);
    server.setStanding(Select, {200, emptyAnswer(0).dump()});
    ClientDataSet cds;
    EXPECT_EQ(soap.SQLQuery("SELECT 1 FROM DUAL", 0, 0, &cds, 1), 0);
    // Only the connection is dropped. The next call opens another to the address already set, and
    // the call after that reuses it, so the ports run A, B, B.
    soap.Disconnect();
    EXPECT_EQ(soap.SQLQuery("SELECT 1 FROM DUAL", 0, 0, &cds, 1), 0);
    EXPECT_EQ(soap.SQLQuery("SELECT 1 FROM DUAL", 0, 0, &cds, 1), 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[1].remotePort);
    EXPECT_EQ(soap.ServerAddress(), server.address()) << "the address stays";
}

TEST_F(SoapCtrlTest, EveryFailureIsAServerErrorTheOperatorCanRead)
{
    struct Case {
        const char* name;
        ScriptedServer::Answer answer;
        const char* expectedPart;
    };
    const Case cases[] = {
        {"422 with the server's message",
         {422, R"({"error":"ORA-00942: 表或视图不存在"})"},
         "ORA-00942: 表或视图不存在"},
        {"a bound in English",
         {422, R"({"error":"a LIKE pattern may be at most 1000 bytes long"})"},
         "查询条件中的文字过长，请缩短后再查询。"},
        {"the statement deadline",
         {422, R"({"error":"statement stopped: it ran longer than 10000 ms"})"},
         "查询用时过长，服务器已停止这次查询。请缩小查询范围"},
        {"an unknown English refusal",
         {400, R"({"error":"field \"sql\" is empty"})"},
         "服务器无法识别这次请求，请重试；如仍失败，请联系系统管理员。（服务器说明：field"},
        {"busy",
         {503, R"({"error":"too many large requests at once, try again later"})"},
         "服务器正忙，请稍后再试。"},
        {"500 without a body", {500, ""}, "HTTP 500"},
        {"404 with a non-JSON body", {404, "<html>not found</html>"}, "HTTP 404"},
        {"malformed JSON", {200, R"({"total": 1, "columns": [)"}, "不是有效的 JSON"},
        {"not an object", {200, "[1,2]"}, "应答不是对象"},
        {"no total", {200, R"({"columns":[],"rows":[]})"}, "缺少总行数"},
        {"no columns", {200, R"({"total":0,"columns":[],"rows":[]})"}, "缺少列说明"},
        {"repeated column",
         {200, R"({"total":0,"columns":[{"name":"A","type":"string"},)"
               R"({"name":"a","type":"string"}],"rows":[]})"},
         "应答无法识别"},
        {"unknown column type",
         {200, R"({"total":1,"columns":[{"name":"A","type":"blob"}],"rows":[]})"},
         "blob"},
        {"row of the wrong width",
         {200, R"({"total":1,"columns":[{"name":"A","type":"string"}],"rows":[["1","2"]]})"},
         "列数"},
        {"value of the wrong type",
         {200, R"({"total":1,"columns":[{"name":"A","type":"integer"}],"rows":[["x"]]})"},
         "与类型不符"},
        {"bad date",
         {200, R"({"total":1,"columns":[{"name":"D","type":"datetime"}],"rows":[["01/02/2026"]]})"},
         "与类型不符"},
    };
    for (const Case& c : cases) {
        server.enqueue(Select, c.answer);
        ClientDataSet cds;
        cds.createDataSet({{"KEEP", FieldType::String, 10}});
        const auto message = serverErrorOf([&] { soap.SQLQuery("SELECT 1", 1, 20, &cds, 2); });
        ASSERT_TRUE(message.has_value()) << c.name;
        EXPECT_TRUE(message->contains(QString::fromUtf8(c.expectedPart)))
            << c.name << ": " << message->toStdString();
        // A failed query leaves the data set as it was.
        EXPECT_TRUE(cds.hasField("KEEP")) << c.name;
    }
}

TEST_F(SoapCtrlTest, MalformedBusinessAnswersAreServerErrorsAndLeaveNoStaleResults)
{
    // Each body is valid JSON with a wrong shape: a misspelt key, a pair without its value, a
    // number in place of a name, and text in place of the list of rows.
    const char* answers[] = {R"({"result":[]})", R"({"results":[[["RESULT_CODE"]]]})",
                             R"({"results":[[[1,"1"]]]})", R"({"results":"1"})"};
    for (const char* body : answers) {
        server.enqueue(Business, {200, body});
        // Puts a row with code 1 in place before each call. If it survived the failure, a caller
        // could read it as the result of this call.
        soap.ResultList->AppendRow({{"RESULT_CODE", "1"}});
        soap.SendList->Clear();
        EXPECT_TRUE(serverErrorOf([&] {
                        soap.PostDataList("c", "m", soap.SendList, soap.ResultList);
                    }).has_value())
            << body;
        EXPECT_EQ(soap.ResultList->Count(), 0) << body;
        EXPECT_EQ(soap.GetResultCode(0), "") << body;
    }
}

TEST_F(SoapCtrlTest, ServerDownSaysTheServerCannotBeReached)
{
    // A server is started only to learn a port and is gone at the end of the block, so nothing
    // should be listening there when the call is made.
    int closedPort = 0;
    {
        ScriptedServer gone;
        closedPort = gone.port();
    }
    soap.SetServletURL(QStringLiteral("http://127.0.0.1:%1").arg(closedPort),
                       "VelmoraSelectServlet", "VelmoraServlet", "VelmoraServlet");
    ClientDataSet cds;
    const auto message = serverErrorOf([&] { soap.SQLQuery("SELECT 1", 0, 0, &cds, 1); });
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith(QStringLiteral("无法连接服务器"))) << message->toStdString();
    EXPECT_TRUE(message->contains(QString::number(closedPort)));
}

TEST_F(SoapCtrlTest, SlowAnswerTimesOutAndTheNextCallWorks)
{
    soap.SetTimeouts(1000, 200);
    // The first answer is held back for 3000, far beyond the limits of 1000 and 200 set above,
    // while the second is sent at once.
    server.enqueue(Select, {200, emptyAnswer(0).dump(), 3000});
    server.enqueueJson(Select, emptyAnswer(5));
    ClientDataSet cds;
    const auto message = serverErrorOf([&] { soap.SQLQuery("SELECT 1", 0, 0, &cds, 1); });
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->contains(QStringLiteral("没有应答"))) << message->toStdString();
    // The total of 5 belongs to the second answer. A 0 would mean that the late first answer had
    // been taken for this call's.
    EXPECT_EQ(soap.SQLQuery("SELECT 1", 0, 0, &cds, 1), 5);
}

TEST_F(SoapCtrlTest, BusyCursorWhileACallBlocksAndNotAfterwardsEvenOnFailure)
{
    // The GUI thread is blocked in the call while the hook looks at the cursor.
    std::atomic<int> waitCursors = 0;
    server.setOnRequest([&](const ScriptedServer::Request&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::WaitCursor)
            ++waitCursors;
    });
    // One answer for each way a call can end: success, an HTTP error and an unreadable body. The
    // three calls below take them in turn, hence the 3 at the end.
    server.enqueueJson(Select, emptyAnswer(1));
    server.enqueue(Select, {500, ""});
    server.enqueue(Business, {200, "not json"});
    ClientDataSet cds;
    soap.SQLQuery("SELECT 1", 0, 0, &cds, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_THROW(soap.SQLQuery("SELECT 1", 0, 0, &cds, 1), ServerError);
    // The cursor has to be restored while the exception is on its way out too, otherwise the
    // application would keep showing itself as busy.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_THROW(soap.PostDataList("c", "m", soap.SendList, soap.ResultList), ServerError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(waitCursors, 3);
}

TEST_F(SoapCtrlTest, ServletAddressIgnoresATrailingSlashAndKeepsAPathPrefix)
{
    // The answer is stored under the prefixed path, so a call that lost the prefix would not find
    // it. The slash at the end of the address must not give a double one: the path is
    // /travo/VelmoraSelectServlet.
    server.setStanding("travo/VelmoraSelectServlet", {200, emptyAnswer(1).dump()});
    soap.SetServletURL(server.address() + "/travo/", "VelmoraSelectServlet", "VelmoraServlet",
                       "VelmoraServlet");
    ClientDataSet cds;
    EXPECT_EQ(soap.SQLQuery("SELECT 1", 0, 0, &cds, 1), 1);
    EXPECT_EQ(server.lastRequest().path, "/travo/VelmoraSelectServlet");
}

} // namespace
