/*
 * Shows the change log of one record, found by table name and two keys, in a read-only grid. The
 * constructor builds the widgets; the query runs later, when showEvent() calls FormShow(), so
 * TableName, KeyId1 and KeyId2 must be set before the dialog is shown. The option types and grid
 * columns defined here also serve the paged log dialog.
 */
#include "admin/common/MrgUpdateLog.h"

#include "admin/common/ClientDataSet.h"
#include "admin/common/DataModule.h"
#include "admin/common/DataGridView.h"
#include "admin/common/ErrorReporting.h"
#include "admin/common/FormWidgets.h"
#include "admin/common/SoapCtrl.h"
#include "admin/common/SqlText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// The keys are text because an image-combo cell is looked up by its text: a stored 3, number or
// string, is looked up as "3".
QList<ImageComboItem> UpdateLogOptionTypes()
{
    return {{QStringLiteral("1"), QStringLiteral("新增"), {}},
            {QStringLiteral("2"), QStringLiteral("修改"), {}},
            {QStringLiteral("3"), QStringLiteral("审核"), {}},
            {QStringLiteral("4"), QStringLiteral("禁用"), {}},
            {QStringLiteral("5"), QStringLiteral("逻辑删除"), {}},
            {QStringLiteral("6"), QStringLiteral("物理删除"), {}}};
}

// Both log dialogs use this list, so a change here alters both grids.
QList<GridColumn> UpdateLogColumns()
{
    return {GridColumn::text(QStringLiteral("操作人姓名"), QStringLiteral("USER_NAME")),
            GridColumn::imageCombo(QStringLiteral("操作类型"), QStringLiteral("OPTION_TYPE"),
                                   UpdateLogOptionTypes()),
            GridColumn::ofKind(GridColumn::Kind::DateTime, QStringLiteral("操作时间"),
                               QStringLiteral("OPTION_DATE"))};
}

TFrmMrgUpdateLog::TFrmMrgUpdateLog(QWidget* parent) : QDialog(parent)
{
    buildUi();
    ApplyUniformStyle(this);
}

TFrmMrgUpdateLog::~TFrmMrgUpdateLog() = default;

QString TFrmMrgUpdateLog::LogSql(const QString& tableName, const QString& keyId1,
                                 const QString& keyId2)
{
    // The three values are compared as string literals. The statement has no ORDER BY, so the row
    // order is left to the server.
    return QStringLiteral(" SELECT * FROM SYS_UPDATE_LOG WHERE TABLE_NAME=") + QuotedStr(tableName)
           + QStringLiteral(" AND KEY_ID1=") + QuotedStr(keyId1)
           + QStringLiteral(" AND KEY_ID2=") + QuotedStr(keyId2);
}

void TFrmMrgUpdateLog::buildUi()
{
    setWindowTitle(QStringLiteral("查看日志"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(520, 360);

    // Parented to the dialog, so Qt deletes the data set together with it.
    cdsLog = new ClientDataSet(this);
    cdsLog->setObjectName(QStringLiteral("cdsLog"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->tabBar()->hide();
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    GridLogView = new DataGridView(page);
    GridLogView->setObjectName(QStringLiteral("GridLogView"));
    GridLogView->setReadOnly(true);
    GridLogView->setDataSet(cdsLog, UpdateLogColumns());
    GridLogView->setRowHeight(20);
    GridLogView->setHeaderHeight(22);
    GridLogView->setColumnAutoWidth(true);
    pageLayout->addWidget(GridLogView);
    PageControl->addTab(page, QStringLiteral("查看日志"));

    BtnClose = new QPushButton(QStringLiteral("返回"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout* bottom = ButtonBar({}, {BtnClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);
}

void TFrmMrgUpdateLog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not repeat the query.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TFrmMrgUpdateLog::FormShow()
{
    // Without a table and both keys no record is identified, so no query is sent.
    if (TableName.isEmpty() || KeyId1.isEmpty() || KeyId2.isEmpty())
        return;
    // Closing first takes the rows of an earlier record off the screen even if the query fails.
    // The two zeros below stand where the paged dialog passes page number and page size.
    cdsLog->close();
    SoapCtrl->SQLQuery(LogSql(TableName, KeyId1, KeyId2), 0, 0, cdsLog, 2);
}
