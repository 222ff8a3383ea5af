#pragma once

// The kinds of message an answer can ask the operator to read; forms/ shows them as boxes.
enum class MessageKind { Info, Error, Warning, Question };
