// The pager: which page and size it asks for, and the select-all box.

#include "admin/common/views/PageGuide.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests click the pager's own buttons and read the page and size it asks for from the
// OnChangePage signal. The pager loads nothing itself: a test answers a request by calling
// SetRecordCount(), from which the page count and the offered links follow. This helper takes the
// newest signal's two arguments, page first and size second, and needs at least one signal to have
// been recorded.
QList<int> lastPage(const QSignalSpy& spy)
{
    const QList<QVariant> args = spy.last();
    return {args.at(0).toInt(), args.at(1).toInt()};
}

TEST(PageGuide, DefaultsAndAnEmptyTotalShowOnePage)
{
    TPageGuide pager;
    EXPECT_EQ(pager.PageNum(), 1);
    EXPECT_EQ(pager.PageSize(), 20);
    EXPECT_EQ(pager.PageSizeSet(), "20,50,100");
    EXPECT_EQ(pager.ShowAllLimit(), -1);
    EXPECT_EQ(pager.RecordCount(), 0);
    // No records still count as one page, so there is a page button to show and nothing to go on
    // to.
    EXPECT_EQ(pager.PageCount(), 1);
    EXPECT_EQ(pager.pageButtons().size(), 1);
    EXPECT_FALSE(pager.nextButton()->isEnabled());
    // The pager is never shown here, so isVisible() would be false for every child. isHidden()
    // tells whether the button itself was hidden.
    EXPECT_TRUE(pager.showAllButton()->isHidden());
    EXPECT_TRUE(pager.selectAllBox()->isHidden());
}

TEST(PageGuide, LinksRaiseOnChangePageWithPageAndSize)
{
    TPageGuide pager;
    QSignalSpy spy(&pager, &TPageGuide::OnChangePage);
    // The request is raised although page 1 is already the current one.
    pager.QueryFirstPage();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(lastPage(spy), (QList<int>{1, 20}));
    pager.SetRecordCount(95); // 5 pages of 20

    struct Step {
        const char* what;
        // The button is looked up when its step runs, since which page links exist depends on the
        // page reached by then.
        std::function<QPushButton*()> link;
        QList<int> expected;
    };
    // The steps build on each other: from page 3 next gives 4, last gives 5, prior goes back to 4.
    // The new size starts again at page 1.
    const Step steps[] = {
        {"page 3", [&] { return pager.pageButton(3); }, {3, 20}},
        {"next", [&] { return pager.nextButton(); }, {4, 20}},
        {"last", [&] { return pager.lastButton(); }, {5, 20}},
        {"prior", [&] { return pager.priorButton(); }, {4, 20}},
        {"first", [&] { return pager.firstButton(); }, {1, 20}},
        {"size 50", [&] { return pager.sizeButton(50); }, {1, 50}},
    };
    for (const Step& step : steps) {
        QPushButton* link = step.link();
        ASSERT_NE(link, nullptr) << step.what;
        ASSERT_TRUE(link->isEnabled()) << step.what;
        const int before = spy.count();
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_EQ(spy.count(), before + 1) << step.what;
        EXPECT_EQ(lastPage(spy), step.expected) << step.what;
        // This plays the list that has loaded the page and reports its total again.
        pager.SetRecordCount(95);
    }
    // At 50 a page, 95 records need 2 pages, so the link to page 3 is gone.
    EXPECT_EQ(pager.PageCount(), 2);
    EXPECT_EQ(pager.pageButton(3), nullptr); // beyond the last page
    EXPECT_FALSE(pager.pageButton(1)->isEnabled()); // the current page
}

TEST(PageGuide, OffersOnlyPagesAroundTheCurrentOneUpToTheLast)
{
    TPageGuide pager;
    pager.SetRecordCount(1000); // 50 pages
    // From page 1 the links reach two pages on, to 3 but not 4; from page 50 they reach back to
    // 48.
    EXPECT_EQ(pager.pageButton(4), nullptr);
    ASSERT_NE(pager.pageButton(3), nullptr);
    pager.lastButton()->click();
    EXPECT_EQ(pager.PageNum(), 50);
    EXPECT_NE(pager.pageButton(48), nullptr);
    EXPECT_EQ(pager.pageButton(51), nullptr);
    EXPECT_FALSE(pager.nextButton()->isEnabled());

    // Rows removed locally: the current page moves back to the new last one.
    pager.SetRecordCount(41);
    // 41 records at 20 a page need 3 pages, so page 50 is pulled back to 3.
    EXPECT_EQ(pager.PageNum(), 3);
}

TEST(PageGuide, ShowAllAsksForOnePageOfTheLimit)
{
    TPageGuide pager;
    pager.SetShowAllLimit(1000);
    pager.SetRecordCount(300);
    QSignalSpy spy(&pager, &TPageGuide::OnChangePage);
    ASSERT_FALSE(pager.showAllButton()->isHidden());
    // Starting from page 2 shows that show-all goes to page 1 and does not keep the current page.
    pager.pageButton(2)->click();
    pager.showAllButton()->click();
    EXPECT_EQ(lastPage(spy), (QList<int>{1, 1000}));
    EXPECT_TRUE(pager.ShowingAll());
    pager.SetRecordCount(300);
    // All 300 records fit in one page of 1000.
    EXPECT_EQ(pager.PageCount(), 1);
    pager.sizeButton(50)->click(); // leaves show-all
    EXPECT_EQ(lastPage(spy), (QList<int>{1, 50}));
    EXPECT_FALSE(pager.ShowingAll());
}

TEST(PageGuide, ShowAllUnlimitedAsksForEveryRow)
{
    TPageGuide pager;
    pager.SetShowAllUnlimited(true);
    pager.SetRecordCount(3000);
    QSignalSpy spy(&pager, &TPageGuide::OnChangePage);
    ASSERT_FALSE(pager.showAllButton()->isHidden());
    pager.pageButton(3)->click();
    pager.showAllButton()->click();
    // Without a limit the request is page 0 with size 0, while PageNum() still reads 1 once the
    // total is reported.
    EXPECT_EQ(lastPage(spy), (QList<int>{0, 0}));
    pager.SetRecordCount(3000);
    EXPECT_EQ(pager.PageCount(), 1);
    EXPECT_EQ(pager.PageNum(), 1);
    EXPECT_FALSE(pager.showAllButton()->isEnabled());
    pager.sizeButton(100)->click();
    EXPECT_EQ(lastPage(spy), (QList<int>{1, 100}));
    pager.SetShowAllUnlimited(false);
    EXPECT_TRUE(pager.showAllButton()->isHidden());
}

TEST(PageGuide, SelectAllRaisesTheFlagAndClearsOnAnotherPage)
{
    TPageGuide pager;
    pager.SetShowSelectAll(true);
    EXPECT_FALSE(pager.selectAllBox()->isHidden());
    pager.SetRecordCount(50);
    QSignalSpy spy(&pager, &TPageGuide::OnSelectAll);
    pager.selectAllBox()->click();
    pager.selectAllBox()->click();
    // Ticking and unticking raise one signal each, carrying the new state of the box.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());

    pager.selectAllBox()->click();
    pager.pageButton(2)->click();
    EXPECT_FALSE(pager.SelectAllChecked());
    EXPECT_EQ(spy.count(), 3); // clearing for the new page is not a user's choice
}

TEST(PageGuide, ResetReturnsToTheStart)
{
    TPageGuide pager;
    pager.SetPageSizeSet(" 50, 100,abc,200 ");
    // Blanks around a size are trimmed and the entry that is no number is dropped; the rest keep
    // their order.
    EXPECT_EQ(pager.PageSizeSet(), "50,100,200");
    pager.SetPageSize(50);
    pager.SetRecordCount(500);
    pager.pageButton(3)->click();
    pager.Reset();
    EXPECT_EQ(pager.PageNum(), 1);
    EXPECT_EQ(pager.RecordCount(), 0);
    // Page and total start over, but the chosen page size survives the reset.
    EXPECT_EQ(pager.PageSize(), 50);
}

} // namespace
