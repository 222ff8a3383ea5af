#pragma once

#include "server/sql/Translator.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace travo::sql {

// Translations by statement text for one database's schema. The windows send the same few
// hundred texts again and again, and a translation parses, rewrites and reads the catalog
// each time; a hit costs one lookup. Safe to share between threads.
class TranslationCache {
public:
    // Texts longer than kMaxCachedBytes are translated every time, so that the cache stays
    // within capacity * kMaxCachedBytes (plus their translations).
    static constexpr std::size_t kMaxCachedBytes = 16 * 1024;
    explicit TranslationCache(std::size_t capacity = 1024);

    // The translation of text read paged or whole: the stored one, else translate()'s, stored.
    // What translate throws passes through and nothing is stored.
    Translation get(std::string_view text, bool paged,
                    const std::function<Translation()>& translate);

private:
    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Translation> entries_;
};

} // namespace travo::sql
