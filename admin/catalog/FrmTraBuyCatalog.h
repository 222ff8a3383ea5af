#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QString>

class ActionTable;
class ClientDataSet;
class MasterDetailView;
class QLineEdit;
class QModelIndex;
class QPoint;
class QTabWidget;
class SearchPage;

// The drug stores of hospitals and pharmacies: a page of organisations, under each its drug
// stores, under each store its users, in one three-level grid; stores are created, renamed
// and deleted here and their users assigned through the users dialog.
class TFrmTraBuyCatalog : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmTraBuyCatalog(QWidget* parent = nullptr);
    ~TFrmTraBuyCatalog() override;

    static QString OrgSql(const QString& filterText);
    static QString CatalogSql(const QString& orgIdList);
    static QString UserSql(const QString& catalogIdList);
    // Every row's value of field as an SQL string literal, joined by ",".
    static QString QuotedKeyList(const ClientDataSet& dataSet, const QString& field);

protected:
    void FormShow() override;

private:
    void buildUi();
    void buildActions();
    QWidget* buildGrid();
    void connectHandlers();
    void linkDetails(bool on);

    int LoadPage(int pageNum, int pageSize);
    void AfterQuery();
    int FocusedLevel() const;
    void GridEnterPressed();
    void GridDblClick(const QModelIndex& index);
    void GridContextPopup(const QPoint& at);

    void ActionNewCatalogExecute();
    void ActionEditCatalogExecute();
    void ActionDelCatalogExecute();
    void ActionCatalogUserExecute();
    void FocusGrid();

    ClientDataSet* cdsOrg = nullptr;
    ClientDataSet* cdsCatalog = nullptr;
    ClientDataSet* cdsUser = nullptr;
    ActionTable* Actions = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* edOrg = nullptr;
    MasterDetailView* Grid = nullptr;
    SearchPage* Search = nullptr;
};
