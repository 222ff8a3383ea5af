// Dates as an operator types them: keys into the editor, then the focus leaves.
#include "admin/common/views/DateEdit.h"
#include "tests/support/OperatorInput.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class DateEditTyping : public ::testing::Test {
protected:
    DateEditTyping()
    {
        auto* layout = new QVBoxLayout(&form);
        date = new DateEdit(&form);
        next = new QLineEdit(&form);
        layout->addWidget(date);
        layout->addWidget(next);
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        date->setFocus();
    }
    // Types the text key by key and leaves the editor with the given key.
    void type(const QString& text, Qt::Key leave = Qt::Key_Tab)
    {
        date->setFocus();
        QTest::keyClicks(date, text);
        QTest::keyClick(date, leave);
        next->setFocus(); // whatever the key did, the focus leaves now
    }

    QWidget form;
    DateEdit* date = nullptr;
    QLineEdit* next = nullptr;
};

TEST_F(DateEditTyping, TheUsualFormsAreKeptWhenTheFocusLeaves)
{
    const struct {
        const char* typed;
        QDate taken; // null: the editor keeps what it had (empty here)
    } cases[] = {
        {"2027-01-05", {2027, 1, 5}},
        {"20270105", {2027, 1, 5}},
        {"2027-1-5", {2027, 1, 5}},
        {"2027/01/05", {2027, 1, 5}},
        {"2027.1.15", {2027, 1, 15}},
        {"20271305", {}},
        {"2027-02-30", {}},
        {"2027", {}},
        {"2027-1/5", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        date->clearDate();
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(date->Date(), c.taken);
        EXPECT_EQ(date->text(), c.taken.isValid() ? c.taken.toString("yyyy-MM-dd") : " ");
    }
}

TEST_F(DateEditTyping, EnterTakesTheDateTypingOverAWholeSelectionReplacesItAndEscDropsIt)
{
    date->clearDate();
    type(QStringLiteral("20270105"), Qt::Key_Return);
    EXPECT_EQ(date->Date(), QDate(2027, 1, 5));

    date->setFocus();
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("2026-12-31"));
    EXPECT_EQ(date->Date(), QDate(2026, 12, 31));

    date->setFocus();
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("2020"));
    QTest::keyClick(date, Qt::Key_Escape);
    next->setFocus();
    EXPECT_EQ(date->Date(), QDate(2026, 12, 31)) << "Esc keeps the date before the typing";

    // A typing error is mended with Backspace before the focus leaves.
    date->clearDate();
    date->setFocus();
    QTest::keyClicks(date, QStringLiteral("2027-01-09"));
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, QStringLiteral("8"));
    EXPECT_EQ(date->Date(), QDate(2027, 1, 8)) << "a button that takes no focus reads it too";
    next->setFocus();
    EXPECT_EQ(date->Date(), QDate(2027, 1, 8));
}

// Tab steps through a date's sections and then on to the next box; an empty box has no
// sections to step through and lets the focus go at once. Shift+Tab comes back.
TEST_F(DateEditTyping, TabLeavesTheBoxEmptyOrWithADate)
{
    next->setObjectName(QStringLiteral("next"));
    date->setObjectName(QStringLiteral("date"));
    for (const char* typed : {"", "2027-01-05"}) {
        SCOPED_TRACE(typed);
        OperatorInput::focusByClick(date);
        OperatorInput::pressKey(date, Qt::Key_A, Qt::ControlModifier);
        OperatorInput::pressKey(date, Qt::Key_Delete);
        type(QString::fromLatin1(typed));
        ASSERT_EQ(date->isEmpty(), *typed == '\0');
        EXPECT_EQ(OperatorInput::tabWalk(&form, 1, true), QStringList({"date"}));
        EXPECT_EQ(OperatorInput::tabWalk(&form, 1), QStringList({"next"}));
    }
}

TEST_F(DateEditTyping, TheCalendarSpeaksChineseAndMarksToday)
{
    QCalendarWidget* calendar = date->calendarWidget();
    EXPECT_EQ(calendar->locale().language(), QLocale::Chinese);
    EXPECT_EQ(calendar->locale().monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(calendar->dateTextFormat(QDate::currentDate()).fontWeight(), QFont::Bold);
    EXPECT_NE(calendar->dateTextFormat(QDate::currentDate().addDays(1)).fontWeight(), QFont::Bold);
}

} // namespace
