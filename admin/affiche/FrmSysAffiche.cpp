/*
 * Lists announcements and runs new, edit, publish, delete and change log on the current row. The
 * filter boxes feed AfficheSql, Search runs the resulting statement into cdsMaster, and the action
 * handlers work on that same data set. A row is changed here only after the server has accepted
 * the matching post, so the list is patched in place instead of being queried again. Handlers that
 * change data refresh the action table when they finish, because which actions are offered depends
 * on the current row. Construction order matters: cdsMaster first, then Search, then the filter
 * boxes, then the actions.
 */
#include "admin/affiche/FrmSysAffiche.h"

#include "admin/affiche/FrmSysAfficheEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString kId = QStringLiteral("ID");
const QString kEnableFlag = QStringLiteral("ENABLE_FLAG");
const QString kNoticClass = QStringLiteral("com.notic.NoticManager");
const QString kAll = QStringLiteral("全部");

// Maps an answer code to its message. The handlers stop when ShowPostAnswer returns true and
// otherwise still test succeeded(), so a failing code that is missing from this table leaves the
// list unchanged too.
const PostAnswers kDeleteAnswers{{QStringLiteral("0"), MessageKind::Warning,
                                  QStringLiteral("数据删除失败！"), QStringLiteral("警告")}};
const PostAnswers kCheckAnswers{{QStringLiteral("0"), MessageKind::Info,
                                 QStringLiteral("发布公告失败！"), QStringLiteral("提示")}};

// Shared by the grid and by the change log, which takes its captions and formats from here; a
// column changed for one changes for both. Data_Module must exist before the first call, since the
// state icons are read from it.
QList<GridColumn> afficheColumns()
{
    // Captions contain Chinese text and need decoding as UTF-8; the field names are plain ASCII,
    // for which QLatin1String is enough.
    const auto date = [](const char* caption, const char* field, int width) {
        return GridColumn::ofKind(GridColumn::Kind::Date, QString::fromUtf8(caption),
                                  QLatin1String(field), width)
            .centred();
    };
    const auto flag = [](const char* caption, const char* field, int width) {
        return GridColumn::checkBox(QString::fromUtf8(caption), QLatin1String(field), width);
    };
    const ImageList& states = Data_Module->StateImages;
    return {
        GridColumn::imageCombo(QStringLiteral("状态"), kEnableFlag,
                               {{QStringLiteral("1"), QStringLiteral("已发布"), states.icon(3)},
                                {QStringLiteral("0"), QStringLiteral("未发布"), states.icon(2)}},
                               64),
        date("开始时间", "START_DATE", 80),
        date("结束时间", "END_DATE", 80),
        GridColumn::text(QStringLiteral("公告标题"), QStringLiteral("AFFICHE_TITLE"), 258),
        GridColumn::text(QStringLiteral("接收公告集团"), QStringLiteral("UNION_NAME"), 120)
            .centred(),
        flag("是否公开", "PUBLIC_FLAG", 59),
        flag("买方接收", "BUYER_FLAG", 57),
        flag("卖方接收", "SALER_FLAG", 56),
        GridColumn::text(QStringLiteral("创建人"), QStringLiteral("CREATE_USER"), 70).centred(),
        GridColumn::text(QStringLiteral("审核人"), QStringLiteral("CHECK_USER"), 70).centred(),
        date("发布时间", "CHECK_DATE", 80)};
}

// The values are a contract with AfficheSql: 0, 1 and 2 each select one flag there, while -1
// matches no case and so leaves the list unfiltered.
QList<ImageComboItem> audienceItems()
{
    return {{QStringLiteral("-1"), kAll, {}},
            {QStringLiteral("0"), QStringLiteral("公开"), {}},
            {QStringLiteral("1"), QStringLiteral("买方"), {}},
            {QStringLiteral("2"), QStringLiteral("卖方"), {}}};
}

// The editor is created without a parent, so the caller has to place it; buildUi does so through
// Search->addFilter.
DateEdit* namedDateEdit(const char* name)
{
    auto* edit = new DateEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(100);
    return edit;
}

} // namespace

TFrmSysAffiche::TFrmSysAffiche(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("公告管理"));
    buildUi();
    // Runs once the widgets exist, and before the pager limit below, so that the limit set by this
    // page is the one that stays.
    ApplyUniformStyle(this);
    // The uniform pager offers "全部"; this list is always paged.
    Search->pager()->SetShowAllLimit(-1);
}

TFrmSysAffiche::~TFrmSysAffiche() = default;

// Starts from a fixed join and appends one condition for each filter in use, with the ordering
// last. The user id is quoted by QuotedStr and the title goes through FuzzyFilter; neither is
// pasted in raw.
QString TFrmSysAffiche::AfficheSql(const QString& userId, const QString& title, const QDate& from,
                                   const QDate& to, const QString& flagText,
                                   const QString& flagValue)
{
    // The join through UNI_USER_UNION limits the result to groups in which the user has a
    // membership not marked 'D'. The audience conditions below only narrow this further: a public
    // announcement of another group is still not listed.
    QString sql =
        QStringLiteral(" SELECT B.*, C.UNION_NAME    FROM UNI_USER_UNION A, SYS_AFFICHE B,"
                       " UNI_UNION C   WHERE A.UNION_ID = B.UNION_ID     AND B.UNION_ID"
                       " = C.UNION_ID     AND A.LAST_OPERATE <> 'D'     AND A.USER_ID = ")
        + QuotedStr(userId);
    // The text decides whether there is an audience condition, the value decides which one. For
    // example, value "2" adds SALER_FLAG = '1', while "-1" adds nothing even under another text.
    if (flagText.trimmed() != kAll) {
        bool number = false;
        // toInt also returns 0 when the text is not a number, and 0 is the value for public
        // announcements. Without the number flag, a value such as "x" would filter on PUBLIC_FLAG.
        const int audience = flagValue.toInt(&number);
        if (number && audience == 0)
            sql += QStringLiteral(" AND B.PUBLIC_FLAG = '1' ");
        else if (number && audience == 1)
            sql += QStringLiteral(" AND B.BUYER_FLAG = '1' ");
        else if (number && audience == 2)
            sql += QStringLiteral(" AND B.SALER_FLAG = '1' ");
    }
    // The AND is written here, outside BuildDateCondition, so the block must be skipped when
    // neither date is set. One valid date is enough; the other is then passed on as an invalid
    // QDate.
    if (from.isValid() || to.isValid())
        sql +=
            QStringLiteral(" AND ") + BuildDateCondition(QStringLiteral("B.CREATE_DATE"), from, to);
    // Appended without an AND of its own, so the connector has to come with the text that
    // FuzzyFilter returns.
    sql += FuzzyFilter(QStringLiteral("B.AFFICHE_TITLE"), title);
    return sql + QStringLiteral(" ORDER BY B.CREATE_DATE DESC ");
}

// Each step uses pointers set by the ones before it, so the calls cannot be reordered freely.
void TFrmSysAffiche::buildUi()
{
    resize(960, 560);
    cdsMaster = NamedDataSet("cdsMaster", this);

    // The statement and canQuery lambdas read the filter boxes when they are called, not now. The
    // boxes are still null at this point, so no query may run before the filters below have been
    // added.
    Search = new SearchPage({.dataSet = cdsMaster,
                             .columns = afficheColumns(),
                             .statement =
                                 [this] {
                                     return AfficheSql(RunParam.UserId, edTitle->text(),
                                                       edStart->Date(), edEnd->Date(),
                                                       edFlag->currentText(), edFlag->value());
                                 },
                             .gridName = "gridMasterView",
                             .queryName = "ActionQuery",
                             .canQuery = [this] { return DatesInOrder(); },
                             // Dates changed after a query must not load a page either.
                             .checkEveryPage = true},
                            this);
    edTitle = Search->addTextFilter(QStringLiteral("公告标题"), "edTitle", 0, 0);
    edTitle->setMinimumWidth(121);
    edStart = namedDateEdit("edStart");
    edEnd = namedDateEdit("edEnd");
    Search->addFilter(QStringLiteral("创建日期"), edStart, 0);
    Search->addFilter(QStringLiteral("至"), edEnd, 0);
    edFlag = Search->addComboFilter(QStringLiteral("公告对象"), "edFlag", audienceItems());
    edFlag->setMinimumWidth(90);
    Search->setQueryStretch(1);
    Search->setFocusAfterQuery(edTitle);
    gridMasterView = Search->grid();
    ShowTextUntilLoaded(gridMasterView, cdsMaster);
    gridMasterView->setWholeRowSelection(true);

    // The bar name passed to buttons() must be the one declareActions gives its ActionPlace,
    // "notices".
    declareActions();
    const ActionTable::Buttons buttons = Actions->buttons("notices", Search);
    Search->addButtonBar(buttons.left, buttons.right);
    contentLayout()->addWidget(Search, 1);

    // Only objects that have this filter installed reach eventFilter, which is what makes Enter in
    // these three boxes start a query.
    for (QWidget* filter : {static_cast<QWidget*>(edStart), static_cast<QWidget*>(edEnd),
                            static_cast<QWidget*>(edFlag)})
        filter->installEventFilter(this);
    connect(gridMasterView, &DataGridView::enterPressed, this,
            Guarded([this] { Actions->triggerByRows(cdsMaster, "ActionNew", "ActionModify"); }));
    // Goes through the action rather than calling the handler, so a double click takes the same
    // path as the button.
    connect(gridMasterView, &QAbstractItemView::doubleClicked, this,
            [this] { Actions->action("ActionModify")->trigger(); });
}

// Handlers listed with cdsMaster read its current row without checking that there is one, so the
// data set must stay in their rows. New and Close need no current row and are listed without it.
void TFrmSysAffiche::declareActions()
{
    using F = TFrmSysAffiche;
    const ActionPlace bar = ActionPlace::bar("notices");
    Actions = new ActionTable(
        this,
        QList<ActionRow<F>>{
            {"ActionNew", QStringLiteral("新增"), &F::ActionNewExecute, {bar}},
            {"ActionModify", QStringLiteral("修改"), &F::ActionModifyExecute, {bar}, cdsMaster},
            // Publishing is offered only for an unpublished announcement.
            {"ActionCheck",
             QStringLiteral("发布"),
             &F::ActionCheckExecute,
             {bar},
             cdsMaster,
             [this] { return cdsMaster->asString(kEnableFlag) == QLatin1String("0"); },
             {},
             true},
            {"ActionDelete",
             QStringLiteral("删除"),
             &F::ActionDeleteExecute,
             {bar},
             cdsMaster,
             {},
             {},
             true},
            {"ActionLog", QStringLiteral("查看日志"), &F::ActionLogExecute, {bar}, cdsMaster},
            {"ActionClose", QStringLiteral("返回"), &F::close, {bar.right()}}});
}

// Presets a creation range from 15 days ago up to today, for example 5 March to 20 March. No query
// is started here; the operator can change the filters first.
void TFrmSysAffiche::FormShow()
{
    Actions->refresh();
    edStart->setDateValue(QDate::currentDate().addDays(-15));
    edEnd->setDateValue(QDate::currentDate());
    FocusIfShown(edTitle);
}

// Turns Enter in a filter box into a query. Going through queryAction keeps to its enabled state.
bool TFrmSysAffiche::eventFilter(QObject* watched, QEvent* event)
{
    if (IsEnterKey(event)) {
        if (Search->queryAction()->isEnabled())
            Search->queryAction()->trigger();
        // Enter is consumed even when the query action is disabled, so it does not travel on to
        // the box or its parents.
        return true;
    }
    return TFrmBaseForm::eventFilter(watched, event);
}

// Serves as the page's canQuery check. An empty side means an open range and passes, and so do
// equal dates, which ask for a single day; only a start after the end is refused, with the focus
// put back on the start date.
bool TFrmSysAffiche::DatesInOrder()
{
    if (edStart->isEmpty() || edEnd->isEmpty() || edStart->Date() <= edEnd->Date())
        return true;
    ShowInfoBox(QStringLiteral("开始时间不能大于结束时间"), QStringLiteral("提示"));
    FocusIfShown(edStart);
    return false;
}

void TFrmSysAffiche::ActionNewExecute()
{
    // A scope guard, so the actions are refreshed on each way out, including an exception from the
    // dialog.
    const auto refresh = qScopeGuard([this] { Actions->refresh(); });
    TFrmSysAfficheEdit dialog(this);
    dialog.DataSet = cdsMaster;
    dialog.Mode = RecordMode::Insert;
    // The result of exec() says nothing about saved rows: with DataSet set, the dialog stays open
    // after each save and is left through cancel. InsertCount tells how many were added, so a
    // pager total of 40 becomes 43 after three saves.
    dialog.exec();
    // Saved rows are already in the list; the pager counts them.
    if (dialog.InsertCount >= 1)
        Search->pager()->SetRecordCount(Search->pager()->RecordCount() + dialog.InsertCount);
}

// Copies the current row into the dialog, lets the dialog post it, and copies the boxes back only
// when it was accepted. Cancelling leaves the row as it was.
void TFrmSysAffiche::ActionModifyExecute()
{
    const auto refresh = qScopeGuard([this] { Actions->refresh(); });
    TFrmSysAfficheEdit dialog(this);
    dialog.Mode = RecordMode::Modify;
    // The dialog posts AfficheId as the ID column, which is how the server learns that this is an
    // existing announcement.
    dialog.AfficheId = cdsMaster->asString(kId);
    RecordForm& record = *dialog.Record;
    for (const char* field : {"START_DATE", "END_DATE", "AFFICHE_TITLE", "AFFICHE_CONTENT",
                              "PUBLIC_FLAG", "SALER_FLAG", "BUYER_FLAG"})
        record.setText(QLatin1String(field), cdsMaster->asString(QLatin1String(field)));
    // Gives the chooser the row's group as its only item, so the required check and UnionName()
    // work even if the operator never opens the list.
    dialog.SetUnionDefault(cdsMaster->asString(QStringLiteral("UNION_ID")),
                           cdsMaster->asString(QStringLiteral("UNION_NAME")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has already posted the announcement; from here on only the list's row is brought
    // in line with it.
    cdsMaster->edit();
    // An emptied end date keeps the row's old value until the next load.
    QStringList fields{QStringLiteral("START_DATE"),  QStringLiteral("AFFICHE_TITLE"),
                       QStringLiteral("UNION_ID"),    QStringLiteral("AFFICHE_CONTENT"),
                       QStringLiteral("PUBLIC_FLAG"), QStringLiteral("SALER_FLAG"),
                       QStringLiteral("BUYER_FLAG")};
    if (!record.text(QStringLiteral("END_DATE")).isEmpty())
        fields.append(QStringLiteral("END_DATE"));
    record.store(*cdsMaster, fields);
    cdsMaster->setValue(QStringLiteral("CREATE_USER"), RunParam.UserName);
    cdsMaster->setValue(QStringLiteral("UNION_NAME"), dialog.UnionName());
    // The server unpublishes every saved announcement; the row must offer 发布 again.
    cdsMaster->setValue(kEnableFlag, QStringLiteral("0"));
    // The publisher and the publication date go together with the flag: an unpublished row must
    // not go on showing who published it.
    cdsMaster->setValue(QStringLiteral("CHECK_USER"), QVariant());
    cdsMaster->setValue(QStringLiteral("CHECK_DATE"), QVariant());
    cdsMaster->post();
}

void TFrmSysAffiche::ActionDeleteExecute()
{
    if (!AskYesNo(QStringLiteral("是否真的要删除此公告？"), false, QStringLiteral("提示")))
        return;
    // The block ends the refresh guard before rowsRemoved is called. Each early return inside it
    // leaves the whole method, so rowsRemoved is reached only after a row has really been taken
    // out.
    int removed = 0;
    {
        const auto refresh = qScopeGuard([this] { Actions->refresh(); });
        // The user goes with the row so that the server can tell whose group it is.
        BusinessPost post(kNoticClass, QStringLiteral("deleteNotic"),
                          {AuditField::LastUser, AuditField::LastUserId});
        post.addRow({{kId, cdsMaster->asString(kId)}});
        const PostResults results = post.send();
        if (ShowPostAnswer(kDeleteAnswers, results.code()) || !results.succeeded())
            return;
        cdsMaster->deleteCurrent();
        removed = 1;
    }
    Search->rowsRemoved(removed);
}

// Publishes the current row: the server is asked first, and the same flag and user are then
// written to the list.
void TFrmSysAffiche::ActionCheckExecute()
{
    if (!AskYesNo(QStringLiteral("是否真的要发布此公告？"), false, QStringLiteral("提示")))
        return;
    const auto refresh = qScopeGuard([this] { Actions->refresh(); });
    BusinessPost post(kNoticClass, QStringLiteral("confirmNotic"),
                      {AuditField::LastUser, AuditField::LastUserId});
    post.addRow({{kId, cdsMaster->asString(kId)},
                 {kEnableFlag, QStringLiteral("1")},
                 {QStringLiteral("CHECK_USER"), RunParam.UserName}});
    const PostResults results = post.send();
    if (ShowPostAnswer(kCheckAnswers, results.code()) || !results.succeeded())
        return;
    cdsMaster->edit();
    // With the flag at "1" the condition in declareActions turns false, so the refresh on leaving
    // withdraws the publish action for this row.
    cdsMaster->setValue(kEnableFlag, QStringLiteral("1"));
    cdsMaster->setValue(QStringLiteral("CHECK_USER"), RunParam.UserName);
    // The post carries no date. The row shows this machine's current date until the next load
    // brings the stored one.
    cdsMaster->setValue(QStringLiteral("CHECK_DATE"), QDate::currentDate());
    cdsMaster->post();
}

void TFrmSysAffiche::ActionLogExecute()
{
    TFrmUpdateLog log(this);
    log.TableName = QStringLiteral("SYS_AFFICHE");
    log.KeyId1 = cdsMaster->asString(kId);
    // Changed fields under the list's captions and formats, the rest in the dialog's words.
    log.FieldColumns = afficheColumns();
    log.FieldCaptions = {{kId, QStringLiteral("公告编号")},
                         {QStringLiteral("AFFICHE_TYPE"), QStringLiteral("公告类型")},
                         {QStringLiteral("AFFICHE_CONTENT"), QStringLiteral("公告内容")}};
    // The record stores only the group's key, so the log is told which table, key field and name
    // field turn UNION_ID into a group name.
    log.FieldLookups = {{QStringLiteral("UNION_ID"), QStringLiteral("接收公告集团"),
                         QStringLiteral("UNI_UNION"), QStringLiteral("UNION_ID"),
                         QStringLiteral("UNION_NAME")}};
    log.exec();
}
