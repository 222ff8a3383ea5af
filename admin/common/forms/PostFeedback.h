#pragma once

#include "admin/common/server/BusinessPost.h"

#include <functional>
#include <optional>

// What a post's answer or failure shows the operator, by the policy in BusinessPost.h.

// Puts up the code's box from the answer table; true when the code had one (a refusal, which
// stops a walk over several rows).
bool ShowPostAnswer(const PostAnswers& answers, const QString& code);

// Sends the post; any answer but success shows ShowInfoBox(refusal, "提示"). True when the
// server accepted it; a post that does not arrive reaches the host's error display.
bool PostAccepted(const BusinessPost& post, const QString& refusal);

// The answer, or nothing after the failure was shown as ShowInfoBox(message, "提示").
std::optional<PostResults> SendShowingFailure(const BusinessPost& post);

// Runs a dialog's save (its post and what it does with the answer); a failure on the way is
// shown as ShowInfoBox(message, "提示") and leaves the dialog with the operator's input.
// False when it failed.
bool RunShowingFailure(const std::function<void()>& save);
