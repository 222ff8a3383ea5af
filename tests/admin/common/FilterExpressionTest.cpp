/*
 * Runs display-filter texts through FilterExpression::parse and checks which rows the result lets
 * through. The accepts helper feeds the parsed expression from a hash that stands for one row. The
 * tables cover null handling, typed comparisons and quoting, and the last test expects broken or
 * too deeply nested texts to raise DataSetError.
 */
#include "admin/common/data/FilterExpression.h"

#include <QDateTime>
#include <QHash>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* expression;
    bool forNull; // LAST_OPERATE null
    bool forDeleted; // LAST_OPERATE "D"
    bool forLive; // LAST_OPERATE "1"
};

// Keys in the row must be upper case, because the lookup upper-cases the name it is asked for. A
// name the hash lacks gives an invalid QVariant, the same value that stands for null here.
bool accepts(const FilterExpression& f, const QHash<QString, QVariant>& row)
{
    return f.accepts([&](const QString& name) { return row.value(name.toUpper()); });
}

} // namespace

TEST(FilterExpression, NullRulesOfTheDisplayFilter)
{
    // A null field fails <> and not like as well as = 'D', so a filter has to name NULL to keep
    // such rows. The empty text accepts all three rows.
    const Case cases[] = {
        {"LAST_OPERATE<> 'D' or LAST_OPERATE = NULL", true, false, true},
        {"LAST_OPERATE<> 'D'", false, false, true},
        {"LAST_OPERATE = NULL", true, false, false},
        {"LAST_OPERATE <> NULL", false, true, true},
        {"last_operate is null", true, false, false},
        {"LAST_OPERATE IS NOT NULL and not (LAST_OPERATE = 'D')", false, false, true},
        {"LAST_OPERATE like 'D%'", false, true, false},
        {"LAST_OPERATE not like 'D%'", false, false, true},
        {"(LAST_OPERATE = '1')", false, false, true},
        {"", true, true, true},
    };
    for (const Case& c : cases) {
        const FilterExpression f = FilterExpression::parse(QString::fromUtf8(c.expression));
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(accepts(f, {{"LAST_OPERATE", QVariant()}}), c.forNull);
        EXPECT_EQ(accepts(f, {{"LAST_OPERATE", "D"}}), c.forDeleted);
        EXPECT_EQ(accepts(f, {{"LAST_OPERATE", "1"}}), c.forLive);
    }
}

TEST(FilterExpression, TypedComparisonsAndPrecedence)
{
    const QHash<QString, QVariant> row{{"QTY", QVariant(qlonglong(10))},
                                       {"PRICE", QVariant(2.5)},
                                       {"NAME", "O'Neil"},
                                       {"DAY", QDateTime(QDate(2026, 12, 1), QTime(8, 0))}};
    // A doubled quote stands for one quote, and texts compare with their case, so 'o''neil'
    // differs from O'Neil.
    const std::pair<const char*, bool> cases[] = {
        {"QTY > 9", true},
        {"QTY >= 10 and QTY <= 10", true},
        {"QTY < 9.5", false},
        {"PRICE = 2.5", true},
        {"NAME = 'O''Neil'", true},
        {"NAME <> 'o''neil'", true},
        {"QTY = 1 or QTY = 10 and PRICE = 0", false}, // and binds tighter than or
        {"(QTY = 1 or QTY = 10) and PRICE = 2.5", true},
        {"DAY >= '2026-12-01'", true},
        {"DAY < '2026-11-30'", false},
        {"QTY = PRICE", false},
        {"QTY > -1", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(accepts(FilterExpression::parse(QString::fromUtf8(text)), row), expected) << text;
}

TEST(FilterExpression, SyntaxErrorsNameThePlace)
{
    for (const char* bad : {"A =", "A = 'x", "= 'x'", "A = 'x' B = 'y'", "(A = 'x'", "A ! 'x'",
                            "A is 'x'", "and = 1"}) {
        // ADD_FAILURE does not stop the test, so the remaining texts are still tried.
        try {
            FilterExpression::parse(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const DataSetError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("第"))) << e.what();
        }
    }
    // The parentheses balance, so only the depth of 5000 can be the reason for the refusal.
    const QString deep = QString("(").repeated(5000) + "A = 1" + QString(")").repeated(5000);
    EXPECT_THROW(FilterExpression::parse(deep), DataSetError) << "bounded nesting";
}
