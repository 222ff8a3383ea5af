/*
 * Maintains the prices a seller quotes inside a group, along with the seller's price types and the
 * type given to each buyer. Choosing a group loads its sellers, and choosing a seller loads its
 * price types, which in turn name and show the price columns, fill the nine type slots and supply
 * the buyers' type list. UnionId and SaleOrgId name what is loaded, which can differ from the
 * combos while a choice is being settled. An enabled btnSave is the record of unsaved prices, and
 * SettleUnsavedPrices must agree before the price rows are replaced. m_ownWrite keeps the row
 * handlers from answering the window's own writes.
 */
#include "admin/price/FrmPrcUniPrice.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/GridFunctions.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kPriceClass = QStringLiteral("com.business.admin.UniPrice");
// The alias PriceSql gives to A.product_id. The price columns joined in with C.* have a product_id
// of their own, which is null for a product without a price, so rows are found by this name. Posts
// use PRODUCT_ID instead.
const QString kProductId = QStringLiteral("ProductID");
const QString kSelected = QStringLiteral("SELECTED");
const QString kPriceId = QStringLiteral("PRICE_ID");
const QString kCostPrice = QStringLiteral("COST_PRICE");
const QString kPostedProduct = QStringLiteral("PRODUCT_ID");
// Number of price columns and of type slots. The grid columns, the slot list and the posted rows
// all loop up to it, and slotText formats two digits.
constexpr int kPriceSlots = 9;
const QString kSaveFirstQuestion =
    QStringLiteral("价格修改尚未保存，是否先保存？选“否”将放弃这些修改。");

// "01" to "09": the slot of a price type and the suffix of its price column.
QString slotText(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
// priceField(3) is "PRICE_03". The "03" alone is what a price type stores in PRICE_FIELD, and that
// is how a type finds its column.
QString priceField(int n) { return QStringLiteral("PRICE_") + slotText(n); }

GridColumn priceColumn(const QString& caption, const QString& field)
{
    return GridColumn::ofKind(GridColumn::Kind::Currency, caption, field)
        .setEditable()
        .setDisplayFormat(QStringLiteral("0.00"))
        .setMaxLength(8)
        .setRange(0, 99999999);
}

const QString kSno = QStringLiteral("SNO");
const QString kSlotName = QStringLiteral("Price_name");
const QString kSlotFlag = QStringLiteral("enable_flag");
const QString kTypeId = QStringLiteral("PRICE_TYPE_ID");
const QString kOrgSelected = QStringLiteral("selected");

// The limit of 10 characters matches the size of the Price_name field made in BuildPriceTypeSlots;
// change both together.
QList<GridColumn> slotColumns()
{
    return {GridColumn::text(QStringLiteral("序号"), kSno, 40).setFocusable(false),
            GridColumn::text(QStringLiteral("价格类型名称"), kSlotName, 150)
                .setEditable()
                .setMaxLength(10),
            GridColumn::checkBox(QStringLiteral("是否启用"), kSlotFlag).setEditable()};
}

// The type items are passed in empty when the page is built, because they depend on the seller;
// FillPriceTypeItems sets them later.
QList<GridColumn> buyerColumns(QList<ImageComboItem> typeItems)
{
    return {GridColumn::checkBox(QStringLiteral("选择"), kOrgSelected, 40).setEditable(),
            GridColumn::text(QStringLiteral("机构名称"), QStringLiteral("org_name")),
            GridColumn::imageCombo(QStringLiteral("价格类型"), kTypeId, std::move(typeItems), 120)
                .setEditable()};
}

// The nine slot columns are created hidden and without captions. ApplyPriceColumns names and shows
// the ones the seller's enabled types use, so the set of columns stays fixed while sellers change.
QList<GridColumn> priceColumns()
{
    QList<GridColumn> columns;
    const QList<std::pair<const char*, const char*>> product{
        {"编码", "PRODUCT_SERIAL"},   {"通用名", "PRODUCT_NAME"},   {"商品名", "TRADE_NAME"},
        {"包装规格", "FULL_SPEC"},    {"剂型", "DOSE_NAME"},        {"包装材质", "WRAP_NAME"},
        {"生产企业", "FACTORY_NAME"}, {"质量层次", "PRODUCT_LEVEL"}};
    for (const auto& [caption, field] : product)
        columns << GridColumn::text(QString::fromUtf8(caption), QString::fromLatin1(field))
                       .setFocusable(false);
    columns << priceColumn(QStringLiteral("成本价"), kCostPrice);
    for (int n = 1; n <= kPriceSlots; ++n)
        columns << priceColumn({}, priceField(n)).setVisible(false);
    return columns;
}

ImageComboBox* namedCombo(const char* name, QWidget* parent)
{
    auto* combo = new ImageComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(180);
    return combo;
}

// Replaces the combo's items with (value, description) pairs of an unpaged query; the first
// is chosen without signalling. True when rows came back.
bool FillCombo(ImageComboBox* combo, const QString& sql, const QString& valueField,
               const QString& textField, bool clearFirst)
{
    // Clearing and filling would otherwise send currentIndexChanged and start UnionChosen or
    // SellerChosen halfway through. Callers run the change method themselves afterwards.
    const QSignalBlocker blocker(combo);
    if (clearFirst)
        combo->clear();
    ClientDataSet rows;
    SoapCtrl->SQLQuery(sql, 0, 0, &rows, 2);
    // Without rows the combo keeps its old items, unless clearFirst has already emptied it.
    if (!HasRows(&rows))
        return false;
    combo->clear();
    for (rows.first(); !rows.eof(); rows.next())
        combo->addValueItem(rows.asString(textField), rows.asString(valueField));
    combo->setCurrentIndex(0);
    return true;
}

} // namespace

TFrmPrcUniPrice::TFrmPrcUniPrice(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("企业报价维护"));
    buildUi();
    ApplyUniformStyle(this);
    cxPageControl2->setCurrentWidget(pagePrice);
    // Gives PageMayLoad a position to go back to if the very first query is refused.
    m_shownPage = Search->pager()->position();
}

TFrmPrcUniPrice::~TFrmPrcUniPrice() = default;

// Groups the user belongs to, leaving out deleted groups and deleted memberships.
QString TFrmPrcUniPrice::UnionSql(const QString& userId)
{
    return QStringLiteral(" SELECT   B.UNION_ID,B.UNION_NAME  FROM UNI_USER_UNION A, UNI_UNION B"
                          "  where A.UNION_ID = B.UNION_ID  and   B.LAST_OPERATE <> 'D' and  "
                          " A.LAST_OPERATE <> 'D' and   A.USER_ID  = ")
           + QuotedStr(userId);
}

// Organisations of the group whose type carries the seller flag; the organisation, its membership
// and its type must not be deleted.
QString TFrmPrcUniPrice::SellerSql(const QString& unionId)
{
    return QStringLiteral(" select  A.ORG_ID, A.ORG_NAME  from BAS_ORG A,      UNI_ORG B,    "
                          "  UNI_ORG_TYPE C  where  A.ORG_ID = B.ORG_ID       and B.org_type_id"
                          " = c.org_type_id       and B.last_operate <> 'D'       and "
                          "a.last_operate <> 'D'       and c.last_operate <> 'D'       and "
                          "c.Saler_flag ='1'       and B.union_id = ")
           + QuotedStr(unionId);
}

// Price types belong to one seller within one group, so both IDs are needed. Disabled types are
// returned too, because the slot list shows them.
QString TFrmPrcUniPrice::PriceTypeSql(const QString& unionId, const QString& saleOrgId)
{
    return QStringLiteral(" select * from PRC_UNI_PRICE_TYPE where last_operate <> 'D' AND "
                          "SALE_ORGID = ")
           + QuotedStr(saleOrgId) + QStringLiteral(" AND UNION_ID = ") + QuotedStr(unionId);
}

QString TFrmPrcUniPrice::PriceSql() const
{
    // The (+) outer join keeps products that have no price yet, with nulls in the columns of C.
    // Deleted prices are therefore filtered inside the subquery: the same test outside would drop
    // the unpriced products, as a comparison with null is not true. SELECTED starts as '0' and is
    // the mark PriceCellChanged sets.
    QString sql =
        QStringLiteral(
            " SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, a.product_id as ProductID,  A.TRADE_NAME,"
            " A.FULL_SPEC, A.DOSE_NAME, A.WRAP_NAME, A.FACTORY_NAME, A.PRODUCT_LEVEL, '0' as "
            "SELECTED, C.*  FROM BAS_PRODUCT A,  UNI_PRODUCT B,  (select * from "
            "PRC_UNI_PRICE_PRODUCT    where SALE_ORGID = ")
        + QuotedStr(SaleOrgId) + QStringLiteral("   and UNION_ID = ") + QuotedStr(UnionId)
        + QStringLiteral("   and LAST_OPERATE <> 'D' ) C ")
        + QStringLiteral(" WHERE A.PRODUCT_ID = B.PRODUCT_ID ")
        + QStringLiteral(" and b.product_id = c.product_id(+) ")
        + QStringLiteral(" AND  A.LAST_OPERATE <> 'D' ")
        + QStringLiteral(" AND  B.LAST_OPERATE <> 'D' ") + QStringLiteral(" AND  B.UNION_ID = ")
        + QuotedStr(UnionId);
    // A window opened with a parameter is limited to that product class; without one it lists the
    // products of every class.
    if (!FormParam().isEmpty())
        sql += QStringLiteral(" and a.product_class = ") + QuotedStr(FormParam());
    sql += FuzzyFilter(QStringLiteral("A.PRODUCT_SERIAL,A.PRODUCT_NAME, A.PRODUCT_NAME_PY, "
                                      "A.PRODUCT_NAME_WB,  A.TRADE_NAME, A.TRADE_NAME_PY, "
                                      "A.TRADE_NAME_WB"),
                       cxInformation->text());
    sql += FuzzyFilter(QStringLiteral("A.FACTORY_NAME, A.FACTORY_ABBR, A.FACTORY_NAME_PY"),
                       cxFactory->text());
    // "0" asks for products without a price row and "1" for those with one, told apart by whether
    // the outer join found a match. The empty value adds no condition.
    const QString status = cxStatus->value();
    if (status == QLatin1String("0"))
        sql += QStringLiteral(" AND c.product_id is null ");
    else if (status == QLatin1String("1"))
        sql += QStringLiteral(" AND c.product_id is not null ");
    return sql + QStringLiteral(" order by A.PRODUCT_NAME ");
}

void TFrmPrcUniPrice::buildUi()
{
    resize(900, 560);
    // Created before the pages, which bind their grids to these data sets.
    cdsPriceType = NamedDataSet("cdsPriceType", this);
    cdsProductPrice = NamedDataSet("cdsProductPrice", this);
    cdsUniOrg = NamedDataSet("cdsUniOrg", this);
    cdsPriceTypeSet = NamedDataSet("cdsPriceTypeSet", this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    cxUnion = namedCombo("cxUnion", this);
    cxUniOrg = namedCombo("cxUniOrg", this);
    top->addWidget(new QLabel(QStringLiteral("集  团"), this));
    top->addWidget(cxUnion, 1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("报价企业"), this));
    top->addWidget(cxUniOrg, 1);
    top->addStretch(1);

    cxPageControl2 = new QTabWidget(this);
    cxPageControl2->setObjectName(QStringLiteral("cxPageControl2"));
    pagePrice = buildPricePage();
    pagePriceType = buildPriceTypePage();
    cxPageControl2->addTab(pagePrice, QStringLiteral("企业报价维护"));
    cxPageControl2->addTab(pagePriceType, QStringLiteral("价格类型维护"));

    contentLayout()->addLayout(top);
    contentLayout()->addWidget(cxPageControl2, 1);
    // Comes last because it connects widgets from the top row and from both pages.
    connectHandlers();
}

QWidget* TFrmPrcUniPrice::buildPricePage()
{
    SearchPage::Declaration decl{cdsProductPrice, priceColumns(), [this] { return PriceSql(); },
                                 "UniPriceGridView"};
    // Lets the search page ask before it loads; a false answer keeps the rows now shown.
    decl.canQuery = [this] { return PageMayLoad(); };
    // Every page replaces the rows, so every page asks about unsaved prices.
    decl.checkEveryPage = true;
    // Has no parent yet; the tab widget takes it over in buildUi.
    Search = new SearchPage(decl, nullptr);
    Search->setObjectName(QStringLiteral("pagePrice"));
    cxInformation = Search->addTextFilter(QStringLiteral("商品名"), "cxInformation", 100);
    cxFactory = Search->addTextFilter(QStringLiteral("生产企业"), "cxFactory", 150);
    cxStatus = Search->addComboFilter(QStringLiteral("报价状态"), "cxStatus",
                                      {{QString(), QStringLiteral("全部"), {}},
                                       {QStringLiteral("0"), QStringLiteral("未报价"), {}},
                                       {QStringLiteral("1"), QStringLiteral("已报价"), {}}});
    Search->setQueryStretch(1);
    UniPriceGridView = Search->grid();
    ShowTextUntilLoaded(UniPriceGridView, cdsProductPrice);
    // Prices are typed cell after cell.
    UniPriceGridView->setGoToNextCellOnEnter(true);
    UniPriceGridView->setTypeRightAfterClick(true);

    btnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("btnSave"), Search);
    // The enabled state doubles as the flag for unsaved prices: PriceCellChanged sets it, and
    // SettleUnsavedPrices and FormCloseQuery read it. Enabling the button for some other reason
    // would bring up their questions.
    btnSave->setEnabled(false);
    BtnClose = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), Search);
    Search->addButtonBar({btnSave}, {BtnClose});
    // Fresh rows carry no edits, and their page becomes the one a later refused query returns to.
    Search->setAfterQuery([this] {
        btnSave->setEnabled(false);
        m_shownPage = Search->pager()->position();
    });
    return Search;
}

QWidget* TFrmPrcUniPrice::buildPriceTypePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pagePriceType"));

    auto* left = new QWidget(page);
    GridPriceTypeView = new DataGridView(left);
    GridPriceTypeView->setObjectName(QStringLiteral("GridPriceTypeView"));
    // cdsPriceTypeSet gets its fields from BuildPriceTypeSlots later on; the columns are tied to
    // it by field name.
    GridPriceTypeView->setDataSet(cdsPriceTypeSet, slotColumns());
    GridPriceTypeView->setRowHeight(20);
    GridPriceTypeView->setHeaderHeight(22);
    GridPriceTypeView->setColumnsMovable(false);
    GridPriceTypeView->setColumnAutoWidth(true);
    cxButton1 = PlainButton(QStringLiteral("保存"), QStringLiteral("cxButton1"), left);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(GridPriceTypeView, 1);
    leftLayout->addLayout(ButtonBar({}, {cxButton1}, QMargins(8, 6, 8, 6)));

    auto* right = new QWidget(page);
    edKey = new QLineEdit(right);
    edKey->setObjectName(QStringLiteral("edKey"));
    LimitSearchText(edKey, 100);
    btnOrgQuery = PlainButton(QStringLiteral("查询"), QStringLiteral("btnOrgQuery"), right);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    top->addWidget(new QLabel(QStringLiteral("机构名称"), right));
    top->addWidget(edKey, 1);
    top->addWidget(btnOrgQuery);
    GridUniOrgView = new DataGridView(right);
    GridUniOrgView->setObjectName(QStringLiteral("GridUniOrgView"));
    GridUniOrgView->setDataSet(cdsUniOrg, buyerColumns({}));
    GridUniOrgView->setRowHeight(20);
    GridUniOrgView->setHeaderHeight(22);
    GridUniOrgView->setColumnAutoWidth(true);
    cxButton2 = PlainButton(QStringLiteral("返回"), QStringLiteral("cxButton2"), right);
    cxButton4 = PlainButton(QStringLiteral("保存"), QStringLiteral("cxButton4"), right);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(top);
    rightLayout->addWidget(GridUniOrgView, 1);
    rightLayout->addLayout(ButtonBar({cxButton2}, {cxButton4}, QMargins(8, 6, 8, 6)));

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 2);
    layout->addWidget(right, 3);
    return page;
}

void TFrmPrcUniPrice::connectHandlers()
{
    connect(cxButton1, &QPushButton::clicked, this, Guarded([this] { SavePriceTypesClick(); }));
    connect(btnOrgQuery, &QPushButton::clicked, this, Guarded([this] { OrgQueryClick(); }));
    connect(edKey, &QLineEdit::returnPressed, this, Guarded([this] { OrgQueryClick(); }));
    // Sent for a ticked box as well as for a new price type; OrgRowChanged tells the two apart.
    connect(cdsUniOrg, &ClientDataSet::rowChanged, this,
            Guarded([this](int row) { OrgRowChanged(row); }));
    connect(cxButton4, &QPushButton::clicked, this, Guarded([this] { SaveAssignmentsClick(); }));
    connect(cxButton2, &QPushButton::clicked, this,
            [this] { cxPageControl2->setCurrentWidget(pagePrice); });
    // currentIndexChanged is also sent when code changes the index, so FillCombo and
    // SettleBeforeChoice block the combo's signals while they work.
    connect(cxUnion, &QComboBox::currentIndexChanged, this, Guarded([this] { UnionChosen(); }));
    connect(cxUniOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { SellerChosen(); }));
    connect(cdsProductPrice, &ClientDataSet::rowChanged, this,
            Guarded([this] { PriceCellChanged(); }));
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, Guarded([this] { CloseClick(); }));
}

// The captions are set on each display and not in the constructor, because LibOpenForm passes the
// form parameter in only after the form has been built.
void TFrmPrcUniPrice::FormShow()
{
    SetProductColumnCaptions(FormParam(), UniPriceGridView);
    // Read on the first display rather than in the constructor, so that creating the window
    // cannot fail on the server and a failed read reaches the host's error display.
    if (!std::exchange(m_unionsLoaded, true))
        LoadUnions();
}

// ---- group and seller ---------------------------------------------------------------------

void TFrmPrcUniPrice::LoadUnions()
{
    // FillCombo selects the first group without a signal, so the change is run by hand. A user
    // without groups leaves the window with no group and no seller.
    if (FillCombo(cxUnion, UnionSql(RunParam.UserId), QStringLiteral("UNION_ID"),
                  QStringLiteral("UNION_NAME"), false))
        UnionChange();
}

// The combo already shows the new group here while UnionId still names the old one. The difference
// is what allows SettleBeforeChoice to save under the old group or put the combo back.
void TFrmPrcUniPrice::UnionChosen()
{
    if (SettleBeforeChoice(cxUnion, UnionId))
        UnionChange();
}

void TFrmPrcUniPrice::UnionChange()
{
    // Set first, because the seller query below and the price type query in SellerChange both use
    // it.
    UnionId = cxUnion->value();
    cdsUniOrg->close();
    cdsPriceTypeSet->close();
    // Without sellers the previous seller's rows, types and columns go too, so nothing of
    // them can be saved under the new group.
    FillCombo(cxUniOrg, SellerSql(UnionId), QStringLiteral("ORG_ID"), QStringLiteral("ORG_NAME"),
              true);
    // Run whether or not sellers were found. FillCombo sent no signal, so SellerChosen has not run
    // for the new first seller.
    SellerChange();
    btnSave->setEnabled(false);
}

void TFrmPrcUniPrice::SellerChosen()
{
    if (SettleBeforeChoice(cxUniOrg, SaleOrgId))
        SellerChange();
}

// SaleOrgId is set first because the queries use it, and LoadPriceTypes comes before the slots,
// columns and buyer items because those are built from cdsPriceType. The price rows are closed and
// not reloaded; the operator queries again for the new seller.
void TFrmPrcUniPrice::SellerChange()
{
    SaleOrgId = cxUniOrg->value();
    cdsProductPrice->close();
    btnSave->setEnabled(false);
    // With the rows gone the pager is emptied too, and its new position is recorded so that a
    // refused query does not go back to the previous seller's page.
    Search->pager()->SetRecordCount(0);
    m_shownPage = Search->pager()->position();
    LoadPriceTypes();
    BuildPriceTypeSlots();
    ApplyPriceColumns();
    // The buyers listed were another seller's: a save from that list would change this
    // seller's assignments.
    cdsUniOrg->close();
    // The keys are bookmarks of the rows just closed, so the map must go together with the list.
    m_orgTypes.clear();
    FillPriceTypeItems();
}

// Closing first means a failed read leaves no other seller's types behind. The price columns, the
// slot list and the buyers' items are all derived from this data set, and the caller has to
// rebuild them afterwards.
void TFrmPrcUniPrice::LoadPriceTypes()
{
    cdsPriceType->close();
    SoapCtrl->SQLQuery(PriceTypeSql(UnionId, SaleOrgId), 0, 0, cdsPriceType, 2);
}

void TFrmPrcUniPrice::ApplyPriceColumns()
{
    // With no types the column indexes stay -1 and the row loop below is skipped, which hides the
    // nine slot columns.
    const bool hasTypes = HasRows(cdsPriceType);
    const int fieldCol = hasTypes ? cdsPriceType->fieldIndex(QStringLiteral("PRICE_FIELD")) : -1;
    const int flagCol = hasTypes ? cdsPriceType->fieldIndex(QStringLiteral("ENABLE_FLAG")) : -1;
    const int nameCol = hasTypes ? cdsPriceType->fieldIndex(QStringLiteral("PRICE_NAME")) : -1;
    // A slot is shown under the name of the first enabled type that points to it. A type with
    // PRICE_FIELD "03" and ENABLE_FLAG "1" puts its name on PRICE_03; with the flag "0" the column
    // is hidden, while its values stay in the rows and are still posted.
    for (int n = 1; n <= kPriceSlots; ++n) {
        const QString field = priceField(n);
        bool shown = false;
        for (int row = 0; fieldCol >= 0 && !shown && row < cdsPriceType->recordCount(); ++row) {
            if (cdsPriceType->valueAt(row, fieldCol).toString() != slotText(n)
                || cdsPriceType->valueAt(row, flagCol).toString() != QLatin1String("1"))
                continue;
            SetColumnCaption(UniPriceGridView, field,
                             cdsPriceType->valueAt(row, nameCol).toString());
            shown = true;
        }
        SetColumnVisible(UniPriceGridView, field, shown);
    }
    SetColumnVisible(UniPriceGridView, kCostPrice, true);
}

// ---- query --------------------------------------------------------------------------------

bool TFrmPrcUniPrice::QueryChecks()
{
    const QString title = QStringLiteral("提示");
    if (cxUnion->currentIndex() < 0) {
        ShowInfoBox(QStringLiteral("请选择集团！"), title);
        return false;
    }
    if (cxUniOrg->currentIndex() < 0) {
        ShowInfoBox(QStringLiteral("请选择报价企业！"), title);
        return false;
    }
    // Without price types there is no price column to quote in beyond the cost price, so the
    // operator is taken to the page where types are entered.
    if (!HasRows(cdsPriceType)) {
        ShowInfoBox(QStringLiteral("企业价格类型未维护，请到价格类型维护页面先维护！"), title);
        cxPageControl2->setCurrentWidget(pagePriceType);
        return false;
    }
    // Asked last, so that the operator does not have to decide about unsaved prices for a query
    // that would be refused anyway.
    if (!SettleUnsavedPrices())
        return false;
    btnSave->setEnabled(false);
    return true;
}

bool TFrmPrcUniPrice::PageMayLoad()
{
    // A page not loaded leaves the pager where the rows shown are.
    auto stay = qScopeGuard([this] { Search->pager()->restore(m_shownPage); });
    // The guard above runs on a refusal and also when a save throws on the way; only a page that
    // may load dismisses it.
    if (!QueryChecks())
        return false;
    stay.dismiss();
    return true;
}

void TFrmPrcUniPrice::CommitOpenPrice()
{
    // The pager's links and the tab's × take no focus, so the editor would not commit itself.
    const QWidget* focused = QApplication::focusWidget();
    // An open cell editor is a child of the grid's viewport. Giving the focus to the grid itself
    // makes the editor lose it and commit its text, which reaches PriceCellChanged and enables
    // btnSave.
    if (focused && UniPriceGridView->viewport()->isAncestorOf(focused))
        UniPriceGridView->setFocus();
}

// Answers whether the price rows may be replaced. With nothing unsaved it agrees at once; on "yes"
// it agrees only if SavePrices leaves nothing unsaved; on "no" it gives the edits up and agrees.
// The open editor is committed first, since the button would otherwise not yet show a price that
// is still being typed.
bool TFrmPrcUniPrice::SettleUnsavedPrices()
{
    CommitOpenPrice();
    if (!btnSave->isEnabled())
        return true;
    if (AskYesNo(kSaveFirstQuestion, false, QStringLiteral("提示")))
        return SavePrices();
    btnSave->setEnabled(false); // the typing goes with the rows replaced
    return true;
}

// loaded refers to UnionId or SaleOrgId, which the caller changes only after a true answer. If the
// grid holds seller "12", the operator picks "15" and the save is refused, the combo goes back to
// "12". Its signals are blocked meanwhile, or going back would start the same question again.
bool TFrmPrcUniPrice::SettleBeforeChoice(ImageComboBox* combo, const QString& loaded)
{
    // Also when the save fails on the way: the combo keeps naming what the grid holds.
    auto back = qScopeGuard([combo, &loaded] {
        const QSignalBlocker blocker(combo);
        combo->setValue(loaded);
    });
    if (!SettleUnsavedPrices())
        return false;
    back.dismiss();
    return true;
}

// ---- prices -------------------------------------------------------------------------------

void TFrmPrcUniPrice::PriceCellChanged()
{
    // Only price cells are editable, so any other change of a row is the window's own.
    if (m_ownWrite || cdsProductPrice->controlsDisabled())
        return;
    // Writing the mark changes the row and would call this handler again; the flag stops that
    // second call and is put back on leaving.
    const QScopedValueRollback<bool> own(m_ownWrite, true);
    // MarkedPricesPost sends only rows with this mark, so an edited row without it would be left
    // out of the save.
    if (cdsProductPrice->asString(kSelected) != QLatin1String("1"))
        cdsProductPrice->setValue(kSelected, QStringLiteral("1"));
    btnSave->setEnabled(true);
}

void TFrmPrcUniPrice::SaveClick() { SavePrices(); }

// True means that no price is left unsaved, which includes having no rows or no marked ones;
// callers then go on to replace the rows. False, after a refusal of even one row, makes them stop.
bool TFrmPrcUniPrice::SavePrices()
{
    btnSave->setEnabled(false);
    if (!HasRows(cdsProductPrice))
        return true;
    const ClientDataSet::Bookmark current = cdsProductPrice->bookmark();
    // Guards are released in reverse order: the cursor goes back to its row first, while the views
    // are still held and m_ownWrite is still set, so the walk through the rows neither flickers in
    // the grid nor marks anything.
    const ClientDataSet::ControlsGuard held(*cdsProductPrice);
    const QScopedValueRollback<bool> own(m_ownWrite, true);
    const auto back = qScopeGuard([&] { cdsProductPrice->gotoBookmark(current); });

    const BusinessPost post = MarkedPricesPost();
    if (post.isEmpty()) {
        ShowWarningBox(QStringLiteral("没有需要保存的数据！"), QStringLiteral("警告"));
        return true;
    }
    // A failed save, a transport error too, keeps the edits for another try.
    auto again = qScopeGuard([this] { btnSave->setEnabled(true); });
    const QStringList unsaved = StoreSavedPrices(post, post.send());
    if (!unsaved.isEmpty()) {
        // Fewer refused rows than posted ones means that some were stored, and the message then
        // says so.
        ShowWarningBox(UnsavedPricesText(unsaved, unsaved.size() < post.rowCount()),
                       QStringLiteral("警告"));
        return false;
    }
    again.dismiss();
    ShowWarningBox(QStringLiteral("保存成功！"), QStringLiteral("警告"));
    return true;
}

// Walks the data set from the first row and leaves the cursor at the end; SavePrices holds the
// views and restores the position.
BusinessPost TFrmPrcUniPrice::MarkedPricesPost()
{
    BusinessPost post(kPriceClass, QStringLiteral("insertUpdatePrcUniPriceProduct"),
                      {AuditField::LastUser});
    for (cdsProductPrice->first(); !cdsProductPrice->eof(); cdsProductPrice->next()) {
        if (cdsProductPrice->asString(kSelected) != QLatin1String("1"))
            continue;
        // PRICE_ID is empty for a product that had no price row yet. The seller is posted as the
        // sending organisation too.
        BusinessPost::Row row{{kPriceId, cdsProductPrice->asString(kPriceId)},
                              {QStringLiteral("UNION_ID"), UnionId},
                              {QStringLiteral("SALE_ORGID"), SaleOrgId},
                              {QStringLiteral("SEND_ORGID"), SaleOrgId},
                              {kPostedProduct, cdsProductPrice->asString(kProductId)},
                              {kCostPrice, cdsProductPrice->asString(kCostPrice)}};
        // The hidden slots are posted as well, with the values the query loaded, so the row goes
        // out with its full set of nine prices and not just the visible ones.
        for (int n = 1; n <= kPriceSlots; ++n)
            row.append({priceField(n), cdsProductPrice->asString(priceField(n))});
        row.append({QStringLiteral("LAST_OPERATE"), QStringLiteral("1")});
        post.addRow(row);
    }
    return post;
}

// Matches answers to rows by index and returns a readable name for each row that was not accepted,
// or its product ID when the row cannot be found. It moves the cursor through locate and writes to
// the rows, so it relies on the guards held by SavePrices.
QStringList TFrmPrcUniPrice::StoreSavedPrices(const BusinessPost& post, const PostResults& results)
{
    // The server answers each posted row in order; a row it refused, or left unanswered,
    // stays marked for the next save.
    QStringList unsaved;
    for (int i = 0; i < post.rowCount(); ++i) {
        const QString posted = post.sentValue(i, kPostedProduct);
        if (!results.succeeded(i)) {
            if (cdsProductPrice->locate(kProductId, {posted}))
                unsaved << cdsProductPrice->asString(QStringLiteral("PRODUCT_SERIAL")) + u' '
                               + cdsProductPrice->asString(QStringLiteral("PRODUCT_NAME"));
            else
                unsaved << posted;
            continue;
        }
        const QString answered = results.value(i, kPostedProduct);
        // The product ID in the answer is preferred; the posted one is used when the answer
        // carries none.
        if (!cdsProductPrice->locate(kProductId, {answered.isEmpty() ? posted : answered}))
            continue;
        cdsProductPrice->edit();
        // The answered ID is kept in the row, so a later save of the same product posts it instead
        // of the empty one a new price starts with.
        cdsProductPrice->setValue(kPriceId, results.value(i, kPriceId));
        cdsProductPrice->post();
    }
    return unsaved;
}

// Names at most ten products. For twelve, the first ten are joined and followed by "等12种商品", which
// gives the total and not the remainder; for exactly ten nothing is added. The wording depends on
// whether other rows of the same save were stored.
QString TFrmPrcUniPrice::UnsavedPricesText(const QStringList& products, bool othersSaved)
{
    constexpr int kNamed = 10; // a box stays readable
    QString names = products.mid(0, kNamed).join(QStringLiteral("、"));
    if (products.size() > kNamed)
        names += QStringLiteral("等%1种商品").arg(products.size());
    if (othersSaved)
        return QStringLiteral(
                   "以下商品的价格未能保存：%1。其余价格已保存，请核对这些商品后再次保存！")
            .arg(names);
    return QStringLiteral("保存失败！以下商品的价格未能保存：%1。请核对后再次保存！").arg(names);
}

void TFrmPrcUniPrice::CloseClick() { close(); }

// Closing offers only to discard the edits or to stay, with no save on the way. The open editor is
// committed first, so that a price still being typed counts as unsaved.
bool TFrmPrcUniPrice::FormCloseQuery()
{
    // Asked here so that the title bar and the host's tab ask as 返回 does.
    CommitOpenPrice();
    return !btnSave->isEnabled()
           || AskYesNo(QStringLiteral("价格修改尚未保存，是否确定退出！"), false,
                       QStringLiteral("提示"));
}

// ---- price types and buyers ---------------------------------------------------------------

QString TFrmPrcUniPrice::BuyerSql(const QString& key) const
{
    // Lists the group's buyers, each with the type this seller has given it. The outer join to d
    // keeps buyers that have no type yet, and for that reason the deleted-row tests on types and
    // assignments stand inside the subquery. Every row starts with selected '0'.
    QString sql =
        QStringLiteral(
            " select '0' as selected,  b.org_ID,  b.org_name,  d.price_type_id , d.PRICE_NAME  "
            "from UNI_ORG a,       bas_org b,       UNI_ORG_TYPE c,      (select "
            "v.BUY_ORGID,u.PRICE_TYPE_ID,PRICE_NAME from PRC_UNI_PRICE_TYPE u,                  "
            "   PRC_UNI_PRICE_ORG v         where u.PRICE_TYPE_ID = v.PRICE_TYPE_ID        and "
            "u.UNION_ID = ")
        + QuotedStr(UnionId) + QStringLiteral("       and u.SALE_ORGID = ") + QuotedStr(SaleOrgId)
        + QStringLiteral("       and u.last_operate<>'D' and v.last_operate<>'D' ) d ")
        + QStringLiteral(" where a.org_id = b.org_id ") + QStringLiteral(" and a.union_id = ")
        + QuotedStr(UnionId) + QStringLiteral(" and a.org_type_id = c.org_type_id ")
        + QStringLiteral(" and c.buyer_flag = '1' ")
        + QStringLiteral(" and a.org_id = d.buy_orgid(+) ")
        + QStringLiteral(" and a.last_operate <> 'D' ")
        + QStringLiteral(" and b.last_operate <> 'D' ")
        + QStringLiteral(" and c.last_operate <> 'D' ");
    sql += FuzzyFilter(QStringLiteral("b.org_code,b.org_name,b.org_name_py"), key,
                       QLatin1String(" and "));
    return sql + QStringLiteral(" order by b.org_name ");
}

void TFrmPrcUniPrice::BuildPriceTypeSlots()
{
    cdsPriceTypeSet->close();
    // This data set is built here and not read from the server, so its nine rows exist even for a
    // seller without types. Closing it first drops the previous seller's fields and rows.
    cdsPriceTypeSet->createDataSet({{kSno, FieldType::String, 2},
                                    {kSlotName, FieldType::String, 10},
                                    {kSlotFlag, FieldType::String, 1},
                                    {kTypeId, FieldType::String, 10}});
    const ClientDataSet::ControlsGuard held(*cdsPriceTypeSet);
    const bool hasTypes = HasRows(cdsPriceType);
    const int fieldCol = hasTypes ? cdsPriceType->fieldIndex(QStringLiteral("PRICE_FIELD")) : -1;
    // Each slot takes the first saved type with its number, disabled ones included, so that they
    // can be enabled again. A type stored with "02" fills the second row; a slot without a type
    // keeps flag "0" and an empty name and ID, and an empty ID marks it as new when it is saved.
    for (int n = 1; n <= kPriceSlots; ++n) {
        cdsPriceTypeSet->append();
        cdsPriceTypeSet->setValue(kSno, slotText(n));
        cdsPriceTypeSet->setValue(kSlotFlag, QStringLiteral("0"));
        for (int row = 0; fieldCol >= 0 && row < cdsPriceType->recordCount(); ++row) {
            if (cdsPriceType->valueAt(row, fieldCol).toString() != slotText(n))
                continue;
            const auto typeValue = [&](const char* field) {
                return cdsPriceType->valueAt(row, cdsPriceType->fieldIndex(QLatin1String(field)));
            };
            cdsPriceTypeSet->setValue(kSlotName, typeValue("PRICE_NAME"));
            cdsPriceTypeSet->setValue(kSlotFlag, typeValue("ENABLE_FLAG"));
            cdsPriceTypeSet->setValue(kTypeId, typeValue("PRICE_TYPE_ID"));
            break;
        }
        cdsPriceTypeSet->post();
    }
    cdsPriceTypeSet->first();
}

// Name and ID together decide what a slot means. Both empty is an unused slot and is skipped; a
// name without an ID is a new type; both present is an update; an ID without a name is a deletion.
void TFrmPrcUniPrice::SavePriceTypesClick()
{
    if (!HasRows(cdsPriceTypeSet))
        return;
    const ClientDataSet::ControlsGuard held(*cdsPriceTypeSet);
    BusinessPost post(kPriceClass, QStringLiteral("insertUpdatePrcUniPriceType"), {});
    for (cdsPriceTypeSet->first(); !cdsPriceTypeSet->eof(); cdsPriceTypeSet->next()) {
        const QString name = cdsPriceTypeSet->asString(kSlotName).trimmed();
        const QString id = cdsPriceTypeSet->asString(kTypeId).trimmed();
        if (name.isEmpty() && id.isEmpty())
            continue;
        // A saved type whose name was cleared is deleted.
        const bool deleted = name.isEmpty();
        // A deletion is posted as an ordinary row with LAST_OPERATE "D", the flag "0" and a filler
        // name in place of the cleared one.
        post.addRow(
            {{kTypeId, id},
             {QStringLiteral("UNION_ID"), UnionId},
             {QStringLiteral("SALE_ORGID"), SaleOrgId},
             {QStringLiteral("PRICE_NAME"), deleted ? QStringLiteral("删除") : name},
             {QStringLiteral("PRICE_FIELD"), cdsPriceTypeSet->asString(kSno).trimmed()},
             {QStringLiteral("ENABLE_FLAG"),
              deleted ? QStringLiteral("0") : cdsPriceTypeSet->asString(kSlotFlag).trimmed()},
             {QStringLiteral("LAST_USER"), RunParam.UserCode},
             {QStringLiteral("LAST_OPERATE"),
              deleted ? QStringLiteral("D") : QStringLiteral("1")}});
    }
    if (post.isEmpty())
        return;
    // On failure the slots are not rebuilt, so what was typed stays for another try.
    if (!post.send().succeeded()) {
        ShowInfoBox(QStringLiteral("保存失败！"), QStringLiteral("提示"));
        return;
    }
    // Read again so that new types carry their server IDs; without them a second save would post
    // the same types as new. The types must be loaded before the three steps that are built from
    // them.
    LoadPriceTypes();
    ApplyPriceColumns();
    BuildPriceTypeSlots();
    FillPriceTypeItems();
    ShowInfoBox(QStringLiteral("保存成功！"), QStringLiteral("提示"));
}

void TFrmPrcUniPrice::OrgQueryClick()
{
    const QString sql = BuyerSql(edKey->text());
    // Disabled while the query runs, and enabled again by the guard on every way out, a failed
    // query included.
    btnOrgQuery->setEnabled(false);
    const auto done = qScopeGuard([this] { btnOrgQuery->setEnabled(true); });
    cdsUniOrg->close();
    m_orgTypes.clear();
    {
        // OrgRowChanged ignores changes while controls are disabled, so loading the rows does not
        // mark them. The inner scope ends the hold before the rows are gone through.
        const ClientDataSet::ControlsGuard held(*cdsUniOrg);
        SoapCtrl->SQLQuery(sql, 0, 0, cdsUniOrg, 2);
    }
    if (!HasRows(cdsUniOrg))
        return;
    // Records the type each buyer was loaded with, keyed by bookmark, as the value OrgRowChanged
    // compares with.
    const int typeField = cdsUniOrg->fieldIndex(kTypeId);
    for (int row = 0; row < cdsUniOrg->recordCount(); ++row)
        m_orgTypes.insert(cdsUniOrg->bookmarkAt(row),
                          cdsUniOrg->valueAt(row, typeField).toString());
    FillPriceTypeItems();
}

// Offers a blank entry and the enabled types only. Without any types the list is empty, which also
// clears the items of the previous seller.
void TFrmPrcUniPrice::FillPriceTypeItems()
{
    QList<ImageComboItem> items;
    if (HasRows(cdsPriceType)) {
        items.append({QString(), QString(), {}}); // no price type
        const int idCol = cdsPriceType->fieldIndex(kTypeId);
        const int nameCol = cdsPriceType->fieldIndex(QStringLiteral("PRICE_NAME"));
        const int flagCol = cdsPriceType->fieldIndex(QStringLiteral("ENABLE_FLAG"));
        for (int row = 0; row < cdsPriceType->recordCount(); ++row)
            if (cdsPriceType->valueAt(row, flagCol).toString() == QLatin1String("1"))
                items.append({cdsPriceType->valueAt(row, idCol).toString(),
                              cdsPriceType->valueAt(row, nameCol).toString(),
                              {}});
    }
    GridUniOrgView->setColumnItems(kTypeId, items);
}

void TFrmPrcUniPrice::OrgRowChanged(int row)
{
    if (m_ownWrite || cdsUniOrg->controlsDisabled())
        return;
    // Only a new price type marks the row; the check box alone does not.
    const ClientDataSet::Bookmark mark = cdsUniOrg->bookmarkAt(row);
    const QString type = cdsUniOrg->valueAt(row, cdsUniOrg->fieldIndex(kTypeId)).toString();
    // A buyer loaded with type "5" and then merely ticked still has "5", so nothing happens here.
    // Changing it to "7" differs from the record, so the row is marked and "7" recorded. If the
    // operator then unticks the row, the type is equal again and the tick stays off.
    if (m_orgTypes.value(mark) == type)
        return;
    m_orgTypes.insert(mark, type);
    // Setting the mark changes the row once more; the flag keeps that change from being handled
    // again.
    const QScopedValueRollback<bool> own(m_ownWrite, true);
    cdsUniOrg->setValue(kOrgSelected, QStringLiteral("1"));
}

// Posts the ticked buyers, whether ticked by hand or by a new type. A blank type is posted as an
// empty value. The views are held and the cursor restored, since the loops move through the whole
// list.
void TFrmPrcUniPrice::SaveAssignmentsClick()
{
    if (!HasRows(cdsUniOrg))
        return;
    const ClientDataSet::ControlsGuard held(*cdsUniOrg);
    const QScopedValueRollback<bool> own(m_ownWrite, true);
    const ClientDataSet::Bookmark current = cdsUniOrg->bookmark();
    const auto back = qScopeGuard([&] { cdsUniOrg->gotoBookmark(current); });
    BusinessPost post(kPriceClass, QStringLiteral("insertUpdatePrcUniPriceOrg"),
                      {AuditField::LastUser});
    // Remembered so that the ticks are removed only after the server has accepted the post; after
    // a failure they stay for another try.
    QList<ClientDataSet::Bookmark> marked;
    for (cdsUniOrg->first(); !cdsUniOrg->eof(); cdsUniOrg->next()) {
        if (cdsUniOrg->asString(kOrgSelected) != QLatin1String("1"))
            continue;
        marked << cdsUniOrg->bookmark();
        post.addRow({{QStringLiteral("BUY_ORGID"), cdsUniOrg->asString(QStringLiteral("org_id"))},
                     {QStringLiteral("SALE_ORGID"), SaleOrgId},
                     {QStringLiteral("UNION_ID"), UnionId},
                     {kTypeId, cdsUniOrg->asString(kTypeId)}});
    }
    if (post.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择要保存的记录！"), QStringLiteral("提示"));
        return;
    }
    if (!post.send().succeeded()) {
        ShowInfoBox(QStringLiteral("保存失败!"), QStringLiteral("提示"));
        return;
    }
    // Clears just the ticks that were posted. m_orgTypes needs no update, as OrgRowChanged already
    // recorded the new types.
    for (const ClientDataSet::Bookmark mark : marked) {
        if (!cdsUniOrg->gotoBookmark(mark))
            continue;
        cdsUniOrg->edit();
        cdsUniOrg->setValue(kOrgSelected, QStringLiteral("0"));
        cdsUniOrg->post();
    }
    ShowInfoBox(QStringLiteral("保存成功!"), QStringLiteral("提示"));
}
