/*
 * Shows the change log of one record page by page in a dialog. The opener fills TableName, KeyId1
 * and the optional field settings before showing it, because showEvent passes them on and asks for
 * the first page. Page requests arrive through OnChangePage, whose handler runs the query and
 * gives the total back to the pager.
 */
#include "admin/common/forms/UpdateLog.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/LogFieldPane.h"
#include "admin/common/forms/UpdateLogLayout.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmUpdateLog::TFrmUpdateLog(QWidget* parent) : QDialog(parent)
{
    // The widgets must exist before the style pass, which walks the children present at that
    // moment.
    buildUi();
    ApplyUniformStyle(this);
    PageGuide1->Reset();
}

// The application outlives the dialog, so the filter is taken off before the members it uses are
// gone.
TFrmUpdateLog::~TFrmUpdateLog() { qApp->removeEventFilter(this); }

QString TFrmUpdateLog::LogSql(const QString& tableName, const QString& keyId1)
{
    // Both values are spliced into the statement, so each goes through QuotedStr.
    return QStringLiteral(" SELECT * FROM SYS_UPDATE_LOG  WHERE TABLE_NAME=") + QuotedStr(tableName)
           + QStringLiteral(" AND KEY_ID1 = ") + QuotedStr(keyId1)
           + QStringLiteral(" ORDER BY OPTION_DATE DESC");
}

void TFrmUpdateLog::buildUi()
{
    const UpdateLogPage page = BuildUpdateLogPage(this, QStringLiteral("Cds_log"), {560, 400});
    Cds_log = page.log;
    PageControl = page.PageControl;
    GridLogView = page.GridLogView;
    PageGuide1 = new TPageGuide(GridLogView->parentWidget());
    PageGuide1->setObjectName(QStringLiteral("PageGuide1"));
    PageGuide1->SetShowSelectAll(false);
    page.pageLayout->addWidget(PageGuide1);
    PaneFields = new TLogFieldPane(Cds_log, GridLogView->parentWidget());
    page.pageLayout->addWidget(PaneFields);

    BtnClose = FinishUpdateLogLayout(this, PageControl);
    connect(PageGuide1, &TPageGuide::OnChangePage, this,
            Guarded([this](int pageNum, int size) { PageGuide1ChangePage(pageNum, size); }));

    // The viewer sees keys before its controls do: Esc anywhere clicks "返回".
    qApp->installEventFilter(this);
}

void TFrmUpdateLog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, keeps the page. Any other show
    // reloads from page one, so a reused dialog picks up a new key. The pane gets its settings
    // before the query brings rows.
    if (!event->spontaneous()) {
        PaneFields->SetFieldColumns(FieldColumns);
        PaneFields->SetFieldCaptions(FieldCaptions);
        PaneFields->SetFieldLookups(FieldLookups);
        PageGuide1->QueryFirstPage();
    }
}

bool TFrmUpdateLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees events of the whole application. Comparing the window leaves Esc in
        // other dialogs and in pop-ups, which are windows of their own, untouched.
        if (widget && widget->window() == this
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            BtnClose->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmUpdateLog::PageGuide1ChangePage(int pageNum, int pageSize)
{
    Cds_log->close();
    // The result is the total the pager counts pages from, not the rows of this page.
    const int total = SoapCtrl->SQLQuery(LogSql(TableName, KeyId1), pageNum, pageSize, Cds_log, 2);
    PageGuide1->SetRecordCount(total);
}
