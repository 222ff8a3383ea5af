#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ActionTable;
class ClientDataSet;
class QAction;
class QLineEdit;
class QPushButton;
class RecordDeclaration;
class RecordForm;

// Names a new drug store of a buying organisation or renames one. In new mode it stays open
// after each save and appends the saved store to DataSet; in edit mode a save closes it and
// the opener reads edName back.
class TFrmTraBuyCatalogEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmTraBuyCatalogEdit(QWidget* parent = nullptr);
    ~TFrmTraBuyCatalogEdit() override;

    ClientDataSet* DataSet = nullptr; // not owned; may be absent
    bool IsEdit = false;
    QString CatalogId;
    QString BuyOrgId;

    QLineEdit* edName = nullptr;

    void ClearEditors();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void ActionSaveExecute();
    void Save();
    RecordDeclaration Declaration();

    RecordForm* Record = nullptr;
    ActionTable* Actions = nullptr;
    QPushButton* btnCancel = nullptr;
};
