/*
 * Picks the text an operator reads for a refused call, in three steps that each end the search: a
 * server text with Chinese in it is returned as it is, an English one with a known beginning gets
 * fixed words and advice, and what is left gets words chosen by HTTP status. The tables are
 * constants built at start-up, and nothing is kept between calls.
 */
#include "admin/common/server/ServerMessages.h"

namespace {

// Must stay above kKnown: constants of one source file are initialised in order, and the table
// copies this text.
const QString kNarrowDown =
    QStringLiteral("请缩小查询范围（如缩短日期区间、输入更多条件）后再试。");
const QString kSaveInParts = QStringLiteral("请减少一次保存的行数，分批保存。");

struct KnownRefusal {
    const char* beginning; // of the server's text
    QString words;
    QString advice; // what to do, after the words
};

// The server's bounds, as its query and business servlets word them.
const KnownRefusal kKnown[] = {
    {"a LIKE pattern may be at most", QStringLiteral("查询条件中的文字过长，请缩短后再查询。"), {}},
    {"statement stopped: it ran longer than",
     QStringLiteral("查询用时过长，服务器已停止这次查询。"), kNarrowDown},
    {"the answer would hold more than", QStringLiteral("查询结果的行数过多。"), kNarrowDown},
    {"the answer would be larger than", QStringLiteral("查询结果的数据量过大。"), kNarrowDown},
    {"a value of the statement would be longer than", QStringLiteral("查询结果中的数据过长。"),
     kNarrowDown},
    {"a post may have at most", QStringLiteral("一次提交的行数过多。"), kSaveInParts},
    {"request body too large", QStringLiteral("一次提交的数据过多。"), kSaveInParts},
    {"request body exceeds", QStringLiteral("一次提交的数据过多。"), kSaveInParts},
    {"too many large requests at once", QStringLiteral("服务器正忙，请稍后再试。"), {}},
};

// One character from U+4E00 to U+9FFF is enough; Chinese punctuation alone does not count, and
// empty text gives false.
bool isChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

QString statusWords(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("未登录或登录已超时，请重新登录工作台。");
    case 403:
        return QStringLiteral("服务器拒绝了这次请求，请在工作台中重新操作。");
    case 404:
        return QStringLiteral(
            "服务器没有这项功能，请确认工作台与服务器的版本一致，或联系系统管理员。");
    case 413:
        return QStringLiteral("一次提交的数据过多。") + kSaveInParts;
    case 429:
        return QStringLiteral("操作过于频繁，请稍后再试。");
    case 503:
        return QStringLiteral("服务器正忙，请稍后再试。");
    case 422:
        return QStringLiteral("服务器无法执行这次查询或保存，请检查输入的内容后重试；"
                              "如仍失败，请联系系统管理员。");
    default:
        // 503 has its own case above, so 500 or 502 lands here, while 400 takes the line below.
        if (status >= 500)
            return QStringLiteral("服务器内部出错，请稍后重试；如仍失败，请联系系统管理员。");
        return QStringLiteral("服务器无法识别这次请求，请重试；如仍失败，请联系系统管理员。");
    }
}

} // namespace

QString OperatorMessage(int httpStatus, const QString& serverMessage)
{
    // Trimmed first, since a leading space or line break would defeat startsWith below.
    const QString message = serverMessage.trimmed();
    if (isChinese(message))
        return message;
    for (const KnownRefusal& known : kKnown)
        if (message.startsWith(QLatin1String(known.beginning)))
            return known.words + known.advice;
    const QString words = statusWords(httpStatus);
    return message.isEmpty() ? words : words + QStringLiteral("（服务器说明：%1）").arg(message);
}
