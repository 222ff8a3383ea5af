#pragma once

#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The base of every window's and dialog's tests. Each test gets a real platform server on a
// free port over a fresh SQLite file holding the suite's fixture rows; the library's server
// access points at it, the session is signed in as U001/张三, the region cache lives in a
// temporary folder and every message box is recorded in `boxes` (a test that scripts answers
// opens its own MessageBoxRecorder, which takes over while it lives).
//
// A window's suite derives from it and hands over its rows, nothing else:
//
//     const char* const kRows = R"SQL(INSERT INTO BAS_ORG ... ;)SQL";
//
//     class UniUserTest : public WindowFixture {
//     protected:
//         UniUserTest() : WindowFixture(kRows) { }
//     };
//
// Its tests then open the window, find its parts with child<T>, action and button, drive a
// modal dialog with DriveModal<Dialog>(open, act) (ModalDriver.h, included here), check what
// the server stored with scalar or storedRows, and point the library at a ScriptedServer
// with useServer for the answers a real server cannot be made to give. A suite that needs
// more set-up overrides SetUp and calls WindowFixture::SetUp() first.
class WindowFixture : public ::testing::Test {
protected:
    // seed: "none" (only the fixture rows) or "demo" (the demo platform under them).
    explicit WindowFixture(std::string fixtureSql, std::string seed = "none");
    ~WindowFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Runs statements on the server's database file; a failure fails the test.
    void exec(const QString& sql);
    // The first column of the first row, read from the database file; a null value when
    // there is none.
    QVariant scalar(const QString& sql) const;
    // Each row the statement gives through the library's server access, its fields' texts
    // joined by "/".
    static QStringList storedRows(const QString& sql);
    // Points the library at another server (a scripted one) for the rest of the test.
    static void useServer(const QString& address) { SoapCtrlSession::use(address); }
    // Signs the library in again as the operator RunParam now names: a test that changes
    // RunParam's user or organisation calls it, since the server attributes posts to the
    // session's operator.
    void signInAsRunParam();

    // The child of that object name and type; a test failure when there is none.
    template <class T> static T* child(const QWidget* form, const char* name)
    {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QAction* action(const QWidget* form, const char* name);
    // The push button with that caption; a test failure when there is none.
    static QPushButton* button(const QWidget* form, const QString& text);

    std::unique_ptr<travo::test::TestServer> server;
    std::unique_ptr<SoapCtrlSession> session;
    std::unique_ptr<MessageBoxRecorder> boxes;
    QTemporaryDir appFolder;

private:
    QString runParamAddress(); // a new session for RunParam's operator, in the address

    std::string m_fixtureSql;
    std::string m_seed;
};

// The one box a step showed, as "kind|text|title" ("" when none, "many" when several).
QString OnlyBox(const MessageBoxRecorder& boxes);
