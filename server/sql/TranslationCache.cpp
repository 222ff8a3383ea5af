#include "server/sql/TranslationCache.h"

namespace travo::sql {

TranslationCache::TranslationCache(std::size_t capacity) : capacity_(capacity) { }

Translation TranslationCache::get(std::string_view text, bool paged,
                                  const std::function<Translation()>& translate)
{
    if (text.size() > kMaxCachedBytes)
        return translate();
    std::string key;
    key.reserve(text.size() + 1);
    key += paged ? 'P' : 'A';
    key += text;
    {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(key); found != entries_.end())
            return found->second;
    }
    Translation translation = translate(); // outside the lock: others' hits need not wait
    std::lock_guard lock(mutex_);
    // Full: start again. The windows' texts come back at once, a flood of one-off texts
    // (searches) costs one translation each, as without the cache.
    if (entries_.size() >= capacity_)
        entries_.clear();
    entries_.emplace(std::move(key), translation);
    return translation;
}

} // namespace travo::sql
