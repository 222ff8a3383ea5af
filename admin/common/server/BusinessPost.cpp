/*
 * Collects parameter rows for one business method, posts them through SoapCtrl and turns result
 * codes into message boxes. addRow() closes each row with the audit values, send() passes on a
 * copy of the rows and wraps the answer, and PostAnswers::show() looks up a code from that answer
 * and picks the box. The audit values come from the shared RunParam.
 */
#include "admin/common/server/BusinessPost.h"

#include "admin/common/server/RunParam.h"
#include "admin/common/server/ServerError.h"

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

QString usualTitle(MessageKind kind)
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
    for (AuditField field : m_audit) {
        // RunParam is read here, when the row is added, not when it is sent.
        const auto [name, value] = auditValue(field);
        m_rows.AddParam(name, value);
    }
    m_rows.PostParams();
}

PostResults BusinessPost::send() const
{
    // The call gets a pointer to a local copy, so this const method does not hand out m_rows,
    // which sentValue() reads when answers are matched to rows.
    TSoapParamsList send = m_rows;
    TSoapParamsList result;
    SoapCtrl->PostDataList(m_className, m_methodName, &send, &result);
    return PostResults(std::move(result));
}

std::optional<PostResults> BusinessPost::sendOrShow() const
{
    // Only ServerError becomes a box; other exceptions pass on to the caller.
    try {
        return send();
    } catch (const ServerError& error) {
        ShowInfoBox(error.message(), QStringLiteral("提示"));
    }
    return std::nullopt;
}

const PostAnswer* PostAnswers::find(const QString& code) const
{
    const PostAnswer* otherwise = nullptr;
    for (const PostAnswer& answer : m_answers) {
        // An exact match wins wherever it stands in the table, so an empty-code row is only
        // remembered until the loop ends.
        if (answer.code == code)
            return &answer;
        if (answer.code.isEmpty())
            otherwise = &answer;
    }
    // With rows "-2" and "", code "5" gets the empty-code row, while "1" gets null and show()
    // returns false.
    return code == QLatin1String("1") ? nullptr : otherwise;
}

bool PostAnswers::show(const QString& code) const
{
    const PostAnswer* answer = find(code);
    if (!answer)
        return false;
    const QString title = answer->title.isEmpty() ? usualTitle(answer->kind) : answer->title;
    switch (answer->kind) {
    case MessageKind::Warning:
        ShowWarningBox(answer->text, title);
        break;
    case MessageKind::Error:
        ShowErrorBox(answer->text, title);
        break;
    case MessageKind::Info:
    case MessageKind::Question:
        ShowInfoBox(answer->text, title);
        break;
    }
    return true;
}
