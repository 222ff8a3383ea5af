#include "admin/catalog/FrmTraBuyCatalog.h"

#include "admin/catalog/CatalogFields.h"
#include "admin/catalog/FrmTraBuyCatalogEdit.h"
#include "admin/catalog/FrmTraBuyCatalogUser.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/FieldValue.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/ListLoad.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/ListExport.h"
#include "admin/common/views/MasterDetailView.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace F = CatalogField;

namespace {

enum Level { OrgLevel = 0, CatalogLevel = 1, UserLevel = 2 };
// By level: the pop-up menu of its rows and the action Enter runs on them.
constexpr const char* kLevelMenus[] = {"PopupOrg", "PopupCatalog", "PopupUser"};
constexpr const char* kEnterActions[] = {"ActionNewCatalog", "ActionEditCatalog",
                                         "ActionCatalogUser"};

// Turns the stored type code into its label. OrgSql lets only types 4 and 5 through, so the other
// labels do not appear in this grid.
const QList<ImageComboItem> kOrgTypes{{QStringLiteral("1"), QStringLiteral("生产企业"), {}},
                                      {QStringLiteral("2"), QStringLiteral("商业企业"), {}},
                                      {QStringLiteral("3"), QStringLiteral("物流企业"), {}},
                                      {QStringLiteral("4"), QStringLiteral("医院"), {}},
                                      {QStringLiteral("5"), QStringLiteral("药房"), {}},
                                      {QStringLiteral("6"), QStringLiteral("政府"), {}},
                                      {QStringLiteral("7"), QStringLiteral("营运"), {}}};

// Only code 0 has a text here; ActionDelCatalogExecute checks for other unsuccessful answers
// separately.
const PostAnswers kDeleteAnswers{{QStringLiteral("0"), MessageKind::Error,
                                  QStringLiteral("删除药库失败！"), QStringLiteral("错误")}};

// This level has the most columns, six against three, and buildGrid counts on that when it sets
// the widths of the shared header.
QList<GridColumn> orgColumns()
{
    return {
        GridColumn::text(QStringLiteral("机构编码"), F::OrgCode, 104),
        GridColumn::text(QStringLiteral("机构全称"), F::OrgName, 311),
        GridColumn::text(QStringLiteral("机构简称"), F::OrgAbbr, 185),
        GridColumn::imageCombo(QStringLiteral("机构类型"), F::OrgType, kOrgTypes, 159).centred(),
        GridColumn::text(QStringLiteral("机构性质"), F::OrgKind, 160).centred(),
        GridColumn::text(QStringLiteral("机构地址"), F::OrgAddress, 492)};
}

QList<GridColumn> catalogColumns()
{
    return {GridColumn::text(QStringLiteral("药库名称"), F::CatalogName, 79),
            GridColumn::text(QStringLiteral("最后更新人"), F::LastUser, 88).centred(),
            GridColumn::text(QStringLiteral("最后更新时间"), F::LastUpdate, 121).centred()};
}

QList<GridColumn> userColumns()
{
    return {GridColumn::text(QStringLiteral("用户编码"), F::UserCode, 88),
            GridColumn::text(QStringLiteral("用户名"), F::UserName, 88),
            GridColumn::checkBox(QStringLiteral("是否关联药库产品"), F::RelationFlag, 99)};
}

// The fields of the user statement, for a user set that no page has loaded.
QList<FieldDef> userFields()
{
    return {{F::KeyId, FieldType::Integer},
            {F::CatalogId},
            {F::UserId},
            {F::BuyOrgId},
            {F::UserCode},
            {F::UserName},
            {F::RelationFlag}};
}

} // namespace

TFrmTraBuyCatalog::TFrmTraBuyCatalog(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("机构药库设置"));
    buildUi();
    // The shared look (the application's font with it, for the pop-ups and boxes), then the
    // pager as this window has it: the uniform styling resets every pager.
    ApplyUniformStyle(this);
    Search->usePageChoices();
}

TFrmTraBuyCatalog::~TFrmTraBuyCatalog() = default;

QString TFrmTraBuyCatalog::OrgSql(const QString& filterText)
{
    const QString sql = QStringLiteral(
        " SELECT ORG_ID AS BUY_ORGID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ORG_KIND, "
        "ORG_ADDRESS    FROM BAS_ORG  WHERE (ORG_TYPE = '4' OR ORG_TYPE = '5')  AND "
        "LAST_OPERATE <> 'D' ");
    return sql + FuzzyFilter(QStringLiteral("ORG_CODE,ORG_NAME,ORG_ABBR,ORG_NAME_PY"), filterText);
}

// The list goes into the statement as it stands, so it must come quoted and separated by commas,
// as QuotedKeyList makes it. It must not be empty either, because Oracle rejects IN ().
QString TFrmTraBuyCatalog::CatalogSql(const QString& orgIdList)
{
    return QStringLiteral(" SELECT CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_USER, LAST_UPDATE  "
                          "   FROM TRA_BUY_CATALOG  WHERE BUY_ORGID IN (")
           + orgIdList + QStringLiteral(") AND LAST_OPERATE <> 'D' ");
}

// One user can belong to several stores, so USER_ID does not identify a row; ROWNUM gives each row
// a number of its own, valid for this one result. The join leaves out assignments whose user has
// no row in USR_USER. The list follows the same rules as in CatalogSql.
QString TFrmTraBuyCatalog::UserSql(const QString& catalogIdList)
{
    return QStringLiteral(
               " SELECT ROWNUM AS KEY_ID,A.CATALOG_ID,A.USER_ID,A.BUY_ORGID,B.USER_CODE,"
               "B.USER_NAME,A.RELATION_FLAG    FROM TRA_USER_BUY_CATALOG A, USR_USER B   WHERE "
               "A.USER_ID = B.USER_ID     AND A.CATALOG_ID IN (")
           + catalogIdList + QStringLiteral(") ")
           + QStringLiteral("    AND A.LAST_OPERATE <> 'D' ");
}

// Two rows with the keys 12 and 15 give '12','15', ready for an IN clause; no rows give an empty
// text. Rows are read by number, so no record has to be made current, and a key that occurs twice
// is listed twice.
QString TFrmTraBuyCatalog::QuotedKeyList(const ClientDataSet& dataSet, const QString& field)
{
    QStringList keys;
    const int f = dataSet.fieldIndex(field);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        keys << QuotedStr(FieldValue::toText(dataSet.valueAt(row, f)));
    return keys.join(QLatin1Char(','));
}

void TFrmTraBuyCatalog::buildActions()
{
    using W = TFrmTraBuyCatalog;
    using P = ActionPlace;
    const P bar = P::bar("catalogs");
    const P orgMenu = P::menu(kLevelMenus[OrgLevel]);
    const P storeMenu = P::menu(kLevelMenus[CatalogLevel]);
    const P userMenu = P::menu(kLevelMenus[UserLevel]);
    // Stores are edited from a store row (or a user row under it), never from an organisation.
    const auto onStore = [this] { return FocusedLevel() >= CatalogLevel; };
    Actions = new ActionTable(
        this,
        QList<ActionRow<W>>{{"ActionNewCatalog",
                             QStringLiteral("新增药库"),
                             &W::ActionNewCatalogExecute,
                             {bar, orgMenu, storeMenu},
                             cdsOrg},
                            {"ActionEditCatalog",
                             QStringLiteral("修改药库"),
                             &W::ActionEditCatalogExecute,
                             {bar, orgMenu, storeMenu},
                             cdsCatalog,
                             onStore},
                            {"ActionDelCatalog",
                             QStringLiteral("删除药库"),
                             &W::ActionDelCatalogExecute,
                             {bar, orgMenu.thenSeparator(), storeMenu.thenSeparator()},
                             cdsCatalog,
                             onStore,
                             {},
                             true},
                            // From a store row too: a new store has no user rows to start from.
                            {"ActionCatalogUser",
                             QStringLiteral("设置用户"),
                             &W::ActionCatalogUserExecute,
                             {storeMenu, userMenu},
                             cdsCatalog,
                             onStore},
                            {"ActionFullExpand",
                             QStringLiteral("全部展开"),
                             [](W* form) { form->Grid->fullExpand(); },
                             {bar.right()},
                             cdsOrg},
                            {"ActionFullCollapse",
                             QStringLiteral("全部折叠"),
                             [](W* form) { form->Grid->fullCollapse(); },
                             {bar.right()},
                             cdsOrg},
                            {"ActionClose", QStringLiteral("关闭(&C)"), &W::close, {bar.right()}}});
}

void TFrmTraBuyCatalog::buildUi()
{
    resize(1000, 600);
    cdsOrg = NamedDataSet("cdsOrg", this);
    cdsCatalog = NamedDataSet("cdsCatalog", this);
    cdsUser = NamedDataSet("cdsUser", this);
    linkDetails(true);
    buildActions();

    // Twenty organisations a page, and every one of them when asked.
    Search = new SearchPage(
        {.dataSet = cdsOrg,
         .queryName = "ActionQuery",
         .queryCaption = QStringLiteral("查询(&Q)"),
         .queryButtonName = "btnQuery",
         .view = buildGrid(),
         .load = [this](int pageNum, int pageSize) { return LoadPage(pageNum, pageSize); },
         .pageChoices = SearchPage::PageChoices{QStringLiteral("20,50,100"), 20, -1, true},
         .focusAfterQuery = false},
        nullptr);
    edOrg = Search->addTextFilter(QStringLiteral("买方机构"), "edOrg", 0, 0);
    edOrg->setFixedWidth(210);
    Search->setQueryStretch(1);
    // The bar as this window has it: close round the box, its caption against it.
    Search->topBar()->layout()->setContentsMargins(6, 4, 6, 4);
    Search->topBar()->layout()->setSpacing(0);
    Search->setAfterQuery([this] { AfterQuery(); });
    Search->addBar(Actions->buttonBar("catalogs", Search, QMargins(4, 4, 4, 4)));

    PageControl = SinglePageControl(Search, QStringLiteral("机构药库设置"), this);
    contentLayout()->addWidget(PageControl, 1);
    connectHandlers();
}

QWidget* TFrmTraBuyCatalog::buildGrid()
{
    Grid = new MasterDetailView;
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setLevels({{cdsOrg, orgColumns(), {}, {}},
                     {cdsCatalog, catalogColumns(), F::BuyOrgId, F::BuyOrgId},
                     {cdsUser, userColumns(), F::CatalogId, F::CatalogId}});
    // An export fetches every page with its drug stores and users.
    Grid->setLevelStatement(CatalogLevel, [](const ClientDataSet& orgs) {
        return CatalogSql(QuotedKeyList(orgs, F::BuyOrgId));
    });
    Grid->setLevelStatement(UserLevel, [](const ClientDataSet& catalogs) {
        return UserSql(QuotedKeyList(catalogs, F::CatalogId));
    });
    ShowTextUntilLoaded(Grid, cdsOrg);
    Grid->setRowHeight(21);
    Grid->setHeaderHeight(22);
    Grid->setTextElideMode(Qt::ElideRight);
    Grid->header()->setStretchLastSection(true);
    // One header for three levels: each column is as wide as its widest level asks, the
    // first also holds the levels' indentation.
    const QList<QList<GridColumn>> levels{orgColumns(), catalogColumns(), userColumns()};
    for (int column = 0; column < orgColumns().size(); ++column) {
        int width = 0;
        for (int level = 0; level < levels.size(); ++level)
            if (column < levels[level].size())
                width = qMax(width, levels[level][column].width
                                        + (column == 0 ? level * Grid->indentation() : 0));
        Grid->setColumnWidth(column, width);
    }
    for (const char* menu : kLevelMenus)
        Actions->menu(menu);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return Grid;
}

void TFrmTraBuyCatalog::connectHandlers()
{
    connect(Grid, &MasterDetailView::enterPressed, this, Guarded([this] { GridEnterPressed(); }));
    connect(Grid, &QAbstractItemView::doubleClicked, this,
            Guarded([this](const QModelIndex& index) { GridDblClick(index); }));
    connect(Grid, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& at) { GridContextPopup(at); }));
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, Guarded([this] {
                if (!Search->loading())
                    Actions->refresh();
            }));
}

// The detail links go while a page loads, so that the key lists see every row.
void TFrmTraBuyCatalog::linkDetails(bool on)
{
    // While linked, a detail set shows only the rows that belong to its master's current record,
    // so a key list taken then would miss the stores of the other organisations.
    cdsCatalog->setMasterSource(on ? cdsOrg : nullptr, F::BuyOrgId, F::BuyOrgId);
    cdsUser->setMasterSource(on ? cdsCatalog : nullptr, F::CatalogId, F::CatalogId);
}

// Nothing is queried on opening; the user can enter a filter first.
void TFrmTraBuyCatalog::FormShow()
{
    edOrg->setFocus();
    Actions->refresh();
}

// ---- loading ----------------------------------------------------------------------------

// A stopped load leaves every level as it was: its rows, its open nodes, its current row.
int TFrmTraBuyCatalog::LoadPage(int pageNum, int pageSize)
{
    ClientDataSet::ControlsGuard heldStores(*cdsCatalog);
    ClientDataSet::ControlsGuard heldUsers(*cdsUser);
    ListLoad load({cdsUser, cdsCatalog, cdsOrg});
    const int total = load.fetch(cdsOrg, OrgSql(edOrg->text()), 2, pageNum, pageSize);
    const ClientDataSet& orgs = load.fetched(cdsOrg);
    if (HasRows(&orgs)) {
        load.fetch(cdsCatalog, CatalogSql(QuotedKeyList(orgs, F::BuyOrgId)), 2);
        const ClientDataSet& catalogs = load.fetched(cdsCatalog);
        if (HasRows(&catalogs))
            load.fetch(cdsUser, UserSql(QuotedKeyList(catalogs, F::CatalogId)), 2);
    }
    linkDetails(false);
    const auto relink = qScopeGuard([this] { linkDetails(true); });
    load.commit();
    return total;
}

void TFrmTraBuyCatalog::AfterQuery()
{
    if (!Search->lastQueryStopped()) {
        Grid->fullCollapse();
        if (HasRows(cdsOrg)) {
            cdsOrg->first();
            Grid->setCurrentIndex(Grid->levelsModel()->indexOf(OrgLevel, cdsOrg->bookmark()));
            FocusGrid();
        } else {
            edOrg->setFocus();
        }
    }
    Actions->refresh();
}

// ---- grid -------------------------------------------------------------------------------

// The level of the focused row; -1 for none and for the caption rows of a level.
int TFrmTraBuyCatalog::FocusedLevel() const
{
    // Returning -1 lies below OrgLevel, so the store actions' row condition fails and Enter does
    // nothing.
    const QModelIndex at = Grid->currentIndex();
    if (!at.isValid() || Grid->levelsModel()->isCaptionRow(at))
        return -1;
    return Grid->levelsModel()->levelOf(at);
}

void TFrmTraBuyCatalog::GridEnterPressed()
{
    const int level = FocusedLevel();
    if (level >= OrgLevel)
        Actions->action(kEnterActions[level])->trigger();
}

void TFrmTraBuyCatalog::GridDblClick(const QModelIndex& index)
{
    if (!Grid->levelsModel()->isCaptionRow(index)
        && Grid->levelsModel()->levelOf(index) >= CatalogLevel)
        Actions->action("ActionCatalogUser")->trigger();
}

void TFrmTraBuyCatalog::GridContextPopup(const QPoint& at)
{
    const QModelIndex index = Grid->indexAt(at);
    MasterDetailTreeModel* model = Grid->levelsModel();
    if (!index.isValid() || model->isCaptionRow(index)) {
        ListExport::popupEntries(Grid, Grid->viewport()->mapToGlobal(at)); // export, layout
        return;
    }
    Grid->setCurrentIndex(index);
    QMenu* menu = Actions->menu(kLevelMenus[qMin(model->levelOf(index), int(UserLevel))]);
    ListExport::extendMenu(Grid, menu);
    menu->popup(Grid->viewport()->mapToGlobal(at));
}

void TFrmTraBuyCatalog::FocusGrid() { FocusIfShown(Grid); }

// ---- drug stores --------------------------------------------------------------------------

void TFrmTraBuyCatalog::ActionNewCatalogExecute()
{
    // The result of exec is not read: the dialog gets cdsCatalog itself to work with.
    TFrmTraBuyCatalogEdit dialog(this);
    dialog.DataSet = cdsCatalog;
    dialog.IsEdit = false;
    dialog.BuyOrgId = cdsOrg->asString(F::BuyOrgId);
    dialog.exec();
}

void TFrmTraBuyCatalog::ActionEditCatalogExecute()
{
    TFrmTraBuyCatalogEdit dialog(this);
    dialog.IsEdit = true;
    dialog.CatalogId = cdsCatalog->asString(F::CatalogId);
    dialog.BuyOrgId = cdsOrg->asString(F::BuyOrgId);
    dialog.edName->setText(cdsCatalog->asString(F::CatalogName));
    if (dialog.exec() != QDialog::Accepted)
        return;
    cdsCatalog->edit();
    cdsCatalog->setValue(F::CatalogName, dialog.edName->text().trimmed());
    cdsCatalog->setValue(F::LastUser, RunParam.UserName);
    cdsCatalog->setValue(F::LastUpdate, FieldValue::wallClock(QDateTime::currentDateTime()));
    cdsCatalog->post();
}

void TFrmTraBuyCatalog::ActionDelCatalogExecute()
{
    const QString question = QStringLiteral("确定删除“") + cdsOrg->asString(F::OrgName)
                             + QStringLiteral("”的“") + cdsCatalog->asString(F::CatalogName)
                             + QStringLiteral("”吗？ ");
    if (!AskYesNo(question, false, QStringLiteral("提示")))
        return;
    // Back to what the focused row allows, also after an error.
    const auto restore = qScopeGuard([this] { Actions->refresh(); });
    BusinessPost post(kTraBuyCatalogClass, QStringLiteral("deleteBuyCatalog"),
                      {AuditField::LastUser, AuditField::LastUserId});
    post.addRow({{F::CatalogId, cdsCatalog->asString(F::CatalogId)},
                 {F::BuyOrgId, cdsOrg->asString(F::BuyOrgId)}});
    const PostResults results = post.send();
    if (ShowPostAnswer(kDeleteAnswers, results.code())) {
        FocusGrid();
        return;
    }
    if (!results.succeeded())
        return;
    cdsCatalog->deleteCurrent();
    FocusGrid();
}

void TFrmTraBuyCatalog::ActionCatalogUserExecute()
{
    // A page that had no stores loaded no users: the store's first users must show too.
    if (!cdsUser->active())
        cdsUser->createDataSet(userFields());
    TFrmTraBuyCatalogUser dialog(this);
    dialog.UserDataSet = cdsUser;
    dialog.CatalogId = cdsCatalog->asString(F::CatalogId);
    dialog.CatalogName = cdsCatalog->asString(F::CatalogName);
    dialog.BuyOrgId = cdsOrg->asString(F::BuyOrgId);
    dialog.exec();
}
