/*
 * Collects rows of named values for one business method, closes each with audit values from the
 * session, and sends them together through SoapCtrl. Rows are added first, then send() hands back
 * the answer rows. PostAnswers separately turns a result code into the message to show.
 */
#include "admin/common/server/BusinessPost.h"

#include "admin/common/server/RunParam.h"

namespace {

QPair<QString, QString> auditValue(AuditField field)
{
    switch (field) {
    case AuditField::LastUser:
        return {QStringLiteral("LAST_USER"), RunParam.UserName};
    case AuditField::LastUserId:
        return {QStringLiteral("LAST_USER_ID"), RunParam.UserId};
    case AuditField::LogUserId:
        return {QStringLiteral("LOG_USER_ID"), RunParam.UserId};
    case AuditField::LogUserName:
        return {QStringLiteral("LOG_USER_NAME"), RunParam.UserName};
    }
    return {};
}

} // namespace

BusinessPost::BusinessPost(QString className, QString methodName, AuditFields audit)
    : m_className(std::move(className)), m_methodName(std::move(methodName)),
      m_audit(std::move(audit))
{
}

void BusinessPost::addRow(const Row& values)
{
    m_rows.NewParams();
    for (const auto& [name, value] : values)
        m_rows.AddParam(name, value);
    // RunParam is read when the row is added, not when it is sent.
    for (AuditField field : m_audit) {
        const auto [name, value] = auditValue(field);
        m_rows.AddParam(name, value);
    }
    m_rows.PostParams();
}

PostResults BusinessPost::send() const
{
    // PostDataList takes a non-const pointer, so it gets a copy and m_rows stays intact for
    // sentValue().
    TSoapParamsList send = m_rows;
    TSoapParamsList result;
    SoapCtrl->PostDataList(m_className, m_methodName, &send, &result);
    return PostResults(std::move(result));
}

const PostAnswer* PostAnswers::find(const QString& code) const
{
    // An exact match wins wherever it stands in the table. With rows "-2" and "", code "0" gets
    // the empty-code row, while "1" gets nullptr.
    const PostAnswer* otherwise = nullptr;
    for (const PostAnswer& answer : m_answers) {
        if (answer.code == code)
            return &answer;
        if (answer.code.isEmpty())
            otherwise = &answer;
    }
    return code == QLatin1String("1") ? nullptr : otherwise;
}

QString PostAnswers::usualTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("警告");
    case MessageKind::Error:
        return QStringLiteral("错误");
    case MessageKind::Info:
    case MessageKind::Question:
        break;
    }
    return QStringLiteral("提示");
}
