// Translations kept by statement text: a page's and a whole list's translation of one text
// are not mixed up, and a statement that fails is not remembered.

#include "server/sql/TranslationCache.h"
#include "tests/server/sql/SqliteTestDb.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace travo::sql::test {

TEST(TranslationCache, KeepsPagedAndWholeApartAndForgetsFailures)
{
    SqliteTestDb db;
    db.exec("CREATE TABLE T (ID TEXT PRIMARY KEY, NAME TEXT)");
    TranslationCache cache;
    int translated = 0;
    const std::string text = "SELECT NAME FROM T ORDER BY NAME";
    // A page's translation differs from the whole list's (its order is made total).
    auto get = [&](bool paged) {
        return cache.get(text, paged, [&] {
            ++translated;
            Translation translation = translateToSqlite(text, db);
            if (paged)
                translation.sql += " /* paged */";
            return translation;
        });
    };
    const Translation page = get(true);
    const Translation whole = get(false);
    EXPECT_EQ(whole.sql, translateToSqlite(text, db).sql);
    EXPECT_NE(page.sql, whole.sql);
    EXPECT_EQ(get(true).sql, page.sql);
    EXPECT_EQ(get(false).sql, whole.sql);
    EXPECT_EQ(translated, 2);

    int failing = 0;
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(cache.get("SELECT FROM", true,
                               [&]() -> Translation {
                                   ++failing;
                                   throw std::runtime_error("syntax");
                               }),
                     std::runtime_error);
    EXPECT_EQ(failing, 2);
}

} // namespace travo::sql::test
