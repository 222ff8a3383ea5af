/*
 * Builds a dialog around the common log page, with a record line above the grid and the
 * changed-field pane below it. The caller sets the public inputs before showing; FormShow passes
 * them on and then queries cdsLog, whose signals make the pane follow the focused row.
 */
#include "admin/common/forms/MrgUpdateLog.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/LogFieldPane.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmMrgUpdateLog::TFrmMrgUpdateLog(QWidget* parent) : TBaseDialog(parent)
{
    buildUi();
    ApplyUniformStyle(this);
}

TFrmMrgUpdateLog::~TFrmMrgUpdateLog() = default;

// Sets no ORDER BY, so the rows come in whatever order the server returns them.
QString TFrmMrgUpdateLog::LogSql(const QString& tableName, const QString& keyId1,
                                 const QString& keyId2)
{
    return QStringLiteral(" SELECT * FROM SYS_UPDATE_LOG WHERE TABLE_NAME=") + QuotedStr(tableName)
           + QStringLiteral(" AND KEY_ID1=") + QuotedStr(keyId1) + QStringLiteral(" AND KEY_ID2=")
           + QuotedStr(keyId2);
}

void TFrmMrgUpdateLog::buildUi()
{
    const UpdateLogPage page = BuildUpdateLogPage(this, QStringLiteral("cdsLog"), {520, 360});
    cdsLog = page.log;
    PageControl = page.PageControl;
    GridLogView = page.GridLogView;
    lblRecord = new QLabel(GridLogView->parentWidget());
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setContentsMargins(6, 4, 6, 4);
    // Plain text keeps characters such as < in a record's name from being read as markup.
    lblRecord->setTextFormat(Qt::PlainText);
    lblRecord->hide();
    page.pageLayout->insertWidget(0, lblRecord);
    // Made after cdsLog is assigned, because the pane connects to the log in its constructor.
    PaneFields = new TLogFieldPane(cdsLog, GridLogView->parentWidget());
    page.pageLayout->addWidget(PaneFields);
    BtnClose = FinishUpdateLogLayout(this, PageControl);
}

void TFrmMrgUpdateLog::FormShow()
{
    // Columns and captions go in before the query, since filling cdsLog can already make an open
    // pane load.
    PaneFields->SetFieldColumns(FieldColumns);
    PaneFields->SetFieldCaptions(FieldCaptions);
    lblRecord->setText(RecordCaption);
    lblRecord->setVisible(!RecordCaption.isEmpty());
    if (TableName.isEmpty() || KeyId1.isEmpty() || KeyId2.isEmpty())
        return;
    cdsLog->close();
    SoapCtrl->SQLQuery(LogSql(TableName, KeyId1, KeyId2), 0, 0, cdsLog, 2);
}
