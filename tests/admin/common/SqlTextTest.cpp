// The SQL text pieces the windows build their statements from.

#include "admin/common/server/SqlText.h"
#include "admin/common/views/DateEdit.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The end of the expression, from the comma to the closing bracket; `toDate` puts the opening and
// the quoted moment in front, giving to_date('2011-10-20 06:29:32','yyyy-mm-dd HH24:MI:SS').
const QString Format = QStringLiteral(",'yyyy-mm-dd HH24:MI:SS')");

QString toDate(const char* moment)
{
    return QStringLiteral("to_date('") + QString::fromLatin1(moment) + '\'' + Format;
}

// Each quote inside the text is doubled and one is added at both ends, so two quotes alone become
// six. In the last case the four inner quotes become eight and the whole text stays a single
// literal.
TEST(SqlText, QuotedStrDoublesEmbeddedQuotes)
{
    EXPECT_EQ(QuotedStr("abc"), "'abc'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr("''"), "''''''");
    EXPECT_EQ(QuotedStr("x' or '1'='1"), "'x'' or ''1''=''1'");
}

// One morning and one late evening hour: 6 is padded to 06, and 23 shows that the clock does not
// stop at 12.
TEST(SqlText, SqlDateTimeUsesTwentyFourHourOracleFormat)
{
    EXPECT_EQ(SqlDateTime(QDateTime(QDate(2011, 10, 20), QTime(6, 29, 32))),
              toDate("2011-10-20 06:29:32"));
    EXPECT_EQ(SqlDateTime(QDateTime(QDate(2026, 1, 2), QTime(23, 5, 9))),
              toDate("2026-01-02 23:05:09"));
}

TEST(SqlText, BuildDateConditionCoversWholeDaysAndOrdersTheEnds)
{
    struct Case {
        const char* name;
        QDate from;
        QDate to;
        QString expected;
    };
    // A null date leaves that end open. The first day counts from 00:00:00 and the last up to
    // 23:59:59, so a range of one day still covers all of it, and dates given in the wrong order
    // are exchanged.
    const Case cases[] = {
        {"from only", QDate(2011, 10, 1), QDate(),
         "A.ORD_DATE  >= " + toDate("2011-10-01 00:00:00")},
        {"to only", QDate(), QDate(2011, 10, 1), "A.ORD_DATE  <= " + toDate("2011-10-01 23:59:59")},
        {"both", QDate(2011, 10, 1), QDate(2011, 10, 31),
         "A.ORD_DATE  between " + toDate("2011-10-01 00:00:00") + " and "
             + toDate("2011-10-31 23:59:59")},
        {"swapped", QDate(2011, 10, 31), QDate(2011, 10, 1),
         "A.ORD_DATE  between " + toDate("2011-10-01 00:00:00") + " and "
             + toDate("2011-10-31 23:59:59")},
        {"same day", QDate(2011, 10, 5), QDate(2011, 10, 5),
         "A.ORD_DATE  between " + toDate("2011-10-05 00:00:00") + " and "
             + toDate("2011-10-05 23:59:59")},
    };
    // The field is passed with a space after it and is used unchanged, which is why the expected
    // texts have two spaces before the operator.
    for (const Case& c : cases)
        EXPECT_EQ(BuildDateCondition("A.ORD_DATE ", c.from, c.to), c.expected) << c.name;
}

TEST(SqlText, BuildDateConditionReadsDateEditors)
{
    DateEdit from;
    DateEdit to;
    // A new editor starts out empty and gives a null date, which the condition below treats as an
    // open end.
    EXPECT_TRUE(IsDateEmpty(&from));
    EXPECT_TRUE(from.Date().isNull());
    to.setDateValue(QDate(2011, 10, 1));
    EXPECT_FALSE(IsDateEmpty(&to));
    EXPECT_EQ(BuildDateCondition("B.CREATE_DATE", &from, &to),
              "B.CREATE_DATE <= " + toDate("2011-10-01 23:59:59"));
    // The 31st goes into the first editor while the second holds the 1st, so the ends have to be
    // exchanged here as well.
    from.setDateValue(QDate(2011, 10, 31));
    EXPECT_EQ(BuildDateCondition("B.CREATE_DATE", &from, &to),
              "B.CREATE_DATE between " + toDate("2011-10-01 00:00:00") + " and "
                  + toDate("2011-10-31 23:59:59"));
    to.clearDate();
    EXPECT_TRUE(IsDateEmpty(&to));
}

TEST(SqlText, DeleteOverTheWholeDateEmptiesTheEditor)
{
    DateEdit edit;
    edit.setDateValue(QDate(2011, 10, 20));
    // The key press needs the editor shown and focused, and the selection has to cover the whole
    // text, so that Delete applies to the date and not to one part of it.
    edit.show();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_TRUE(edit.Date().isNull());
}

TEST(SqlText, BuildFuzzyCondition)
{
    struct Case {
        const char* fields;
        const char* text;
        const char* expected;
    };
    // The text is trimmed, upper-cased and has its quotes doubled, so " ab'c" turns into AB''C.
    // Field names are trimmed too, and empty ones between commas are dropped; if none is left the
    // result is empty. Blank text still gives a condition, with the pattern %%.
    const Case cases[] = {
        {"X", "Y", "((UPPER(X) like '%Y%'))"},
        {"A.UNION_CODE, A.UNION_NAME, ", " ab'c",
         "((UPPER(A.UNION_CODE) like '%AB''C%') or (UPPER(A.UNION_NAME) like '%AB''C%'))"},
        {" A.ORG_CODE,A.ORG_NAME,A.ORG_ABBR,A.ORG_NAME_PY ", "rm ",
         "((UPPER(A.ORG_CODE) like '%RM%') or (UPPER(A.ORG_NAME) like '%RM%') or "
         "(UPPER(A.ORG_ABBR) like '%RM%') or (UPPER(A.ORG_NAME_PY) like '%RM%'))"},
        // Only a to z are upper-cased; LIKE wildcards keep their meaning.
        {"N", "医院ä_%", "((UPPER(N) like '%医院ä_%%'))"},
        {"N", "   ", "((UPPER(N) like '%%'))"},
        {"", "abc", ""},
        {" , ,", "abc", ""},
    };
    for (const Case& c : cases) {
        // The cases hold UTF-8 bytes, so the Chinese text has to be decoded before it is compared.
        EXPECT_EQ(BuildFuzzyCondition(QString::fromUtf8(c.fields), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.fields << " / " << c.text;
    }
}

// A search box's filter: nothing for blank text, else the statement's own connector and the
// condition over the trimmed text.
TEST(SqlText, FuzzyFilter)
{
    // Blank text gives no filter at all here, unlike `BuildFuzzyCondition`, which would answer
    // with the pattern %%.
    EXPECT_EQ(FuzzyFilter(QStringLiteral("X"), QStringLiteral("  ")), QString());
    EXPECT_EQ(FuzzyFilter(QStringLiteral("X"), QString()), QString());
    EXPECT_EQ(FuzzyFilter(QStringLiteral("X"), QStringLiteral(" y ")),
              QStringLiteral(" AND ((UPPER(X) like '%Y%'))"));
    // The third argument replaces the default connector exactly as written, in lower case and with
    // its spaces.
    EXPECT_EQ(FuzzyFilter(QStringLiteral("a.x"), QStringLiteral("y"), QLatin1String(" and ")),
              QStringLiteral(" and ((UPPER(a.x) like '%Y%'))"));
}

} // namespace
