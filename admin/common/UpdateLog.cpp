/*
 * Shows the change log of one record, found by table name and one key, page by page with the
 * newest entry first. Page requests arrive through the page guide's OnChangePage signal; the
 * handler runs the query for that page and hands the total back to the guide. TableName and KeyId1
 * must be set before the dialog is shown, because showing it asks for the first page. An
 * application-wide event filter makes Esc act as the return button.
 */
#include "admin/common/UpdateLog.h"

#include "admin/common/ClientDataSet.h"
#include "admin/common/DataModule.h"
#include "admin/common/DataGridView.h"
#include "admin/common/ErrorReporting.h"
#include "admin/common/FormWidgets.h"
#include "admin/common/MrgUpdateLog.h"
#include "admin/common/PageGuide.h"
#include "admin/common/SoapCtrl.h"
#include "admin/common/SqlText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmUpdateLog::TFrmUpdateLog(QWidget* parent) : QDialog(parent)
{
    buildUi();
    ApplyUniformStyle(this);
    // PageGuide1 is created by buildUi(), so this call has to come after it.
    PageGuide1->Reset();
}

TFrmUpdateLog::~TFrmUpdateLog()
{
    // Taken out while this is still a complete TFrmUpdateLog, so events sent during the rest of
    // the destruction no longer reach eventFilter().
    qApp->removeEventFilter(this);
}

QString TFrmUpdateLog::LogSql(const QString& tableName, const QString& keyId1)
{
    return QStringLiteral(" SELECT * FROM SYS_UPDATE_LOG  WHERE TABLE_NAME=")
           + QuotedStr(tableName)
           + QStringLiteral(" AND KEY_ID1 = ") + QuotedStr(keyId1)
           + QStringLiteral(" ORDER BY OPTION_DATE DESC");
}

void TFrmUpdateLog::buildUi()
{
    setWindowTitle(QStringLiteral("查看日志"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(560, 400);

    Cds_log = new ClientDataSet(this);
    Cds_log->setObjectName(QStringLiteral("Cds_log"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->tabBar()->hide();
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    GridLogView = new DataGridView(page);
    GridLogView->setObjectName(QStringLiteral("GridLogView"));
    GridLogView->setReadOnly(true);
    GridLogView->setDataSet(Cds_log, UpdateLogColumns());
    GridLogView->setRowHeight(20);
    GridLogView->setHeaderHeight(22);
    GridLogView->setColumnAutoWidth(true);
    pageLayout->addWidget(GridLogView, 1);
    PageGuide1 = new TPageGuide(page);
    PageGuide1->setObjectName(QStringLiteral("PageGuide1"));
    PageGuide1->SetShowSelectAll(false);
    pageLayout->addWidget(PageGuide1);
    PageControl->addTab(page, QStringLiteral("查看日志"));

    // eventFilter() clicks this button, so it has to exist before the filter is installed below.
    BtnClose = new QPushButton(QStringLiteral("返回"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageGuide1, &TPageGuide::OnChangePage, this,
            Guarded([this](int page, int size) { PageGuide1ChangePage(page, size); }));

    QHBoxLayout* bottom = ButtonBar({}, {BtnClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);

    // The viewer sees keys before its controls do: Esc anywhere clicks "返回".
    qApp->installEventFilter(this);
}

void TFrmUpdateLog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore from minimised, keeps the page the
    // user was on.
    if (!event->spontaneous())
        PageGuide1->QueryFirstPage();
}

bool TFrmUpdateLog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application, so the cheap tests on type and
    // visibility come first.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The key counts only when its widget belongs to this very window; a popup or dialog
        // opened from here is a window of its own and keeps its Esc.
        if (widget && widget->window() == this
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            BtnClose->click();
            // The key ends here, otherwise QDialog would handle the same Esc again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmUpdateLog::PageGuide1ChangePage(int pageNum, int pageSize)
{
    Cds_log->close();
    const int total =
        SoapCtrl->SQLQuery(LogSql(TableName, KeyId1), pageNum, pageSize, Cds_log, 2);
    // The guide needs the value returned by the query, since Cds_log->recordCount() covers only
    // the rows loaded for this page.
    PageGuide1->SetRecordCount(total);
}
