#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class QAction;
class QPushButton;
class QWidget;

namespace travo::server {
class EmbeddedServer;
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

    // Runs statements on the server's database file.
    void exec(const QString& sql);
    // The first column of the first row, or a null value when there is none.
    QVariant scalar(const QString& sql);

    static QAction* action(QWidget* form, const char* name);
    static QPushButton* button(QWidget* form, const QString& text);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<travo::server::EmbeddedServer> m_server;
};
