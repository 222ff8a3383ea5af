/*
 * Sends posts and turns refusals and failures into message boxes, leaving the caller a plain
 * result to go on with. The functions differ in what they catch: PostAccepted lets exceptions
 * through, SendShowingFailure stops ServerError, and RunShowingFailure stops whatever derives from
 * std::exception.
 */
#include "admin/common/forms/PostFeedback.h"

#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/server/ServerError.h"

#include <exception>

bool ShowPostAnswer(const PostAnswers& answers, const QString& code)
{
    const PostAnswer* answer = answers.find(code);
    if (!answer)
        return false;
    const QString title =
        answer->title.isEmpty() ? PostAnswers::usualTitle(answer->kind) : answer->title;
    switch (answer->kind) {
    case MessageKind::Warning:
        ShowWarningBox(answer->text, title);
        break;
    case MessageKind::Error:
        ShowErrorBox(answer->text, title);
        break;
    // No answer is awaited here, so a question is shown as a plain information box.
    case MessageKind::Info:
    case MessageKind::Question:
        ShowInfoBox(answer->text, title);
        break;
    }
    return true;
}

bool PostAccepted(const BusinessPost& post, const QString& refusal)
{
    if (post.send().succeeded())
        return true;
    ShowInfoBox(refusal, QStringLiteral("提示"));
    return false;
}

// A refusal by the server still comes back as results, so the caller has to check them as well as
// the optional.
std::optional<PostResults> SendShowingFailure(const BusinessPost& post)
{
    try {
        return post.send();
    } catch (const ServerError& error) {
        ShowInfoBox(error.message(), QStringLiteral("提示"));
    }
    return std::nullopt;
}

bool RunShowingFailure(const std::function<void()>& save)
{
    try {
        save();
        return true;
    } catch (const std::exception& error) {
        ShowInfoBox(QString::fromUtf8(error.what()), QStringLiteral("提示"));
    }
    return false;
}
