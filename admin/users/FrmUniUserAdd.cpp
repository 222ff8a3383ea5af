#include "admin/users/FrmUniUserAdd.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/users/UserFields.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace F = UniUserField;

namespace {

// The "0" entry has to stay first, because buildUi treats index 0 as no type filter. The other
// values are compared with ORG_TYPE as they stand.
QList<ImageComboItem> orgTypeItems()
{
    const auto item = [](const char* value, const char* text) {
        return ImageComboItem{QLatin1String(value), QString::fromUtf8(text), {}};
    };
    return {item("0", "全部"), item("1", "生产企业"), item("2", "商业企业"), item("3", "物流企业"),
            item("4", "医院"), item("5", "药房"),     item("6", "营运")};
}

// Of these columns only the tick box is made editable; btnSelectClick later reads it as "1" for a
// chosen user.
QList<GridColumn> candidateColumns()
{
    return {GridColumn::checkBox(QStringLiteral("选择"), F::Selected, 40).setEditable(),
            GridColumn::text(QStringLiteral("用户编码"), F::UserCode, 120),
            GridColumn::text(QStringLiteral("用户名称"), F::UserName, 120),
            GridColumn::text(QStringLiteral("所属机构"), F::OrgName).setFocusable(false)};
}

} // namespace

TFrmUniUserAdd::TFrmUniUserAdd(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("选择用户"), QSize(640, 460))
{
    buildUi();
}

TFrmUniUserAdd::~TFrmUniUserAdd() = default;

QString TFrmUniUserAdd::CandidateSql(const QString& unionId, const QString& userText,
                                     const QString& orgText, const QString& typeValue)
{
    QString sql =
        QStringLiteral("SELECT '0' AS SELECTED, C.*   FROM (SELECT A.ENABLE_FLAG, A.USER_ID, "
                       "A.USER_CODE, A.USER_NAME, A.REMARK, B.ORG_NAME, B.ORG_ABBR, B.ORG_TYPE, "
                       "B.ORG_NAME_PY           FROM USR_USER A, BAS_ORG B          WHERE "
                       "A.ORG_ID = B.ORG_ID            AND B.LAST_OPERATE <> 'D'            AND "
                       "A.ENABLE_FLAG = '1'            AND B.ENABLE_FLAG = '1') C,        "
                       "(SELECT USER_ID           FROM UNI_USER_UNION          WHERE UNION_ID = ")
        + QuotedStr(unionId) + QStringLiteral("           AND LAST_OPERATE <> 'D') D ")
        + QStringLiteral(" WHERE C.USER_ID = D.USER_ID(+) ")
        + QStringLiteral("   AND D.USER_ID IS NULL ");
    sql += FuzzyFilter(QStringLiteral("C.ORG_NAME, C.ORG_ABBR, C.ORG_NAME_PY"), orgText)
           + FuzzyFilter(QStringLiteral("C.USER_CODE, C.USER_NAME"), userText);
    if (!typeValue.isEmpty() && typeValue != QLatin1String("0"))
        sql += QStringLiteral(" AND C.ORG_TYPE = ") + QuotedStr(typeValue);
    return sql;
}

// A user moved in, in post order: the current candidate row in the group. The server takes
// the two ids; the opener's list shows the rest (and is rebuilt with these fields when it
// has no rows to append to).
RecordDeclaration TFrmUniUserAdd::Declaration() const
{
    const auto candidate = [this](const QString& field, int size) {
        return RecordColumn::held({field, FieldType::String, size},
                                  [this, field] { return cdsQuery->value(field); });
    };
    return RecordDeclaration(
        {}, {candidate(F::UserId, 10),
             RecordColumn::held({F::UnionId, FieldType::String, 10}, [this] { return UnionId; }),
             candidate(F::UserCode, 20).notPosted(), candidate(F::UserName, 50).notPosted(),
             candidate(F::EnableFlag, 1).notPosted(), candidate(F::Remark, 100).notPosted(),
             candidate(F::OrgName, 100).notPosted()});
}

void TFrmUniUserAdd::buildUi()
{
    cdsQuery = NamedDataSet("cdsQuery", this);

    Search =
        new SearchPage({.dataSet = cdsQuery,
                        .columns = candidateColumns(),
                        .statement =
                            [this] {
                                const QString type =
                                    edType->currentIndex() > 0 ? edType->value() : QString();
                                return CandidateSql(UnionId, edUser->text(), edOrg->text(), type);
                            },
                        .showSelectAll = true},
                       this);
    edUser = Search->addTextFilter(QStringLiteral("用户信息"), "edUser", 0, 2);
    edOrg = Search->addTextFilter(QStringLiteral("机构名称"), "edOrg", 0, 2);
    edType = Search->addComboFilter(QStringLiteral("机构类型"), "edType", orgTypeItems(), 1);
    edType->installEventFilter(this);
    DataGridView* grid = Search->grid();
    grid->setIndicatorVisible(true);

    btnSelect = PlainButton(QStringLiteral("移入"), QStringLiteral("btnSelect"), Search);
    btnCancel = PlainButton(QStringLiteral("取消"), QStringLiteral("btnCancel"), Search);
    Search->addButtonBar({}, {btnSelect, btnCancel});

    QTabWidget* PageControl = SinglePageControl(Search, QStringLiteral("企业选择"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    connect(btnSelect, &QPushButton::clicked, this, Guarded([this] { btnSelectClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmUniUserAdd::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the type box queries like Enter in the text boxes, and goes no further.
    if (watched == edType && IsEnterKey(event)) {
        Search->queryAction()->trigger();
        return true;
    }
    return TBaseDialog::eventFilter(watched, event);
}

void TFrmUniUserAdd::FormShow() { edUser->setFocus(); }

void TFrmUniUserAdd::btnSelectClick()
{
    if (!HasRows(cdsQuery))
        return;
    if (!AskYesNo(QStringLiteral("确定将用户移入到“") + UnionName + QStringLiteral("”中吗？"),
                  false, QStringLiteral("提示")))
        return;
    BusinessPost post(kUniUserClass, QStringLiteral("insertUniUser"),
                      {AuditField::LastUser, AuditField::LastUserId});
    {
        const ClientDataSet::ControlsGuard held(*cdsQuery);
        const ClientDataSet::Bookmark current = cdsQuery->bookmark();
        const RecordDeclaration user = Declaration();
        for (cdsQuery->first(); !cdsQuery->eof(); cdsQuery->next()) {
            if (cdsQuery->asString(F::Selected) == QLatin1String("1"))
                post.addRow(user.postRow());
        }
        cdsQuery->gotoBookmark(current);
    }
    QWidget* grid = Search->grid();
    if (post.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择要加入的用户！"), QStringLiteral("提示"));
        FocusIfShown(grid);
        return;
    }
    const PostResults results = post.send();
    PrepareUserDataSet();

    // The answers come in the order sent; the first refusal ends the walk.
    int moved = 0;
    QString refused;
    bool failed = false;
    {
        const ClientDataSet::ControlsGuard held(*cdsQuery);
        const int answered = std::min(results.count(), post.rowCount());
        for (int row = 0; row < answered; ++row) {
            QString userId = results.value(row, F::UserId);
            if (userId.isEmpty())
                userId = post.sentValue(row, F::UserId);
            if (!results.succeeded(row)) {
                refused = userId;
                failed = true;
                break;
            }
            if (appendAccepted(userId))
                ++moved;
        }
        cdsQuery->first();
    }
    Search->rowsRemoved(moved);
    if (!failed) {
        accept();
        return;
    }
    // Shown with the refused user as the current row, so the operator sees who it was.
    if (!refused.isEmpty())
        cdsQuery->locate(F::UserId, {refused});
    ShowErrorBox(QStringLiteral("将用户移入“") + UnionName + QStringLiteral("”失败！"),
                 QStringLiteral("错误"));
    FocusIfShown(grid);
}

void TFrmUniUserAdd::PrepareUserDataSet()
{
    if (!UserDataSet || !UserDataSet->isEmpty())
        return;
    try {
        UserDataSet->close();
        UserDataSet->createDataSet(Declaration().fields());
    } catch (const DataSetError& error) {
        ShowErrorBox(error.message(), QStringLiteral("错误"));
    }
}

bool TFrmUniUserAdd::appendAccepted(const QString& userId)
{
    if (!cdsQuery->locate(F::UserId, {userId}))
        return false;
    if (UserDataSet && UserDataSet->active())
        Declaration().appendTo(*UserDataSet);
    cdsQuery->deleteCurrent(); // the page only; the server holds the membership
    return true;
}
