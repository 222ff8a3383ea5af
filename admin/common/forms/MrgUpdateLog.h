#pragma once

#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/UpdateLogLayout.h"

#include <QList>
#include <QPair>
#include <QString>

class ClientDataSet;
class QLabel;
class QPushButton;
class QTabWidget;
class DataGridView;
class TLogFieldPane;

// Read-only history of one record with a two-part key, unpaged. It loads on show, and only
// when all three inputs are set.
class TFrmMrgUpdateLog : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmMrgUpdateLog(QWidget* parent = nullptr);
    ~TFrmMrgUpdateLog() override;

    QString TableName;
    QString KeyId1;
    QString KeyId2;
    // Optional: the record in the operator's words ("集团：… 产品：…"), shown above the log,
    // since its keys are ids.
    QString RecordCaption;

    // Optional: how the changed fields under the log are captioned and shown, from the
    // opener's grid columns, or (field, caption) pairs; else by field name.
    QList<GridColumn> FieldColumns;
    QList<QPair<QString, QString>> FieldCaptions;

    static QString LogSql(const QString& tableName, const QString& keyId1, const QString& keyId2);

private:
    void buildUi();
    void FormShow() override;

    ClientDataSet* cdsLog = nullptr;
    QTabWidget* PageControl = nullptr;
    QLabel* lblRecord = nullptr;
    DataGridView* GridLogView = nullptr;
    QPushButton* BtnClose = nullptr;
    TLogFieldPane* PaneFields = nullptr;
};
