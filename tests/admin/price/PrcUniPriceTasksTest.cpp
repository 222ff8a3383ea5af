// The enterprise quote window in the operator's hands, on the demo platform, through input
// events: prices typed into the grid, price types and the buyers' price types.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/price/FrmPrcUniPrice.h"
#include "tests/support/OperatorFixture.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <iterator>

namespace {

using namespace OperatorInput;

// Sellers of the demo's first group (1000): one with all nine price types and one with three
// enabled types, a disabled one and a deleted one; the next group (1001).
const QString kOtherGroup = QStringLiteral("上海区域采购小组");
// Names pick the seller in the combo box, ids find its rows in the database; the two constants of
// a seller have to be changed together.
const QString kFullSeller = QStringLiteral("长春金桥制药有限公司");
const QString kFullSellerId = QStringLiteral("1019");
const QString kSeller = QStringLiteral("福州金桥制药有限公司");
const QString kSellerId = QStringLiteral("1030");

// The ways the operator replaces the rows of the price grid.
enum class Replace { Query, NextPage, PageSize, Seller, Group };
// The name goes into the failure trace alone; the way decides what replaceGrid does.
struct Replacement {
    Replace way;
    const char* name;
};
// The unsaved price tests walk this list, and the failing one also takes from its length how many
// answers to script. A new way needs an entry here and a case in replaceGrid.
const Replacement kReplacements[] = {{Replace::Query, "查询"},
                                     {Replace::NextPage, "下一页"},
                                     {Replace::PageSize, "每页100条"},
                                     {Replace::Seller, "报价企业"},
                                     {Replace::Group, "集团"}};
// Written as kind, text and title joined by bars, the form boxAt builds, so a box can be compared
// in one go.
const QString kSaveFirst =
    QStringLiteral("question|价格修改尚未保存，是否先保存？选“否”将放弃这些修改。|提示");

class PriceTasks : public OperatorFixture {
protected:
    // Tests that open several windows call this once per window. All widget pointers are renewed
    // together, so none is left pointing into a window closed before.
    TFrmPrcUniPrice* openWindow()
    {
        form = show(std::make_unique<TFrmPrcUniPrice>());
        priceGrid = child<DataGridView>(form, "UniPriceGridView");
        typeGrid = child<DataGridView>(form, "GridPriceTypeView");
        buyerGrid = child<DataGridView>(form, "GridUniOrgView");
        prices = child<ClientDataSet>(form, "cdsProductPrice");
        buyers = child<ClientDataSet>(form, "cdsUniOrg");
        btnSave = child<QPushButton>(form, "btnSave");
        return form;
    }
    void chooseSeller(const QString& name)
    {
        chooseComboItem(child<ImageComboBox>(form, "cxUniOrg"), name);
    }
    // The products of the seller without a price yet, first page.
    void queryUnquoted(const QString& seller)
    {
        // Under this filter the listed products have no price from the seller, so a test starts
        // from empty cells and a stored price can come from its own typing alone. A saved product
        // drops out of the list at the next query.
        chooseSeller(seller);
        chooseComboItem(child<ImageComboBox>(form, "cxStatus"), QStringLiteral("未报价"));
        clickButton(child<QPushButton>(form, "BtnQuery"));
        ASSERT_TRUE(prices->active());
        // The ASSERT macros leave a function with a plain return, so helpers that use them have to
        // return void.
        ASSERT_GT(prices->recordCount(), 3);
    }
    QModelIndex priceCell(int row, const char* field) const
    {
        // Finds the column by its field, so the tests do not depend on the order or the visibility
        // of the price columns.
        return cellAt(priceGrid, row, priceGrid->columnByField(QLatin1String(field)));
    }
    QString productAt(int row) const
    {
        return prices->valueAt(row, prices->fieldIndex(QStringLiteral("ProductID"))).toString();
    }
    // A stored price of the product ("" for none or null) under the seller.
    QString storedPrice(const QString& sellerId, const QString& productId, const char* field)
    {
        // A missing row and a null price both come out as empty text, and a stored zero as "0.00",
        // so the tests can tell an empty cell from a zero. Numbers get two decimals: 12.5 is
        // compared as "12.50".
        const QVariant value = scalar(
            QStringLiteral("SELECT %1 FROM PRC_UNI_PRICE_PRODUCT WHERE UNION_ID = '1000' AND "
                           "SALE_ORGID = '%2' AND PRODUCT_ID = '%3' AND LAST_OPERATE = '1'")
                .arg(QLatin1String(field), sellerId, productId));
        return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 2);
    }
    int storedPriceRows(const QString& sellerId, const QString& productId)
    {
        // Counts rows in whatever state, those marked deleted included, so 0 means that nothing at
        // all was written for the product and 1 that no duplicate was added.
        return text(QStringLiteral("SELECT COUNT(*) FROM PRC_UNI_PRICE_PRODUCT WHERE "
                                   "SALE_ORGID = '%1' AND PRODUCT_ID = '%2'")
                        .arg(sellerId, productId))
            .toInt();
    }
    // The buyer's live price type under the seller in the first group ("" for none).
    QString storedAssignment(const QString& sellerId, const QString& buyerId)
    {
        return text(QStringLiteral("SELECT PRICE_TYPE_ID FROM PRC_UNI_PRICE_ORG WHERE "
                                   "UNION_ID = '1000' AND SALE_ORGID = '%1' AND BUY_ORGID = '%2'"
                                   " AND LAST_OPERATE <> 'D'")
                        .arg(sellerId, buyerId));
    }
    QString typeIdOf(const QString& sellerId, const QString& name)
    {
        // An empty result means no live type of that name, which tests use to tell whether a new
        // type reached the database.
        return text(QStringLiteral("SELECT PRICE_TYPE_ID FROM PRC_UNI_PRICE_TYPE WHERE "
                                   "UNION_ID = '1000' AND SALE_ORGID = '%1' AND "
                                   "PRICE_NAME = '%2' AND LAST_OPERATE <> 'D'")
                        .arg(sellerId, name));
    }

    void showTypePage()
    {
        auto* pages = child<QTabWidget>(form, "cxPageControl2");
        QTabBar* bar = pages->tabBar();
        // The tab is found by its caption and clicked like an operator would. If no caption
        // matches, no click happens and the page check below fails.
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QStringLiteral("价格类型维护"))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        ASSERT_EQ(pages->currentWidget()->objectName(), QStringLiteral("pagePriceType"));
    }
    void queryBuyers()
    {
        clickButton(child<QPushButton>(form, "btnOrgQuery"));
        ASSERT_TRUE(buyers->active());
        // The tests work on the first three buyers, so a shorter list would send their clicks to
        // missing rows.
        ASSERT_GT(buyers->recordCount(), 3);
    }
    // Counts what the grid shows, not what the data set holds, so that a test can compare the two.
    int buyerRows() const { return buyerGrid->model()->rowCount(); }
    QString buyerAt(int row) const
    {
        return buyers->valueAt(row, buyers->fieldIndex(QStringLiteral("org_ID"))).toString();
    }
    QModelIndex buyerTypeCell(int row) const
    {
        return cellAt(buyerGrid, row, buyerGrid->columnByField(QStringLiteral("PRICE_TYPE_ID")));
    }
    // Opens the price type editor of the buyer's row by a double click.
    QComboBox* openBuyerType(int row)
    {
        // The result is null when no editor opened; openEditor has then already recorded the
        // failure.
        doubleClickCell(buyerGrid, buyerTypeCell(row));
        return openEditor<QComboBox>(buyerGrid);
    }
    // The editor a grid shows (closed ones linger until the event loop deletes them).
    template <class Editor> static Editor* openEditor(const DataGridView* grid)
    {
        // Takes the first visible editor, as a closed one may still be a child of the viewport and
        // would swallow the input meant for the new one.
        for (Editor* editor : grid->viewport()->findChildren<Editor*>())
            if (editor->isVisible())
                return editor;
        ADD_FAILURE() << "no editor open in " << grid->objectName().toStdString();
        return nullptr;
    }
    static QStringList itemsOf(const QComboBox* combo)
    {
        QStringList texts;
        // A null combo gives an empty list, so a missing editor ends in a failed comparison and
        // not in a crash.
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // Types digits and points, key by key, to whatever has the focus (the grid opens its
    // editor on the first key).
    void typeKeys(const QString& keys)
    {
        // Qt numbers its digit keys in sequence, so the digit's value is added to Key_0: '7' gives
        // Key_7. Other characters have the digit value -1, so the text may hold nothing but digits
        // and points.
        for (const QChar c : keys)
            pressKey(form, c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_0 + c.digitValue());
    }

    // Enter in an editor commits it from the event loop, as Qt's delegates do.
    void pressEnter()
    {
        // Without the turn of the event loop, the next key or check could come before the typed
        // price has reached the data set.
        pressKey(form, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    TPageGuide* pager() const { return child<TPageGuide>(form, "PageGuide1"); }
    void replaceGrid(Replace way)
    {
        // With unsaved prices each of these steps brings up a question, so the test has to queue
        // its answer with answerNext before calling this.
        switch (way) {
        case Replace::Query:
            clickButton(child<QPushButton>(form, "BtnQuery"));
            break;
        case Replace::NextPage:
            clickButton(pager()->nextButton());
            break;
        case Replace::PageSize:
            clickButton(pager()->sizeButton(100));
            break;
        case Replace::Seller:
            // Always picks the same seller, so it is a change only when the window stands on
            // another one, as it does after queryUnquoted with kFullSeller.
            chooseSeller(kSeller);
            break;
        case Replace::Group:
            chooseComboItem(child<ImageComboBox>(form, "cxUnion"), kOtherGroup);
            break;
        }
        // The pager shows its new links once the event loop has run, as between two clicks.
        QCoreApplication::processEvents();
    }
    // The grid row of the product, -1 when the grid does not list it.
    int rowOf(const QString& productId) const
    {
        // An inactive data set counts as an empty grid, which can be the state after a change of
        // seller or group.
        for (int row = 0; prices->active() && row < prices->recordCount(); ++row)
            if (productAt(row) == productId)
                return row;
        return -1;
    }
    // Reads the text the cell displays, formatted as the operator sees it: a typed 9 shows as
    // "9.00".
    QString shownCostPrice(int row) const { return priceCell(row, "COST_PRICE").data().toString(); }
    static QString boxAt(const MessageBoxRecorder& recorded, int i)
    {
        const MessageRequest& box = recorded.boxes().at(static_cast<size_t>(i));
        return QString::fromLatin1(MessageKindName(box.kind)) + u'|' + box.text + u'|' + box.title;
    }

    // These point into the window opened last and are owned by it. They become invalid when it is
    // deleted, so a test that watches a window go keeps a QPointer of its own.
    TFrmPrcUniPrice* form = nullptr;
    DataGridView* priceGrid = nullptr;
    DataGridView* typeGrid = nullptr;
    DataGridView* buyerGrid = nullptr;
    ClientDataSet* prices = nullptr;
    ClientDataSet* buyers = nullptr;
    QPushButton* btnSave = nullptr;
};

TEST_F(PriceTasks, EnterTakesTheNextLevelPriceAlongTheRow)
{
    openWindow();
    queryUnquoted(kFullSeller);
    const QString product = productAt(0);
    // Starts in the middle of the row, so the check can show both that the prices before it stay
    // empty and that Enter moves on to the next one. Here 12.5 goes to PRICE_02, Enter opens
    // PRICE_03 for the 13, and the second Enter opens PRICE_04.
    clickCell(priceGrid, priceCell(0, "PRICE_02"));
    typeKeys(QStringLiteral("12.5"));
    pressEnter();
    typeKeys(QStringLiteral("13"));
    pressEnter();
    clickButton(btnSave);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));

    // The five fields cover the two typed prices and their neighbours on both sides, so a price
    // that landed one column off would be seen.
    const QStringList stored{storedPrice(kFullSellerId, product, "COST_PRICE"),
                             storedPrice(kFullSellerId, product, "PRICE_01"),
                             storedPrice(kFullSellerId, product, "PRICE_02"),
                             storedPrice(kFullSellerId, product, "PRICE_03"),
                             storedPrice(kFullSellerId, product, "PRICE_04")};
    // The cell Enter left open last is still empty: it stores nothing.
    EXPECT_EQ(stored, (QStringList{"", "", "12.50", "13.00", ""}))
        << stored.join(QLatin1Char('|')).toStdString();
}

TEST_F(PriceTasks, EmptyPriceCellsStayEmptyWhenTabbedThrough)
{
    openWindow();
    queryUnquoted(kFullSeller);
    const QString untouched = productAt(1);
    const QString typed = productAt(2);

    // Opening an empty cell and leaving it changes nothing to save.
    doubleClickCell(priceGrid, priceCell(1, "COST_PRICE"));
    // Tab leaves the empty cell for the next one, and Escape gives up the editor that is open
    // there.
    pressKey(form, Qt::Key_Tab);
    pressKey(form, Qt::Key_Escape);
    // The save button serves as the sign for unsaved changes: were the empty cell taken as a zero
    // price, it would be enabled now.
    EXPECT_FALSE(btnSave->isEnabled());

    clickCell(priceGrid, priceCell(2, "COST_PRICE"));
    typeKeys(QStringLiteral("8"));
    // The first Tab leaves the typed 8, the following ones pass through cells in which nothing is
    // typed. Should they be committed as zero, storedPrice would answer "0.00" instead of an empty
    // text.
    pressKey(form, Qt::Key_Tab);
    pressKey(form, Qt::Key_Tab);
    pressKey(form, Qt::Key_Tab);
    clickButton(btnSave);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));

    EXPECT_EQ(storedPrice(kFullSellerId, typed, "COST_PRICE"), QStringLiteral("8.00"));
    for (const char* field : {"PRICE_01", "PRICE_02", "PRICE_03"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(storedPrice(kFullSellerId, typed, field), QString());
    }
    // The row that was opened and left must not be part of the save, not even as a row with empty
    // prices.
    EXPECT_EQ(storedPriceRows(kFullSellerId, untouched), 0);
}

TEST_F(PriceTasks, EveryWayOfClosingWithUnsavedPricesAsks)
{
    const QString question = QStringLiteral("question|价格修改尚未保存，是否确定退出！|提示");
    struct Case {
        const char* way;
        bool saveFirst;
        // The default lets three of the cases leave it out. The fourth sets it to false and closes
        // while the editor still holds the 21, which has to count as unsaved too.
        bool enter = true; // false: the price is still in its editor
    };
    for (const Case& c :
         {Case{"tab", false}, Case{"返回", false}, Case{"tab", true}, Case{"tab", false, false}}) {
        SCOPED_TRACE(std::string(c.way) + (c.saveFirst ? " after a save" : "")
                     + (c.enter ? "" : " editor open"));
        boxes->clear();
        // Turns null when the window is deleted, which is how the test sees that the window really
        // went; the plain form pointer would not tell.
        QPointer<TFrmPrcUniPrice> window = openWindow();
        QTabWidget* tabs = dockInTab(window);
        queryUnquoted(kFullSeller);
        // Read anew in each round: the price saved in the third case takes its product off the
        // unquoted list, so row 3 can be another product in the fourth.
        const QString product = productAt(3);
        clickCell(priceGrid, priceCell(3, "COST_PRICE"));
        typeKeys(QStringLiteral("21"));
        if (c.enter)
            pressEnter();
        if (c.saveFirst) {
            clickButton(btnSave);
            ASSERT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));
            boxes->clear();
        }
        const auto closeOnce = [&] {
            if (std::string(c.way) == "tab")
                clickTabClose(tabs, window);
            else
                clickButton(child<QPushButton>(window, "BtnClose"));
            // Objects released with deleteLater go when such an event is delivered, and no event
            // loop is running between these lines. Without this call the pointer could still be
            // set after a successful close.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (!c.saveFirst) {
            // The operator first answers no: the window must survive and keep its tab. The yes
            // queued afterwards is for the second attempt below.
            boxes->answerNext(false);
            closeOnce();
            ASSERT_FALSE(window.isNull());
            EXPECT_GE(tabs->indexOf(window), 0);
            EXPECT_EQ(OnlyBox(*boxes), question);
            boxes->clear();
            boxes->answerNext(true);
        }
        // The second attempt for a window with an unsaved price, and the first for one already
        // saved, which has to close without a question.
        closeOnce();
        EXPECT_TRUE(window.isNull());
        // One question at most: the button does not ask before the window's own one.
        EXPECT_EQ(OnlyBox(*boxes), c.saveFirst ? QString() : question);
        // A yes to the question drops the price, so it must not reach the database on the way out;
        // just the case that saved first finds 21.00.
        EXPECT_EQ(storedPrice(kFullSellerId, product, "COST_PRICE"),
                  c.saveFirst ? QStringLiteral("21.00") : QString());
        tabs->close();
    }
}

TEST_F(PriceTasks, PartlyRefusedSaveNamesTheRefusedProductAndKeepsItUnsaved)
{
    // The number says which of the two priced products the server turns down, the first or the
    // second, so a refusal is tried both before and after an accepted row. The first round uses
    // rows 4 and 5, the second rows 6 and 7.
    for (int refused : {0, 1}) {
        SCOPED_TRACE(refused);
        boxes->clear();
        openWindow();
        queryUnquoted(kFullSeller);
        const int first = 4 + 2 * refused; // rows not used by the case before
        // The ids are noted now, because the checks after the save go by product and not by row.
        const QString products[2] = {productAt(first), productAt(first + 1)};
        const QString refusedName =
            prices->valueAt(first + refused, prices->fieldIndex(QStringLiteral("PRODUCT_NAME")))
                .toString();
        clickCell(priceGrid, priceCell(first, "COST_PRICE"));
        typeKeys(QStringLiteral("5"));
        // The click into the second row also commits the 5 typed in the first; the 6 is committed
        // by Enter.
        clickCell(priceGrid, priceCell(first + 1, "COST_PRICE"));
        typeKeys(QStringLiteral("6"));
        pressEnter();
        // Meanwhile the product leaves the group, so the server refuses its row.
        const QString leave = QStringLiteral("UPDATE UNI_PRODUCT SET LAST_OPERATE = '%1' WHERE "
                                             "UNION_ID = '1000' AND PRODUCT_ID = '%2'");
        // The list was loaded before this update, so the window still shows the product and posts
        // it.
        exec(leave.arg(QStringLiteral("D"), products[refused]));
        clickButton(btnSave);
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(MessageKindName(boxes->last().kind), std::string("warning"));
        EXPECT_EQ(boxes->last().title, QStringLiteral("警告"));
        EXPECT_TRUE(boxes->last().text.contains(refusedName)) << boxes->last().text.toStdString();
        // A partly refused save must not read as a success, and the button has to stay enabled for
        // the row still waiting.
        EXPECT_FALSE(boxes->last().text.contains(QStringLiteral("保存成功")));
        EXPECT_TRUE(btnSave->isEnabled());
        // Index 1 - refused is the accepted product: with the first refused it is the second,
        // priced 6, otherwise the first, priced 5.
        EXPECT_EQ(storedPrice(kFullSellerId, products[1 - refused], "COST_PRICE"),
                  refused == 0 ? QStringLiteral("6.00") : QStringLiteral("5.00"));
        EXPECT_EQ(storedPriceRows(kFullSellerId, products[refused]), 0);

        // Back in the group, the refused row is saved by the next 保存, the other kept.
        exec(leave.arg(QStringLiteral("1"), products[refused]));
        boxes->clear();
        clickButton(btnSave);
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存成功！|警告"));
        EXPECT_EQ(storedPrice(kFullSellerId, products[0], "COST_PRICE"), QStringLiteral("5.00"));
        EXPECT_EQ(storedPrice(kFullSellerId, products[1], "COST_PRICE"), QStringLiteral("6.00"));
        // The product accepted the first time must not gain a second row from the repeated save.
        EXPECT_EQ(storedPriceRows(kFullSellerId, products[1 - refused]), 1);
        form->close();
    }
}

TEST_F(PriceTasks, RowsAnsweredWithAnotherCodeOrNotAtAllStayUnsaved)
{
    openWindow();
    queryUnquoted(kFullSeller);
    QStringList products, names;
    // The three rows get the prices 1, 2 and 3, and their names are kept for the check of the
    // message.
    for (int row = 0; row < 3; ++row) {
        products << productAt(row);
        names
            << prices->valueAt(row, prices->fieldIndex(QStringLiteral("PRODUCT_NAME"))).toString();
        clickCell(priceGrid, priceCell(row, "COST_PRICE"));
        typeKeys(QString::number(row + 1));
        pressEnter();
    }
    // The first row is saved, the second gets a code the window does not know, the third no
    // answer at all.
    using json = nlohmann::json;
    // Builds one answer row as a list of name and value pairs. The key pair is left out when
    // priceId is an empty string, as in the row that was not saved.
    const auto answer = [](const char* code, const QString& product, const char* priceId) {
        json row = json::array({json::array({"RESULT_CODE", code}),
                                json::array({"PRODUCT_ID", product.toStdString()})});
        if (*priceId)
            row.push_back(json::array({"PRICE_ID", priceId}));
        return row;
    };
    ScriptedServer scripted;
    // Two answers for three posted rows, so the third product goes unanswered. The empty result
    // queued after it serves the second save, of which the test examines just the request.
    scripted.enqueueJson("VelmoraServlet",
                         {{"results", json::array({answer("1", products[0], "P900"),
                                                   answer("7", products[1], "")})}});
    scripted.enqueueJson("VelmoraServlet", {{"results", json::array()}});
    // Switched after the list was loaded and the prices typed, so the script has to answer nothing
    // but the two saves.
    useServer(scripted.address());
    clickButton(btnSave);
    ASSERT_EQ(boxes->count(), 1);
    const QString told = boxes->last().text;
    // Both unsaved products have to be named: silence about a row counts as a refusal, just like
    // an unknown code.
    EXPECT_TRUE(told.contains(names[1]) && told.contains(names[2])) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("其余价格已保存"))) << told.toStdString();
    EXPECT_TRUE(btnSave->isEnabled());

    // The next save posts all three again, the saved one with the key it was given.
    clickButton(btnSave);
    ASSERT_EQ(scripted.requestCount(), 2);
    const json sent = scripted.lastRequest().json()["params"];
    // Rows keep their grid order in the request. The first now carries the P900 from the answer,
    // the second still has an empty key, and the third is recognised by its product.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][0], json::array({"PRICE_ID", "P900"}));
    EXPECT_EQ(sent[1][0], json::array({"PRICE_ID", ""}));
    EXPECT_EQ(sent[2][4], json::array({"PRODUCT_ID", products[2].toStdString()}));
}

TEST_F(PriceTasks, AssignsABuyerAPriceTypeAndAnyOtherAnswerChangesNothing)
{
    openWindow();
    chooseSeller(kFullSeller);
    showTypePage();
    queryBuyers();
    const QString buyer = buyerAt(0);
    const QString before = storedAssignment(kFullSellerId, buyer);
    const QString clinic = typeIdOf(kFullSellerId, QStringLiteral("诊所价"));
    // Picks a type the buyer does not have yet, since choosing the present one would be no change:
    // a buyer on 诊所价 gets 基础价, and others get 诊所价.
    const QString chosen = before == clinic ? QStringLiteral("基础价") : QStringLiteral("诊所价");
    chooseComboItem(openBuyerType(0), chosen);
    clickButton(child<QPushButton>(form, "cxButton4"));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功!|提示"));
    EXPECT_EQ(storedAssignment(kFullSellerId, buyer), typeIdOf(kFullSellerId, chosen));
    const int selectedCol = buyerGrid->columnByField(QStringLiteral("selected"));
    // After a successful save the row's mark is taken off; the failed save further down has to
    // leave it on.
    EXPECT_EQ(cellAt(buyerGrid, 0, selectedCol).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // A second buyer's choice meets an answer code the window does not know.
    const QString second = buyerAt(1);
    const QString secondBefore = storedAssignment(kFullSellerId, second);
    chooseComboItem(openBuyerType(1), QStringLiteral("民营医院价") == secondBefore
                                          ? QStringLiteral("诊所价")
                                          : QStringLiteral("民营医院价"));
    ScriptedServer scripted;
    using json = nlohmann::json;
    scripted.enqueueJson(
        "VelmoraServlet",
        {{"results", json::array({json::array({json::array({"RESULT_CODE", "7"})})})}});
    // The buyers are already loaded and the editor's choice made, so the scripted answer meets the
    // save alone, which the request count confirms.
    useServer(scripted.address());
    boxes->clear();
    clickButton(child<QPushButton>(form, "cxButton4"));
    EXPECT_EQ(scripted.requestCount(), 1);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存失败!|提示"));
    // After the failure the grid must still show all the loaded buyers, with the operator's choice
    // marked for another try.
    EXPECT_EQ(buyerRows(), buyers->recordCount());
    EXPECT_EQ(cellAt(buyerGrid, 1, selectedCol).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(storedAssignment(kFullSellerId, second), secondBefore);
}

TEST_F(PriceTasks, SellerOrGroupChangeLeavesNoBuyerListOfTheOtherSeller)
{
    struct Case {
        const char* box;
        QString item;
        // Empty where the test cannot know the seller beforehand: after a change of group the
        // window selects one itself.
        QString sellerId; // the seller whose buyers the page shows afterwards
        QString unionId;
    };
    const Case cases[] = {{"cxUniOrg", kSeller, kSellerId, QStringLiteral("1000")},
                          {"cxUnion", kOtherGroup, QString(), QStringLiteral("1001")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        boxes->clear();
        openWindow();
        chooseSeller(kFullSeller);
        showTypePage();
        queryBuyers();
        // Joins the whole table into one text, so a change to whichever row shows up. The ifnull
        // matters because a null type would make its row null, and group_concat would leave it
        // out.
        const auto assignments = [this] {
            return text(QStringLiteral("SELECT group_concat(UNION_ID || SALE_ORGID || BUY_ORGID"
                                       " || LAST_OPERATE || ifnull(PRICE_TYPE_ID, '-'), ',') "
                                       "FROM PRC_UNI_PRICE_ORG"));
        };
        const QString before = assignments();
        chooseComboItem(child<ImageComboBox>(form, c.box), c.item);
        // The old list has to go at once, before a new query, or the save below could write the
        // former seller's buyers under the new one.
        EXPECT_EQ(buyerRows(), 0);
        clickButton(child<QPushButton>(form, "cxButton4")); // nothing left to save
        EXPECT_EQ(assignments(), before);

        // The next list is the new seller's, with its enabled types to choose from.
        const QString sellerId = c.sellerId.isEmpty() ? form->SaleOrgId : c.sellerId;
        EXPECT_EQ(form->SaleOrgId, sellerId);
        queryBuyers();
        // The expected number is counted in the database: live members of the group whose
        // organisation type is live and flagged as a buyer.
        EXPECT_EQ(buyerRows(),
                  text(QStringLiteral("SELECT COUNT(*) FROM UNI_ORG A, UNI_ORG_TYPE C WHERE "
                                      "A.ORG_TYPE_ID = C.ORG_TYPE_ID AND C.BUYER_FLAG = '1' AND "
                                      "A.UNION_ID = '%1' AND A.LAST_OPERATE <> 'D' AND "
                                      "C.LAST_OPERATE <> 'D'")
                           .arg(c.unionId))
                      .toInt());
        // Disabled and deleted types are left out, so the editor is checked both for offering the
        // right seller's types and for hiding those out of use.
        const QStringList enabled =
            text(QStringLiteral("SELECT group_concat(PRICE_NAME, '|') FROM (SELECT PRICE_NAME FROM "
                                "PRC_UNI_PRICE_TYPE WHERE SALE_ORGID = '%1' AND UNION_ID = '%2' "
                                "AND ENABLE_FLAG = '1'"
                                " AND LAST_OPERATE <> 'D' ORDER BY PRICE_TYPE_ID)")
                     .arg(sellerId, c.unionId))
                .split(QLatin1Char('|'));
        QComboBox* editor = openBuyerType(0);
        // The editor starts with an empty entry, ahead of the types in the order of their ids.
        EXPECT_EQ(itemsOf(editor), QStringList{QString()} + enabled);
        // Closes the editor without a choice, so the window has no pending change when it is
        // closed.
        pressKey(form, Qt::Key_Escape);
        form->close();
    }
}

TEST_F(PriceTasks, SavedPriceTypeIsOfferedToTheListedBuyers)
{
    openWindow();
    chooseSeller(kSeller);
    showTypePage();
    queryBuyers();
    // The buyers are loaded before the new type exists and are not queried again, so the type can
    // reach their editor just through the save itself.
    const QString buyer = buyerAt(2);
    const int nameCol = typeGrid->columnByField(QStringLiteral("Price_name"));
    doubleClickCell(typeGrid, cellAt(typeGrid, 5, nameCol));
    typeText(openEditor<QLineEdit>(typeGrid), QStringLiteral("团购价"));
    pressEnter();
    // The new type needs the enabled tick as well as a name, since buyers are offered enabled
    // types alone.
    clickCheckBox(typeGrid,
                  cellAt(typeGrid, 5, typeGrid->columnByField(QStringLiteral("enable_flag"))));
    clickButton(child<QPushButton>(form, "cxButton1"));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功！|提示"));
    const QString newType = typeIdOf(kSellerId, QStringLiteral("团购价"));
    // The id is assigned during the save, so it is read back here to compare with the buyer's
    // assignment at the end.
    ASSERT_FALSE(newType.isEmpty());

    boxes->clear();
    QComboBox* editor = openBuyerType(2);
    EXPECT_TRUE(itemsOf(editor).contains(QStringLiteral("团购价")))
        << itemsOf(editor).join(',').toStdString();
    // Offering the type is not enough: it is also chosen and saved, which shows that the editor
    // holds the stored id and not just the name.
    chooseComboItem(editor, QStringLiteral("团购价"));
    clickButton(child<QPushButton>(form, "cxButton4"));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功!|提示"));
    EXPECT_EQ(storedAssignment(kSellerId, buyer), newType);
}

TEST_F(PriceTasks, ClearingTheNameOfEachPositionOfTheSlotsDeletesThatType)
{
    const int liveBefore =
        text(QStringLiteral("SELECT COUNT(*) FROM PRC_UNI_PRICE_TYPE WHERE SALE_ORGID = '1019' "
                            "AND UNION_ID = '1000' AND LAST_OPERATE <> 'D'"))
            .toInt();
    // All nine positions have to be filled at the start, so that each cleared row had a type to
    // delete and the final count works out.
    ASSERT_EQ(liveBefore, 9);
    // Takes the first position, one in the middle and the last two, so a slip by one in matching
    // rows to slots would show at either end.
    for (int row : {0, 4, 7, 8}) {
        SCOPED_TRACE(row);
        boxes->clear();
        openWindow();
        chooseSeller(kFullSeller);
        showTypePage();
        // Rows count from 0 and slots from 01: row 0 is "01" and row 8 is "09". The single leading
        // zero suits these nine positions and no more.
        const QString slot = QStringLiteral("0%1").arg(row + 1);
        const int nameCol = typeGrid->columnByField(QStringLiteral("Price_name"));
        doubleClickCell(typeGrid, cellAt(typeGrid, row, nameCol));
        // One press is enough because the editor opens with the whole name selected.
        pressKey(form, Qt::Key_Delete);
        pressEnter();
        clickButton(child<QPushButton>(form, "cxButton1"));
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功！|提示"));
        // The type is marked as deleted and its row stays in the table, so the query looks at the
        // mark and not for a missing row.
        EXPECT_EQ(
            text(QStringLiteral("SELECT LAST_OPERATE FROM PRC_UNI_PRICE_TYPE WHERE "
                                "SALE_ORGID = '1019' AND UNION_ID = '1000' AND PRICE_FIELD = '%1'")
                     .arg(slot)),
            QStringLiteral("D"));
        // The grid keeps showing nine positions, the cleared one empty, and the price column that
        // belongs to the slot is hidden.
        EXPECT_EQ(typeGrid->model()->rowCount(), 9);
        EXPECT_EQ(cellAt(typeGrid, row, nameCol).data().toString(), QString());
        EXPECT_FALSE(priceGrid->isColumnVisible(QStringLiteral("PRICE_") + slot));
        form->close();
    }
    // The four deletions add up over the rounds, leaving 5 of the 9 types live, which shows that
    // clearing one position did not touch the others.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM PRC_UNI_PRICE_TYPE WHERE SALE_ORGID = "
                                  "'1019' AND UNION_ID = '1000' AND LAST_OPERATE <> 'D'"))
                  .toInt(),
              liveBefore - 4);
}

TEST_F(PriceTasks, UnsavedPricesAreSavedOrDroppedBeforeTheGridIsReplaced)
{
    for (const Replacement& c : kReplacements) {
        // Each way is tried with both answers, in a window of its own, which makes ten rounds.
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (save ? " 是" : " 否"));
            boxes->clear();
            openWindow();
            queryUnquoted(kFullSeller);
            // The step to the next page needs a second page to go to.
            ASSERT_GT(pager()->PageCount(), 1);
            const QString product = productAt(0);
            clickCell(priceGrid, priceCell(0, "COST_PRICE"));
            typeKeys(QStringLiteral("7"));
            // Left open: the click on the next step commits it.
            if (c.way != Replace::NextPage)
                pressEnter();
            // The answer has to be waiting before the step, because the question comes up while
            // the click or choice is still being handled.
            boxes->answerNext(save);
            replaceGrid(c.way);

            // Checked first so that there is a box to read. A yes brings a second one with the
            // result of the save, a no brings none.
            ASSERT_GE(boxes->count(), 1);
            EXPECT_EQ(boxAt(*boxes, 0), kSaveFirst);
            if (save) {
                ASSERT_EQ(boxes->count(), 2);
                EXPECT_EQ(boxAt(*boxes, 1), QStringLiteral("warning|保存成功！|警告"));
            } else {
                EXPECT_EQ(boxes->count(), 1);
            }
            EXPECT_EQ(storedPrice(kFullSellerId, product, "COST_PRICE"),
                      save ? QStringLiteral("7.00") : QString());
            // Whether saved or dropped, the price is no longer pending, so a later step must not
            // ask again.
            EXPECT_FALSE(btnSave->isEnabled());

            // The grid holds what was asked for; a price dropped is shown no more.
            switch (c.way) {
            case Replace::Query:
            case Replace::PageSize:
                // Both ways start the list again at the first page. A product whose price was
                // dropped is still unquoted and comes back as row 0.
                EXPECT_EQ(pager()->PageNum(), 1);
                EXPECT_EQ(rowOf(product), save ? -1 : 0); // saved: no more unquoted
                break;
            case Replace::NextPage:
                EXPECT_EQ(pager()->PageNum(), 2);
                // The product stood on the first page, so it is absent here whatever the answer
                // was.
                EXPECT_EQ(rowOf(product), -1);
                break;
            case Replace::Seller:
                EXPECT_EQ(form->SaleOrgId, kSellerId);
                break;
            case Replace::Group:
                EXPECT_EQ(form->UnionId, QStringLiteral("1001"));
                break;
            }
            if (c.way == Replace::PageSize) {
                EXPECT_EQ(pager()->PageSize(), 100);
            }
            // The new list may or may not hold the product, depending on the way and the answer.
            // Where it does, the cell has to be empty, as a leftover 7 would look like a price of
            // the rows now shown.
            if (rowOf(product) >= 0) {
                EXPECT_EQ(shownCostPrice(rowOf(product)), QString());
            }
            form->close();
        }
    }
}

TEST_F(PriceTasks, FailedSaveBeforeReplacingKeepsTheGridTypingPageAndChoices)
{
    openWindow();
    queryUnquoted(kFullSeller);
    const QString product = productAt(1);
    // Noted before the failed saves as the measure for what must not change.
    const int pageRows = prices->recordCount();
    const int pageSize = pager()->PageSize();
    clickCell(priceGrid, priceCell(1, "COST_PRICE"));
    typeKeys(QStringLiteral("9"));
    pressEnter();

    // Every save meets an answer code the window does not know; nothing else may be asked.
    using json = nlohmann::json;
    ScriptedServer scripted;
    // One answer for each way of replacing the grid, as each of them is expected to try the save
    // exactly once.
    for (int i = 0; i < static_cast<int>(std::size(kReplacements)); ++i)
        scripted.enqueueJson(
            "VelmoraServlet",
            {{"results", json::array({json::array({json::array({"RESULT_CODE", "7"})})})}});
    // From here on a request for a new list would reach the script as well and be counted.
    useServer(scripted.address());
    int posts = 0;
    // All ways run in the same window, one after another. Each round starts from what the failed
    // one before it left, so a change that was not taken back would also upset the following
    // rounds.
    for (const Replacement& c : kReplacements) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        boxes->answerNext(true);
        replaceGrid(c.way);
        // The count rises by one per round: the save is posted, and after its failure the new list
        // is not asked for.
        EXPECT_EQ(scripted.requestCount(), ++posts);
        ASSERT_EQ(boxes->count(), 2);
        EXPECT_EQ(boxAt(*boxes, 0), kSaveFirst);
        EXPECT_TRUE(boxes->last().text.startsWith(QStringLiteral("保存失败！")))
            << boxes->last().text.toStdString();
        EXPECT_TRUE(btnSave->isEnabled());
        EXPECT_EQ(prices->recordCount(), pageRows);
        // The product keeps its row and the typed 9 its place in the cell, so the operator can try
        // again without typing.
        EXPECT_EQ(rowOf(product), 1);
        EXPECT_EQ(shownCostPrice(1), QStringLiteral("9.00"));
        EXPECT_EQ(pager()->PageNum(), 1);
        EXPECT_EQ(pager()->PageSize(), pageSize);
        // The combo boxes had already moved to the new choice when the save failed. Both the box
        // and the id the window works with have to be back at the old one, or the next query would
        // mix them.
        EXPECT_EQ(child<ImageComboBox>(form, "cxUniOrg")->currentText(), kFullSeller);
        EXPECT_EQ(form->SaleOrgId, kFullSellerId);
        EXPECT_EQ(child<ImageComboBox>(form, "cxUnion")->value(), QStringLiteral("1000"));
        EXPECT_EQ(form->UnionId, QStringLiteral("1000"));
        // The unknown answer code must not be taken for a success, and the product still has no
        // price row.
        EXPECT_EQ(storedPriceRows(kFullSellerId, product), 0);
    }
}

} // namespace
