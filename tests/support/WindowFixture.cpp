#include "tests/support/WindowFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"

WindowFixture::WindowFixture(std::string fixtureSql, std::string seed)
    : m_fixtureSql(std::move(fixtureSql)), m_seed(std::move(seed))
{
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::SetUp()
{
    ASSERT_TRUE(appFolder.isValid());
    if (!Data_Module)
        Data_Module = new TData_Module;
    Data_Module->SetAppFolderForTests(appFolder.path());
    server = std::make_unique<travo::test::TestServer>(m_seed);
    try {
        if (!m_fixtureSql.empty())
            server->exec(m_fixtureSql);
    } catch (const std::exception& error) {
        FAIL() << "fixture rows: " << error.what();
    }
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");
    session = std::make_unique<SoapCtrlSession>(runParamAddress());
    boxes = std::make_unique<MessageBoxRecorder>();
}

QString WindowFixture::runParamAddress()
{
    const auto text = [](const QString& value) { return value.toStdString(); };
    const travo::auth::Operator user{text(RunParam.UserId),   text(RunParam.UserCode),
                                     text(RunParam.UserName), text(RunParam.OrgId),
                                     text(RunParam.OrgAbbr),  text(RunParam.OrgName)};
    return QString::fromStdString(server->signedInUrl(user));
}

void WindowFixture::signInAsRunParam() { useServer(runParamAddress()); }

void WindowFixture::TearDown()
{
    boxes.reset();
    if (Data_Module)
        Data_Module->SetAppFolderForTests({});
    // The session disconnects the client and restores the old address, so it must go before the
    // server.
    session.reset();
    server.reset();
}

void WindowFixture::exec(const QString& sql)
{
    try {
        server->exec(sql.toStdString());
    } catch (const std::exception& error) {
        // This leaves only exec itself; the calling test runs on unless it checks for the failure.
        FAIL() << error.what();
    }
}

QVariant WindowFixture::scalar(const QString& sql) const
{
    try {
        travo::db::Connection connection = travo::db::openReadOnly(server->dbFile());
        travo::db::Statement statement(connection, sql.toStdString());
        // No row and an SQL NULL both give a null value. Anything else comes back as text, so a
        // count of 3 is "3".
        if (!statement.step() || statement.isNull(0))
            return {};
        return QString::fromStdString(statement.text(0));
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        return {};
    }
}

QStringList WindowFixture::storedRows(const QString& sql)
{
    ClientDataSet rows;
    // Goes to whichever server the library points at, so after useServer it asks that one, while
    // scalar still reads this fixture's database.
    SoapCtrl->SQLQuery(sql, 0, 0, &rows, 1);
    QStringList texts;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList fields;
        for (const FieldDef& field : rows.fields())
            fields << rows.asString(field.name);
        texts << fields.join('/');
    }
    return texts;
}

QAction* WindowFixture::action(const QWidget* form, const char* name)
{
    auto* found = form->findChild<QAction*>(QString::fromLatin1(name));
    // Records a failure but does not stop the test, so a caller can still receive null.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPushButton* WindowFixture::button(const QWidget* form, const QString& text)
{
    // With several buttons of the same caption, the first one found is returned.
    for (QPushButton* candidate : form->findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

QString OnlyBox(const MessageBoxRecorder& boxes)
{
    if (boxes.count() == 0)
        return {};
    // Several boxes give "many" instead of the first one's text, so an unexpected extra box fails
    // a comparison.
    if (boxes.count() > 1)
        return QStringLiteral("many");
    const MessageRequest& box = boxes.boxes().front();
    return QString::fromLatin1(MessageKindName(box.kind)) + '|' + box.text + '|' + box.title;
}
