#pragma once

#include "admin/common/server/MessageKind.h"
#include "admin/common/server/SoapCtrl.h"

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

// The audit values a business method expects at the end of each row, filled from the session.
enum class AuditField {
    LastUser, // LAST_USER = UserName
    LastUserId, // LAST_USER_ID = UserId
    LogUserId, // LOG_USER_ID = UserId
    LogUserName, // LOG_USER_NAME = UserName
};
using AuditFields = QList<AuditField>;

// The usual tails: most methods end with LOG_USER_ID and LOG_USER_NAME, some put LAST_USER
// first.
inline const AuditFields kLogUser{AuditField::LogUserId, AuditField::LogUserName};
inline const AuditFields kLastAndLogUser{AuditField::LastUser, AuditField::LogUserId,
                                         AuditField::LogUserName};

// What a post answered: one row per answer row.
class PostResults {
public:
    PostResults() = default;
    explicit PostResults(TSoapParamsList rows) : m_rows(std::move(rows)) { }

    int count() const { return m_rows.Count(); }
    QString code(int row = 0) const { return m_rows.GetResultCode(row); }
    QString value(int row, const QString& name) const { return m_rows.GetParamValue(row, name); }
    bool succeeded(int row = 0) const { return code(row) == QLatin1String("1"); }

private:
    TSoapParamsList m_rows;
};

// One post to a business method: the class, the method, rows of named values in the order
// they were added, each closed with the method's audit fields.
//
//     BusinessPost post(kUniUnionClass, "delete_UniUnion", kLastAndLogUser);
//     post.addRow({{"UNION_ID", id}});
//     const PostResults results = post.send();
//
// A failed post, one policy for every window and dialog:
// - The server's verdict arrives as result codes. The caller's PostAnswers table says which
//   message each refusal puts up; a code without a row, and any code but "1", changes
//   nothing on the client.
// - A post that does not arrive (the server down, no answer in time, an HTTP refusal)
//   raises ServerError from send() before anything on the client has changed. It reaches
//   the host's error display through the handler's guard; where the operator reads it at
//   once instead (the edit dialogs' saves, the group and affiliation deletes), the message
//   is shown as "提示" and the dialog or list stays as it was (SendShowingFailure and
//   RunShowingFailure in forms/PostFeedback.h). Nobody catches a post's failure by hand.
// This layer only says what to show; forms/PostFeedback.h shows it.
class BusinessPost {
public:
    using Row = QList<QPair<QString, QString>>;

    BusinessPost(QString className, QString methodName, AuditFields audit);

    void addRow(const Row& values);
    int rowCount() const { return m_rows.Count(); }
    bool isEmpty() const { return m_rows.Count() == 0; }
    // A value of a posted row, as sent (for matching answers to rows).
    QString sentValue(int row, const QString& name) const
    {
        return m_rows.GetParamValue(row, name);
    }

    PostResults send() const;

private:
    QString m_className;
    QString m_methodName;
    AuditFields m_audit;
    TSoapParamsList m_rows;
};

// One result code's message: the box, its text and title ("" = the kind's usual title).
struct PostAnswer {
    PostAnswer(QString resultCode, MessageKind boxKind, QString boxText, QString boxTitle = {})
        : code(std::move(resultCode)), kind(boxKind), text(std::move(boxText)),
          title(std::move(boxTitle))
    {
    }
    QString code;
    MessageKind kind;
    QString text;
    QString title;
};

// A post's answer table, declared once per post:
//
//     const PostAnswers kDeleteAnswers{
//         {"-2", MessageKind::Warning, "该集团存在成员,不能删除！"},
//         {"0", MessageKind::Error, "数据删除失败！"}};
//
// find() gives the code's message, nullptr when it has none. Success ("1") is the caller's
// and codes without a row change nothing, unless a row with the empty code is given: it
// answers every other code but "1". A row's empty title means the kind's usual one.
class PostAnswers {
public:
    PostAnswers(std::initializer_list<PostAnswer> answers) : m_answers(answers) { }
    const PostAnswer* find(const QString& code) const;
    static QString usualTitle(MessageKind kind);

private:
    QList<PostAnswer> m_answers;
};
