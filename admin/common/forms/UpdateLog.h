#pragma once

#include "admin/common/data/GridColumn.h"
#include "admin/common/forms/LogFieldPane.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class ClientDataSet;
class QPushButton;
class QTabWidget;
class DataGridView;
class TPageGuide;

// Read-only history of one record with a one-part key, paged, newest change first.
class TFrmUpdateLog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpdateLog(QWidget* parent = nullptr);
    ~TFrmUpdateLog() override;

    QString TableName;
    QString KeyId1;

    // Optional: how the changed fields under the log are captioned and shown, from the
    // opener's grid columns, or (field, caption) pairs; else by field name.
    QList<GridColumn> FieldColumns;
    QList<QPair<QString, QString>> FieldCaptions;
    // Optional: changed key fields shown by the name of the row they point to.
    QList<LogFieldLookup> FieldLookups;

    static QString LogSql(const QString& tableName, const QString& keyId1);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void PageGuide1ChangePage(int pageNum, int pageSize);

    ClientDataSet* Cds_log = nullptr;
    QTabWidget* PageControl = nullptr;
    DataGridView* GridLogView = nullptr;
    TPageGuide* PageGuide1 = nullptr;
    QPushButton* BtnClose = nullptr;
    TLogFieldPane* PaneFields = nullptr;
};
