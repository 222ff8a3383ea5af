#pragma once

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class QAction;
class QPushButton;
class QWidget;

class SoapCtrlSession;

namespace travo::test {
class TestServer;
}

// A real platform server on a free port over a temporary SQLite file, seeded with a small
// group tree, organisations, member types and products; the library's server access points
// at it and the session is signed in.
class UnionFixture : public ::testing::Test {
protected:
    UnionFixture();
    ~UnionFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Runs fixture statements on the server's database file.
    void exec(const QString& sql);
    // The first column of the first row, or a null value when there is none.
    QVariant scalar(const QString& sql);

    static QAction* action(QWidget* form, const char* name);
    static QPushButton* button(QWidget* form, const QString& text);

private:
    std::unique_ptr<travo::test::TestServer> m_server;
    std::unique_ptr<SoapCtrlSession> m_session;
};
