// Run parameters: Base64 of a RunParams XML document, decoded into the session record.

#include "admin/common/server/SoapCtrl.h"
#include "admin/library/LibraryExports.h"
#include "admin/library/LibraryTypes.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The eight fields that come from attributes, in attribute order.
QStringList sessionFields(const TRunParam& p)
{
    // The order must stay that of the attributes in fullXml, because the expected lists are
    // matched by position.
    return {p.UserId, p.UserCode, p.UserName, p.OrgId, p.OrgAbbr, p.OrgName, p.PinCode, p.CaType};
}

QStringList otherFields(const TRunParam& p)
{
    // Nine string fields without an attribute of their own; the numeric Reserved16 and Reserved19
    // can't go into a string list and are checked separately.
    return {p.Reserved4,  p.Reserved8,  p.Reserved9,  p.Reserved10, p.Reserved11,
            p.Reserved13, p.Reserved14, p.Reserved15, p.Reserved18};
}

// Eight null strings. Qt treats a null and an empty string as equal, so either kind of blank field
// matches.
const QStringList noSession(8);

QByteArray base64(const char* xml) { return QByteArray(xml).toBase64(); }

const char* const fullXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<RunParams><RunParam UserId="U0001" UserCode="admin" UserName="营运管理员" )"
    R"(OrgId="O1" OrgAbbr="平台" OrgName="平台营运中心" PinCode="1234" CaType="2"/>)"
    R"(</RunParams>)";

// Runs LibInit with the real application and screen. The record is a local and is gone on return,
// so the tests check the globals that LibInit filled.
void initWith(const QByteArray& runParams, const char* address = "http://127.0.0.1:1",
              int32_t value = 0)
{
    const LibInitParams params{qApp, QGuiApplication::primaryScreen(), address,
                               runParams.constData()};
    LibInit(&params, value);
}

} // namespace

// Decoding reports no error: whatever is wrong with the text, the result is a record with blank
// strings and zero numbers. The names RunParams and RunParam are both required, and a fault ahead
// of the element means that nothing is read.
TEST(DecodeRunParams, UnusableTextLeavesTheSessionEmpty)
{
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"empty text", ""},
        {"not Base64", "not base64 at all!"},
        {"Base64 of no XML", base64("plain words")},
        {"another root", base64(R"(<Params><RunParam UserId="U1"/></Params>)")},
        {"no RunParam element", base64(R"(<RunParams><Param UserId="U1"/></RunParams>)")},
        {"empty root", base64("<RunParams/>")},
        {"element name case differs", base64(R"(<RunParams><runparam UserId="U1"/></RunParams>)")},
        {"fault before the element", base64(R"(<RunParams><<RunParam UserId="U1"/></RunParams>)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRunParam param = DecodeRunParams(c.text);
        EXPECT_EQ(sessionFields(param), noSession);
        EXPECT_EQ(param.Reserved16, 0);
        EXPECT_EQ(param.Reserved19, 0);
    }
}

TEST(DecodeRunParams, CopiesTheEightAttributes)
{
    const TRunParam param = DecodeRunParams(base64(fullXml));
    EXPECT_EQ(sessionFields(param), QStringList({"U0001", "admin", "营运管理员", "O1", "平台",
                                                 "平台营运中心", "1234", "2"}));
    // Attributes must not spill over into the fields that have none.
    EXPECT_EQ(otherFields(param), QStringList(9));
}

// Absent attributes leave their fields empty, and unknown ones such as Extra are ignored. The
// root's name may differ in letter case, although that of RunParam may not.
TEST(DecodeRunParams, FillsOnlyTheAttributesThatAreThere)
{
    const struct {
        const char* what;
        const char* xml;
        QStringList expected;
    } cases[] = {
        {"some attributes, root in other case",
         R"(<runparams><RunParam UserName="张三" OrgName="机构" Extra="x"/></runparams>)",
         {"", "", "张三", "", "", "机构", "", ""}},
        {"first RunParam below the root wins",
         R"(<RUNPARAMS><Info><RunParam UserId="U7"/></Info><RunParam UserId="U8"/></RUNPARAMS>)",
         {"U7", "", "", "", "", "", "", ""}},
        {"document broken after the element keeps what was read",
         R"(<RunParams><RunParam UserId="U9" CaType="1"><oops></RunParams>)",
         {"U9", "", "", "", "", "", "", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sessionFields(DecodeRunParams(base64(c.xml))), c.expected);
    }
}

// The results are globals that outlive the call, so each LibInit has to overwrite what the
// previous one left behind.
TEST(LibInit, FillsSessionServerAndValueAndReplacesAnEarlierSession)
{
    initWith(base64(fullXml), "http://127.0.0.1:18080", 42);
    EXPECT_EQ(RunParam.UserId, QLatin1String("U0001"));
    EXPECT_EQ(RunParam.UserName, QStringLiteral("营运管理员"));
    EXPECT_EQ(ServerURL.Address, QLatin1String("http://127.0.0.1:18080"));
    EXPECT_EQ(HostValue, 42);
    ASSERT_NE(SoapCtrl, nullptr);
    EXPECT_EQ(SoapCtrl->ServerAddress(), QLatin1String("http://127.0.0.1:18080"));
    EXPECT_EQ(ModuleApplication, qApp);
    EXPECT_EQ(ModuleScreen, QGuiApplication::primaryScreen());

    // A later call with unusable parameters replaces every field.
    initWith("%%%");
    // Checks that U0001 and the other values of the first call are gone, not merged with the new
    // ones.
    EXPECT_EQ(sessionFields(RunParam), noSession);
}

// Covers a null record as well as a record whose four members are all null. The second call leaves
// a blank session and a blank address, whatever earlier tests had stored.
TEST(LibInit, NullPointersAreHarmless)
{
    LibInit(nullptr, 1);
    const LibInitParams params{nullptr, nullptr, nullptr, nullptr};
    LibInit(&params, 0);
    EXPECT_EQ(sessionFields(RunParam), noSession);
    EXPECT_EQ(ServerURL.Address, QString());
}
