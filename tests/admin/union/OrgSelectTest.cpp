// The organisation picker: paged search over the opener's statement.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/ScriptedServer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Every test starts with a picker that has its BaseSql but has not been shown. The picker queries
// during show(), so search text or another server must be set before that call.
class OrgSelect : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        picker = std::make_unique<TFrmOrgSelect>();
        picker->BaseSql = QStringLiteral("SELECT * FROM BAS_ORG ");
    }
    void TearDown() override
    {
        // The picker is destroyed before the base teardown, in the reverse order of SetUp, so it
        // does not outlive what the base fixture set up.
        picker.reset();
        DialogFixture::TearDown();
    }
    // The ids stay in loaded order and are not sorted, so comparing with a list also checks the
    // order the query returned, for example O6 before O5.
    QStringList loadedIds() const
    {
        auto* rows = child<ClientDataSet>(picker.get(), "cdsQuery");
        QStringList ids;
        for (int row = 0; row < rows->recordCount(); ++row)
            ids << rows->valueAt(row, rows->fieldIndex("ORG_ID")).toString();
        return ids;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(picker.get(), name); }

    std::unique_ptr<TFrmOrgSelect> picker;
};

TEST_F(OrgSelect, OpeningWithANameQueriesAtOnceAndFocusesTheGrid)
{
    picker->setSearchText(QStringLiteral("北京"));
    // Search text that is already present makes show() run the query. Without it the grid stays
    // empty until the user asks, as the next test checks.
    picker->show();
    EXPECT_EQ(loadedIds(), QStringList({"O1", "O2"}));
    EXPECT_TRUE(button("BtnSelect")->isEnabled());
    EXPECT_TRUE(button("BtnQuery")->isEnabled());
    // With matches loaded, the focus goes to the grid so that Enter can take a row at once.
    // Without a match it goes back to the search box.
    EXPECT_EQ(picker->focusWidget(), child<DataGridView>(picker.get(), "GridQueryView"));
    auto* pager = child<TPageGuide>(picker.get(), "PageGuide1");
    EXPECT_FALSE(pager->ShowSelectAll());
    EXPECT_EQ(pager->RecordCount(), 2);
    EXPECT_FALSE(child<DataGridView>(picker.get(), "GridQueryView")->isColumnVisible("SELECTED"));
}

TEST_F(OrgSelect, NoMatchEmptiesTheGridDisablesSelectAndFocusesTheSearchBox)
{
    picker->show();
    EXPECT_TRUE(loadedIds().isEmpty()); // nothing typed: no query on show
    child<QLineEdit>(picker.get(), "edOrg")->setText(QStringLiteral("不存在的机构"));
    // Enter in the search box runs the query, just as a click on BtnQuery does in the next test.
    QTest::keyClick(child<QLineEdit>(picker.get(), "edOrg"), Qt::Key_Return);
    EXPECT_TRUE(loadedIds().isEmpty());
    EXPECT_FALSE(button("BtnSelect")->isEnabled());
    EXPECT_EQ(picker->focusWidget(), child<QLineEdit>(picker.get(), "edOrg"));
}

TEST_F(OrgSelect, TheTypeFilterAndPagesFollowTheBoxes)
{
    picker->show();
    auto* type = child<ImageComboBox>(picker.get(), "cbType");
    EXPECT_EQ(type->currentText(), "全部");
    type->setValue("1");
    button("BtnQuery")->click();
    EXPECT_EQ(loadedIds(), QStringList({"O6", "O5"}));

    // The value "0" lifts the type filter: the page then holds O6, which type "1" also found, next
    // to O3, whose OrgType is "2".
    type->setValue("0");
    auto* pager = child<TPageGuide>(picker.get(), "PageGuide1");
    // Seven records in pages of three give pages of 3, 3 and 1, so a second page button exists to
    // be clicked.
    pager->SetPageSize(3);
    button("BtnQuery")->click();
    EXPECT_EQ(loadedIds(), QStringList({"O7", "O3", "O6"}));
    EXPECT_EQ(pager->RecordCount(), 7);
    // The text is typed but not queried by itself. The page click picks it up: the total drops
    // from 7 to 4, and page 2 holds the one record left after the first three, O5.
    child<QLineEdit>(picker.get(), "edOrg")->setText(QStringLiteral("药"));
    pager->pageButton(2)->click(); // filters are read again for the new page
    EXPECT_EQ(pager->RecordCount(), 4);
    EXPECT_EQ(loadedIds(), QStringList({"O5"}));
}

TEST_F(OrgSelect, EnterOrADoubleClickInTheGridReturnsTheChosenRow)
{
    picker->setSearchText(QStringLiteral("上海"));
    picker->show();
    auto* grid = child<DataGridView>(picker.get(), "GridQueryView");
    // No row is chosen beforehand, so Enter takes the row that is current after loading. The
    // expectations below then cover the fields the picker hands to its opener.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->OrgId, "O3");
    EXPECT_EQ(picker->OrgCode, "B001");
    EXPECT_EQ(picker->OrgName, "上海医药公司");
    EXPECT_EQ(picker->OrgAbbr, "上药");
    EXPECT_EQ(picker->OrgNamePy, "SHYYGS");
    EXPECT_EQ(picker->OrgNameWb, "HIAW");
    EXPECT_EQ(picker->OrgType, "2");

    TFrmOrgSelect second;
    second.BaseSql = picker->BaseSql;
    second.setSearchText(QStringLiteral("北京"));
    second.show();
    auto* secondGrid = child<DataGridView>(&second, "GridQueryView");
    // Model rows count from 0, so row 1 is the second match for this text: O2 out of O1 and O2.
    const QModelIndex row2 = secondGrid->model()->index(1, 1);
    secondGrid->setCurrentIndex(row2);
    // The signal is emitted by hand instead of through mouse events, so the current index has to
    // be set first, as a real double click would have done.
    emit secondGrid->doubleClicked(row2);
    EXPECT_EQ(second.OrgId, "O2");
}

TEST_F(OrgSelect, SendsThePagerValuesAndQueryTypeTwo)
{
    ScriptedServer scripted;
    useServer(scripted.address());
    // A header with one column and no rows is enough of an answer, because this test looks at the
    // request.
    scripted.enqueueJson("VelmoraSelectServlet",
                         ScriptedServer::queryAnswer(
                             0, nlohmann::json::array({{{"name", "ORG_ID"}, {"type", "string"}}}),
                             nlohmann::json::array()));
    picker->setSearchText(QStringLiteral("x"));
    picker->show();
    ASSERT_EQ(scripted.requestCount(), 1);
    const nlohmann::json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["pageNum"], 1);
    EXPECT_EQ(sent["pageSize"], 50); // the uniform look's page size
    EXPECT_EQ(sent["queryType"], 2);
    // An answer without rows is a normal result and must not bring up a message box.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(OrgSelect, AFailedQueryIsReportedAndTheQueryButtonComesBack)
{
    // Nothing is expected to listen on this port, so the query sent by show() fails to connect and
    // takes the error path.
    useServer(QStringLiteral("http://127.0.0.1:9"));
    picker->setSearchText(QStringLiteral("北京"));
    picker->show();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    // The query button has to come back after a failure so that the user can try again. Select
    // stays off because there is no row to return.
    EXPECT_TRUE(button("BtnQuery")->isEnabled());
    EXPECT_FALSE(button("BtnSelect")->isEnabled());
}

} // namespace
