#pragma once

#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Rows every dialog test starts from: six regions, seven organisations (one disabled, one
// with a quote in its name), two groups, their member types and members.
const char* DialogFixtureSql();

// A real server over a fresh database holding the fixture rows; the library talks to it,
// the session is signed in as U001/张三, the region cache lives in a temporary folder and
// every message box is recorded.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql) { server->exec(sql.toStdString()); }
    // Each row the statement gives through the library's server access, its fields' texts
    // joined by "/".
    static QStringList storedRows(const QString& sql);
    // Points the library at another server (a scripted one) for the rest of the test.
    static void useServer(const QString& address) { SoapCtrlSession::use(address); }

    template <class T> static T* child(const QWidget* form, const char* name)
    {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<travo::test::TestServer> server;
    std::unique_ptr<SoapCtrlSession> session;
    std::unique_ptr<MessageBoxRecorder> boxes;
    QTemporaryDir appFolder;
};

// The one box a step showed, as "kind|text|title" ("" when none, "many" when several).
QString OnlyBox(const MessageBoxRecorder& boxes);
