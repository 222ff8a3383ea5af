/*
 * Drives the price window through its own widgets and checks what the operator sees, what ends up
 * in the database and what is posted. A test opens the window, picks a seller, queries or edits
 * through the grid models, then clicks a button and reads the recorded message boxes. Saves run
 * either against the fixture's server, to check the stored rows, or against a scripted one, to
 * check the exact request. The scripted server is switched in after the window has loaded its
 * data, because from then on the library talks to that server.
 */
#include "PriceFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/price/FrmPrcUniPrice.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

using json = nlohmann::json;

// One posted row as "NAME=value" in the order sent.
QStringList postedRow(const json& row)
{
    // A posted row is an array of [name, value] pairs, not an object, so the field order can be
    // compared. Both halves must be JSON strings: get<std::string>() throws on a number or a null.
    QStringList pairs;
    for (const json& pair : row)
        pairs << QString::fromStdString(pair[0].get<std::string>()) + QLatin1Char('=')
                     + QString::fromStdString(pair[1].get<std::string>());
    return pairs;
}

// Tests work on one window at a time. They select a seller first, because the price columns, the
// slots and the split into quoted and not quoted products all depend on it.
class PriceWindowTest : public PriceFixture {
protected:
    void SetUp() override
    {
        PriceFixture::SetUp();
        // Set before signing in. The price type save stores this code as LAST_USER, while the
        // price and buyer saves store the name 张三.
        RunParam.UserCode = QStringLiteral("Z003");
        signInAsRunParam();
    }
    void TearDown() override
    {
        // The window goes first, so that its destructor still runs with the fixture in place.
        window.reset();
        PriceFixture::TearDown();
    }

    void open(const QString& productKind = {})
    {
        // The new window is built before the assignment destroys an old one, so a test that opens
        // twice calls window.reset() in between.
        window = std::make_unique<TFrmPrcUniPrice>();
        // The unique_ptr owns the window. Deletion on close would free it a second time and would
        // break the isVisible() check after closing.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->SetFormParam(productKind);
        window->show();
        cxUnion = child<ImageComboBox>(window.get(), "cxUnion");
        cxUniOrg = child<ImageComboBox>(window.get(), "cxUniOrg");
        cxStatus = child<ImageComboBox>(window.get(), "cxStatus");
        grid = child<DataGridView>(window.get(), "UniPriceGridView");
        prices = child<ClientDataSet>(window.get(), "cdsProductPrice");
        btnSave = child<QPushButton>(window.get(), "btnSave");
        pages = child<QTabWidget>(window.get(), "cxPageControl2");
    }
    // An empty status loads all products, "0" those without a live price of the seller, "1" those
    // with one. Callers read the rows straight afterwards, so they rely on the query finishing
    // inside trigger().
    void query(const QString& status = {})
    {
        cxStatus->setValue(status);
        action(window.get(), "Query")->trigger();
    }
    QStringList loadedProducts() const
    {
        QStringList ids;
        const int field = prices->fieldIndex(QStringLiteral("ProductID"));
        // active() is tested before recordCount(), so a closed data set gives an empty list.
        for (int row = 0; prices->active() && row < prices->recordCount(); ++row)
            ids << prices->valueAt(row, field).toString();
        return ids;
    }
    // Types a price into the grid cell of the product's row, as the operator does.
    void typePrice(const QString& productId, const QString& field, double value)
    {
        // locate() also makes the row current, which lets callers read its other fields through
        // asString() afterwards. A failing ASSERT leaves just this helper, and the calling test
        // runs on.
        ASSERT_TRUE(prices->locate(QStringLiteral("ProductID"), {productId}));
        DataSetModel* model = grid->dataModel();
        // recNo() counts from 1 and model rows from 0: with all four products loaded P1 is record
        // 4, so model row 3.
        const QModelIndex cell = model->index(prices->recNo() - 1, model->columnByField(field));
        ASSERT_TRUE(model->setData(cell, value, Qt::EditRole)) << field.toStdString();
    }
    // The texts of a field over every row of a data set.
    static QStringList column(const ClientDataSet* dataSet, const QString& field)
    {
        QStringList texts;
        const int index = dataSet->fieldIndex(field);
        // An empty text here can stand for a null as well as for an empty string.
        for (int row = 0; dataSet->active() && row < dataSet->recordCount(); ++row)
            texts << dataSet->valueAt(row, index).toString();
        return texts;
    }
    // Writes a cell through a grid's model, as an editor does.
    static void typeCell(DataGridView* view, int row, const QString& field, const QVariant& value,
                         int role = Qt::EditRole)
    {
        // The row counts from 0, so row 4 of the slot grid is slot 05. Check box columns need
        // Qt::CheckStateRole instead of the default role.
        DataSetModel* model = view->dataModel();
        ASSERT_TRUE(model->setData(model->index(row, model->columnByField(field)), value, role))
            << field.toStdString();
    }
    // Points the library at a scripted server answering the next save with these rows.
    std::unique_ptr<ScriptedServer> scriptSave(const json& results)
    {
        // The caller must hold the returned pointer until the save has been clicked, as the server
        // lives no longer than that. Choose the seller and query before calling this: one reply is
        // queued, and it is meant for the save.
        auto scripted = std::make_unique<ScriptedServer>();
        useServer(scripted->address());
        scripted->enqueueJson("VelmoraServlet", {{"results", results}});
        return scripted;
    }

    // Owns the widgets and the data set below. Those raw pointers are null until open() and dangle
    // once this is reset.
    std::unique_ptr<TFrmPrcUniPrice> window;
    ImageComboBox* cxUnion = nullptr;
    ImageComboBox* cxUniOrg = nullptr;
    ImageComboBox* cxStatus = nullptr;
    DataGridView* grid = nullptr;
    ClientDataSet* prices = nullptr;
    QPushButton* btnSave = nullptr;
    QTabWidget* pages = nullptr;
};

// Covers what opening selects by itself, then how the seller's price types decide which price
// columns show and under which captions.
TEST_F(PriceWindowTest, OpensOnUsersFirstGroupAndSellerWithEnabledTypesAsColumns)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("企业报价维护"));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("企业报价维护"));
    ASSERT_EQ(cxUnion->count(), 2); // not another user's group, not a deleted one
    EXPECT_EQ(cxUnion->value(), QStringLiteral("G1"));
    EXPECT_EQ(cxUnion->itemText(1), QStringLiteral("西南医药集团"));
    ASSERT_EQ(cxUniOrg->count(), 2); // the buyer is no seller
    EXPECT_EQ(window->UnionId, QStringLiteral("G1"));
    EXPECT_EQ(window->SaleOrgId, cxUniOrg->value());
    // The opening check accepts either seller as the first one. S1 is chosen explicitly because
    // the column table below describes its types.
    cxUniOrg->setValue(QStringLiteral("S1"));
    EXPECT_EQ(window->SaleOrgId, QStringLiteral("S1"));
    EXPECT_FALSE(btnSave->isEnabled());

    struct Column {
        const char* field;
        bool visible;
        const char* caption;
    };
    // Slot 02 is disabled, 04 deleted, the others never defined.
    const Column columns[] = {{"COST_PRICE", true, "成本价"}, {"PRICE_01", true, "批发价"},
                              {"PRICE_02", false, ""},        {"PRICE_03", true, "会员价"},
                              {"PRICE_04", false, ""},        {"PRICE_09", false, ""},
                              {"DOSE_NAME", true, "剂型"},    {"PRODUCT_NAME", true, "通用名"}};
    for (const Column& c : columns) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(grid->isColumnVisible(QLatin1String(c.field)), c.visible);
        // Hidden columns have an empty placeholder in the table, so their caption is not compared.
        if (c.visible) {
            // The captions are Chinese, and QLatin1String would turn each UTF-8 byte into a
            // character of its own. It is enough for the ASCII field names.
            EXPECT_EQ(grid->columnCaption(QLatin1String(c.field)), QString::fromUtf8(c.caption));
        }
    }

    // A seller without types hides every level column again.
    cxUniOrg->setValue(QStringLiteral("S2"));
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("PRICE_01")));
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("PRICE_03")));
    // The cost price belongs to no price type, so it stays when the level columns go.
    EXPECT_TRUE(grid->isColumnVisible(QStringLiteral("COST_PRICE")));
}

TEST_F(PriceWindowTest, StatusSplitsProductsByTheSellersLivePriceRows)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    // The expected order agrees with character codes, not pinyin: 头 U+5934, 布 U+5E03, 甲 U+7532, 阿
    // U+963F. P1 therefore comes last, where pinyin would put 阿 first.
    struct Case {
        const char* status;
        QStringList products; // by product name: 头孢, 布洛芬, 甲硝唑, 阿莫西林
    };
    // P2's price row is deleted and P3's is another seller's: both count as not quoted.
    const Case cases[] = {{"", {"P3", "P2", "P4", "P1"}}, {"0", {"P3", "P2", "P4"}}, {"1", {"P1"}}};
    // All cases run on the same window, so each query must replace the rows and the page guide's
    // count left by the one before. Loading must not count as an edit either, hence the disabled
    // save button.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        query(QLatin1String(c.status));
        EXPECT_EQ(loadedProducts(), c.products);
        EXPECT_EQ(child<TPageGuide>(window.get(), "PageGuide1")->RecordCount(), c.products.size());
        EXPECT_FALSE(btnSave->isEnabled());
    }
    // P1 is the single row for this status, so the reads of the current record below can only mean
    // P1.
    query(QStringLiteral("1"));
    EXPECT_EQ(prices->asString(QStringLiteral("PRICE_ID")), QStringLiteral("PP1"));
    EXPECT_EQ(prices->asString(QStringLiteral("SELECTED")), QStringLiteral("0"));
    // The type of slot 02 is disabled and its column hidden, yet the value is loaded. Saving needs
    // it to send the price back unchanged.
    EXPECT_DOUBLE_EQ(prices->value(QStringLiteral("PRICE_02")).toDouble(), 12);
}

TEST_F(PriceWindowTest, ProductKindSetsCaptionsAndLimitsTheProducts)
{
    // One product is moved to the other class. The query below has an empty status, so the kind
    // alone must narrow four products down to P4.
    exec(QStringLiteral("UPDATE BAS_PRODUCT SET PRODUCT_CLASS = '02' WHERE PRODUCT_ID = 'P4'"));
    open(QStringLiteral("02"));
    cxUniOrg->setValue(QStringLiteral("S1"));
    EXPECT_EQ(grid->columnCaption(QStringLiteral("COST_PRICE")), QStringLiteral("十克零售价"));
    EXPECT_EQ(grid->columnCaption(QStringLiteral("PRODUCT_NAME")), QStringLiteral("品 名"));
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("DOSE_NAME")));
    EXPECT_TRUE(grid->isColumnVisible(QStringLiteral("PRICE_01")));
    query();
    EXPECT_EQ(loadedProducts(), QStringList{QStringLiteral("P4")});
}

// Runs the three checks from the last to the first: missing types, missing seller, missing group.
// Each later step fails the earlier checks too, and the message shows which of them is asked
// first.
TEST_F(PriceWindowTest, QueryChecksStopWithTheirMessage)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S2"));
    query();
    EXPECT_EQ(OnlyBox(*boxes),
              QStringLiteral("info|企业价格类型未维护，请到价格类型维护页面先维护！|提示"));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("价格类型维护"));
    EXPECT_FALSE(prices->active());

    // Boxes add up in the recorder, so it is emptied before the next message is checked.
    boxes->clear();
    cxUnion->setValue(QStringLiteral("G2"));
    EXPECT_EQ(cxUniOrg->count(), 0);
    // The seller of the former group must not linger here, or the query would run for S2 under
    // group G2.
    EXPECT_TRUE(window->SaleOrgId.isEmpty());
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("PRICE_01")));
    query();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|请选择报价企业！|提示"));

    window.reset();
    // The groups offered depend on the user at opening, so the user is changed between two
    // windows. U404 gets no group at all.
    RunParam.UserId = QStringLiteral("U404");
    boxes->clear();
    open();
    EXPECT_EQ(cxUnion->count(), 0);
    query();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|请选择集团！|提示"));
}

TEST_F(PriceWindowTest, RowEditedTwicePostsOnceWithLastValuesAndHiddenColumnsUnchanged)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    query();
    typePrice(QStringLiteral("P1"), QStringLiteral("COST_PRICE"), 14.5);
    EXPECT_TRUE(btnSave->isEnabled());
    // SELECTED marks an edited row: it is "0" after loading and becomes "1" when a price is typed.
    EXPECT_EQ(prices->asString(QStringLiteral("SELECTED")), QStringLiteral("1"));
    typePrice(QStringLiteral("P1"), QStringLiteral("COST_PRICE"), 15.25);
    typePrice(QStringLiteral("P1"), QStringLiteral("PRICE_01"), 16);

    // json::array() is spelled out at each level because nlohmann would turn a plain braced list
    // of string pairs into an object, and the reply has to be rows of pairs like the request.
    const auto scripted = scriptSave(json::array(
        {json::array({json::array({"RESULT_CODE", "1"}), json::array({"PRODUCT_ID", "P1"}),
                      json::array({"PRICE_ID", "PP1"})})}));
    btnSave->click();
    ASSERT_EQ(scripted->requestCount(), 1);
    const json sent = scripted->lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniPrice");
    EXPECT_EQ(sent["methodName"], "insertUpdatePrcUniPriceProduct");
    // Four products are loaded and P1 was edited three times, yet a single row goes out.
    ASSERT_EQ(sent["params"].size(), 1u);
    // The row is complete, not a list of changes: PRICE_02 and PRICE_03 go along with their loaded
    // 12 and 13, and slots without a price are sent empty instead of being left out. Of 14.5 and
    // 15.25 only the last value appears.
    EXPECT_EQ(
        postedRow(sent["params"][0]),
        (QStringList{"PRICE_ID=PP1", "UNION_ID=G1", "SALE_ORGID=S1", "SEND_ORGID=S1",
                     "PRODUCT_ID=P1", "COST_PRICE=15.25", "PRICE_01=16", "PRICE_02=12",
                     "PRICE_03=13", "PRICE_04=", "PRICE_05=", "PRICE_06=", "PRICE_07=", "PRICE_08=",
                     "PRICE_09=", "LAST_OPERATE=1", QStringLiteral("LAST_USER=张三")}));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));
    EXPECT_FALSE(btnSave->isEnabled());
    // The mark stays after a good save, unlike the buyers' one, which drops back to "0".
    EXPECT_EQ(prices->asString(QStringLiteral("SELECTED")), QStringLiteral("1"));
}

// The first save goes to the fixture's server so that a real key is stored, the second to a
// scripted one so that the request can be read.
TEST_F(PriceWindowTest, SecondSaveOfNewPricePostsThePriceIdTheFirstReturned)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    query(QStringLiteral("0"));
    typePrice(QStringLiteral("P4"), QStringLiteral("COST_PRICE"), 8);
    btnSave->click();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));
    const QString stored =
        scalar(QStringLiteral("SELECT PRICE_ID FROM PRC_UNI_PRICE_PRODUCT WHERE SALE_ORGID = "
                              "'S1' AND PRODUCT_ID = 'P4' AND LAST_OPERATE = '1'"))
            .toString();
    ASSERT_FALSE(stored.isEmpty());
    // P4 now has a price and would not match status "0" any more. Finding it shows that the save
    // leaves the loaded rows in place.
    ASSERT_TRUE(prices->locate(QStringLiteral("ProductID"), {QStringLiteral("P4")}));
    EXPECT_EQ(prices->asString(QStringLiteral("PRICE_ID")), stored);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_USER FROM PRC_UNI_PRICE_PRODUCT WHERE "
                                    "PRICE_ID = '%1'")
                         .arg(stored))
                  .toString(),
              QStringLiteral("张三"));

    typePrice(QStringLiteral("P4"), QStringLiteral("COST_PRICE"), 9);
    const auto scripted = scriptSave(json::array(
        {json::array({json::array({"RESULT_CODE", "1"}), json::array({"PRODUCT_ID", "P4"}),
                      json::array({"PRICE_ID", stored.toStdString()})})}));
    btnSave->click();
    ASSERT_EQ(scripted->requestCount(), 1);
    const json sent = scripted->lastRequest().json();
    ASSERT_EQ(sent["params"].size(), 1u);
    // With an empty PRICE_ID the second save would look like another new price for the same
    // product.
    EXPECT_EQ(postedRow(sent["params"][0]).first(), QStringLiteral("PRICE_ID=") + stored);
}

TEST_F(PriceWindowTest, FailedSaveKeepsEditsAndEnablesSaveAgain)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    query();
    typePrice(QStringLiteral("P2"), QStringLiteral("PRICE_03"), 7);
    // The reply carries a failure code but no PRODUCT_ID, so the product named in the message has
    // to come from the window's own rows.
    const auto scripted =
        scriptSave(json::array({json::array({json::array({"RESULT_CODE", "0"})})}));
    btnSave->click();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存失败！以下商品的价格未能保存：S02 "
                                              "布洛芬缓释胶囊。请核对后再次保存！|警告"));
    EXPECT_TRUE(btnSave->isEnabled());
    ASSERT_TRUE(prices->locate(QStringLiteral("ProductID"), {QStringLiteral("P2")}));
    EXPECT_EQ(prices->asString(QStringLiteral("SELECTED")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(prices->value(QStringLiteral("PRICE_03")).toDouble(), 7);
    // P2 had no live price row to begin with, and a failed save must not give it a key.
    EXPECT_TRUE(prices->asString(QStringLiteral("PRICE_ID")).isEmpty());
}

TEST_F(PriceWindowTest, LeavingAsksOnlyWhilePricesAreUnsaved)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    query();
    typePrice(QStringLiteral("P1"), QStringLiteral("PRICE_01"), 12);
    QPushButton* close = child<QPushButton>(window.get(), "BtnClose");
    {
        // This recorder takes the question in place of the fixture's one until the block ends, and
        // answers it with no, so the window stays open. That is why the save message is the only
        // box found in the fixture's recorder below.
        MessageBoxRecorder answers({false});
        close->click();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.last().text, QStringLiteral("价格修改尚未保存，是否确定退出！"));
        EXPECT_FALSE(answers.last().defaultNo);
        EXPECT_TRUE(window->isVisible());
    }
    btnSave->click();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));
    boxes->clear();
    // Nothing is unsaved now, so the same button closes the window without a question.
    close->click();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PriceWindowTest, SlotTableHasNineRowsForSellersWithAndWithoutTypes)
{
    open();
    auto* typeSlots = child<ClientDataSet>(window.get(), "cdsPriceTypeSet");
    const QStringList numbers{"01", "02", "03", "04", "05", "06", "07", "08", "09"};
    // S2 has no types and still gets all nine rows, so a first type can be entered into any slot.
    // Going on to S1 then checks that the blank rows are filled anew.
    cxUniOrg->setValue(QStringLiteral("S2"));
    EXPECT_EQ(column(typeSlots, QStringLiteral("SNO")), numbers);
    EXPECT_EQ(column(typeSlots, QStringLiteral("Price_name")), QStringList(9, QString()));
    EXPECT_EQ(column(typeSlots, QStringLiteral("enable_flag")),
              QStringList(9, QStringLiteral("0")));

    cxUniOrg->setValue(QStringLiteral("S1"));
    EXPECT_EQ(column(typeSlots, QStringLiteral("SNO")), numbers);
    // The deleted type of slot 04 leaves it free; the disabled one of 02 stays.
    EXPECT_EQ(column(typeSlots, QStringLiteral("Price_name")).mid(0, 4),
              (QStringList{"批发价", "零售价", "会员价", ""}));
    EXPECT_EQ(column(typeSlots, QStringLiteral("enable_flag")).mid(0, 4),
              (QStringList{"1", "0", "1", "0"}));
    // Slots 02 and 04 both have enable_flag "0". The key tells them apart: PT2 is a disabled type,
    // an empty key a free slot.
    EXPECT_EQ(column(typeSlots, QStringLiteral("PRICE_TYPE_ID")).mid(0, 4),
              (QStringList{"PT1", "PT2", "PT3", ""}));
}

// Edits three slots in one go: row 1 (slot 02) is cleared, row 4 (slot 05) is new, and row 5 (slot
// 06) is typed and cleared again. One save must handle them all.
TEST_F(PriceWindowTest, SavingSlotsDeletesClearedTypesAddsNewOnesAndSkipsUnsavedBlanks)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    auto* slotGrid = child<DataGridView>(window.get(), "GridPriceTypeView");
    typeCell(slotGrid, 1, QStringLiteral("Price_name"), QString()); // saved 零售价
    typeCell(slotGrid, 4, QStringLiteral("Price_name"), QStringLiteral("团购价"));
    typeCell(slotGrid, 4, QStringLiteral("enable_flag"), Qt::Checked, Qt::CheckStateRole);
    typeCell(slotGrid, 5, QStringLiteral("Price_name"), QStringLiteral("临时"));
    // With no stored key there is nothing to delete, so this slot must leave no trace in the
    // table.
    typeCell(slotGrid, 5, QStringLiteral("Price_name"), QString()); // never saved
    child<QPushButton>(window.get(), "cxButton1")->click();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功！|提示"));

    EXPECT_EQ(storedRows(QStringLiteral(
                  "select PRICE_FIELD, PRICE_NAME, ENABLE_FLAG, LAST_USER from PRC_UNI_PRICE_TYPE"
                  " where SALE_ORGID = 'S1' and LAST_OPERATE <> 'D' order by PRICE_FIELD")),
              (QStringList{"01/批发价/1/Z003", "03/会员价/1/Z003", "05/团购价/1/Z003"}));
    // Deletion marks the row with 'D' and keeps it, which is why the query above has to exclude
    // that mark.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select LAST_OPERATE from PRC_UNI_PRICE_TYPE where PRICE_TYPE_ID = 'PT2'")),
              QVariant(QStringLiteral("D")));
    // The new type is a price column now and its slot carries the stored key.
    EXPECT_TRUE(grid->isColumnVisible(QStringLiteral("PRICE_05")));
    EXPECT_EQ(grid->columnCaption(QStringLiteral("PRICE_05")), QStringLiteral("团购价"));
    auto* typeSlots = child<ClientDataSet>(window.get(), "cdsPriceTypeSet");
    // Index 4 is slot 05. With its key filled in, a later save can refer to the stored type.
    EXPECT_FALSE(column(typeSlots, QStringLiteral("PRICE_TYPE_ID"))[4].isEmpty());
    EXPECT_EQ(column(typeSlots, QStringLiteral("Price_name"))[1], QString());

    // Nothing to post: no request and no message.
    window.reset();
    boxes->clear();
    open();
    cxUniOrg->setValue(QStringLiteral("S2"));
    // Scripted after S2 is chosen, so the count below covers the button click and not the loading
    // of the slots.
    const auto scripted = scriptSave(json::array());
    child<QPushButton>(window.get(), "cxButton1")->click();
    EXPECT_EQ(scripted->requestCount(), 0);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(PriceWindowTest, BuyersOfferEnabledTypesAndTheEmptyItemRemovesAnAssignment)
{
    open();
    cxUniOrg->setValue(QStringLiteral("S1"));
    auto* buyers = child<ClientDataSet>(window.get(), "cdsUniOrg");
    auto* buyerGrid = child<DataGridView>(window.get(), "GridUniOrgView");
    child<QPushButton>(window.get(), "btnOrgQuery")->click();
    EXPECT_EQ(column(buyers, QStringLiteral("org_ID")), (QStringList{"B1", "B2"}));
    EXPECT_EQ(column(buyers, QStringLiteral("PRICE_TYPE_ID")), (QStringList{"PT1", ""}));
    // Kept across the later buyer queries, which works as long as the grid holds on to the same
    // model.
    DataSetModel* model = buyerGrid->dataModel();
    const GridColumn* typeColumn =
        model->column(model->columnByField(QStringLiteral("PRICE_TYPE_ID")));
    ASSERT_NE(typeColumn, nullptr);
    QStringList offered;
    for (const ImageComboItem& item : typeColumn->items)
        offered << item.value + QLatin1Char(':') + item.text;
    // PT2 is disabled and therefore not offered. The leading item has an empty value and text, and
    // choosing it takes a buyer off its type.
    EXPECT_EQ(offered, (QStringList{":", "PT1:批发价", "PT3:会员价"}));
    const int typeCol = model->columnByField(QStringLiteral("PRICE_TYPE_ID"));
    EXPECT_EQ(model->data(model->index(0, typeCol), Qt::DisplayRole).toString(),
              QStringLiteral("批发价"));
    // A buyer on a type that was disabled meanwhile matches no item until one is chosen.
    exec(QStringLiteral(
        "update PRC_UNI_PRICE_ORG set PRICE_TYPE_ID = 'PT2' where BUY_ORGID = 'B1'"));
    child<QPushButton>(window.get(), "btnOrgQuery")->click();
    EXPECT_EQ(column(buyers, QStringLiteral("PRICE_TYPE_ID")), (QStringList{"PT2", ""}));
    EXPECT_EQ(model->data(model->index(0, typeCol), Qt::DisplayRole).toString(), QString());
    // Puts B1 back on PT1 and loads again, so the steps below start from unmarked rows and from an
    // assignment that can be removed.
    exec(QStringLiteral(
        "update PRC_UNI_PRICE_ORG set PRICE_TYPE_ID = 'PT1' where BUY_ORGID = 'B1'"));
    child<QPushButton>(window.get(), "btnOrgQuery")->click();

    // Freshly loaded rows are not marked as selected, so the save stops with a message.
    child<QPushButton>(window.get(), "cxButton4")->click();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|请选择要保存的记录！|提示"));
    boxes->clear();

    typeCell(buyerGrid, 0, QStringLiteral("PRICE_TYPE_ID"), QString());
    typeCell(buyerGrid, 1, QStringLiteral("PRICE_TYPE_ID"), QStringLiteral("PT3"));
    EXPECT_EQ(column(buyers, QStringLiteral("selected")), (QStringList{"1", "1"}));
    child<QPushButton>(window.get(), "cxButton4")->click();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功!|提示"));
    EXPECT_EQ(column(buyers, QStringLiteral("selected")), (QStringList{"0", "0"}));
    // B1 has no live row left, so its assignment was removed and not stored with an empty type.
    EXPECT_EQ(storedRows(QStringLiteral(
                  "select BUY_ORGID, PRICE_TYPE_ID, LAST_USER from PRC_UNI_PRICE_ORG where "
                  "SALE_ORGID = 'S1' and LAST_OPERATE <> 'D' order by BUY_ORGID")),
              (QStringList{QStringLiteral("B2/PT3/张三")}));

    // The posted row of the empty item carries an empty PRICE_TYPE_ID.
    typeCell(buyerGrid, 1, QStringLiteral("PRICE_TYPE_ID"), QString());
    const auto scripted =
        scriptSave(json::array({json::array({json::array({"RESULT_CODE", "1"})})}));
    boxes->clear();
    child<QPushButton>(window.get(), "cxButton4")->click();
    ASSERT_EQ(scripted->requestCount(), 1);
    const json sent = scripted->lastRequest().json();
    EXPECT_EQ(sent["methodName"], "insertUpdatePrcUniPriceOrg");
    // B1 lost its mark in the save before, so just the row of B2, edited since, is posted.
    ASSERT_EQ(sent["params"].size(), 1u);
    EXPECT_EQ(postedRow(sent["params"][0]),
              (QStringList{"BUY_ORGID=B2", "SALE_ORGID=S1", "UNION_ID=G1",
                           "PRICE_TYPE_ID=", QStringLiteral("LAST_USER=张三")}));
}

} // namespace
