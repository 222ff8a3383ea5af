/*
 * Collects user code and password and tries them against the server while the dialog stays open. A
 * refusal is shown in the dialog and can be followed by another try; only success accepts it, with
 * the token and operator left in m_result for the caller.
 */
#include "host/SignInDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SignInDialog::SignInDialog(const QString& serverUrl, const QString& userCode, QWidget* parent)
    : QDialog(parent), m_serverUrl(serverUrl)
{
    setWindowTitle(QStringLiteral("登录"));
    m_userCode = new QLineEdit(userCode);
    m_userCode->setObjectName(QStringLiteral("edUserCode"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_message->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器"), new QLabel(serverUrl));
    form->addRow(QStringLiteral("用户编码"), m_userCode);
    form->addRow(QStringLiteral("密码"), m_password);

    auto* buttons = new QDialogButtonBox;
    m_signIn = buttons->addButton(QStringLiteral("登录"), QDialogButtonBox::AcceptRole);
    m_signIn->setObjectName(QStringLiteral("btnSignIn"));
    m_signIn->setDefault(true); // Enter signs in
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // Leads to trySignIn() and not to accept(), so that the button alone cannot close the dialog
    // as a success.
    connect(buttons, &QDialogButtonBox::accepted, this, &SignInDialog::trySignIn);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The fields were created without a parent; this layout makes them children of the dialog,
    // which then frees them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    (userCode.isEmpty() ? m_userCode : m_password)->setFocus();
}

void SignInDialog::setRenewing()
{
    setWindowTitle(QStringLiteral("重新登录"));
    // The user code has to be given to the constructor in this case, since an empty one could not
    // be filled in any more.
    m_userCode->setReadOnly(true);
    m_message->setText(QStringLiteral("登录已超时或已结束，请重新输入密码后点击“登录”；"
                                      "点击“取消”则放弃这次操作。"));
    m_password->setFocus();
}

void SignInDialog::trySignIn()
{
    if (m_userCode->text().trimmed().isEmpty()) {
        m_message->setText(QStringLiteral("请输入用户编码！"));
        m_userCode->setFocus();
        return;
    }
    m_signIn->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Spaces around the user code are dropped, but the password is sent exactly as typed.
    m_result = signInToServer(m_serverUrl, m_userCode->text().trimmed(), m_password->text());
    // Each override cursor needs its own restore, done here before success and failure part.
    QApplication::restoreOverrideCursor();
    m_signIn->setEnabled(true);
    if (m_result.ok) {
        m_password->clear();
        accept();
        return;
    }
    m_message->setText(m_result.error);
    // With the old password selected, typing replaces it at once.
    m_password->selectAll();
    m_password->setFocus();
}
