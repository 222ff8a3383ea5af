/*
 * Looks a text up in a small table by context and source, both compared exactly, and gives its
 * Chinese form.
 */
#include "host/MissingQtTexts.h"

#include <cstring>

namespace {

struct QtText {
    const char* context;
    const char* source;
    const char* chinese;
};

// The kinds of file the file dialog lists.
constexpr QtText Texts[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "File", "文件"},
    {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "Alias", "替身"},
    {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
};

} // namespace

QString MissingQtTexts::translate(const char* context, const char* sourceText, const char*,
                                  int) const
{
    // strcmp() must not be given null pointers.
    if (!context || !sourceText)
        return {};
    for (const QtText& text : Texts)
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.chinese);
    // A null string tells Qt that this translator has no answer, so it goes on to the other
    // installed ones.
    return {};
}
