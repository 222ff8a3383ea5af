#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QString>

class ActionTable;
class ClientDataSet;
class QLabel;
class QLineEdit;
class QTabWidget;
class SearchTree;
class TreeListView;

// The organisation affiliation window: the coded tree of organisations and their superiors,
// searched as a whole, extended and changed in the edit dialog, pruned leaf by leaf.
class TFrmMrgOrgAffiliation : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmMrgOrgAffiliation(QWidget* parent = nullptr);
    ~TFrmMrgOrgAffiliation() override;

    static QString TreeSql(const QString& searchText);

protected:
    void FormShow() override;

private:
    void buildUi();
    void buildActions();
    void connectHandlers();

    void RefreshActions();
    void ShowRowCount();
    void ActionQueryExecute();
    void ActionNewExecute();
    void ActionChildNewExecute();
    void ActionModifyExecute();
    void ActionDeleteExecute();

    ClientDataSet* cdsMaster = nullptr;
    ActionTable* Actions = nullptr;
    QTabWidget* PageControl = nullptr;
    SearchTree* Search = nullptr;
    QLineEdit* edInfo = nullptr;
    TreeListView* TreeGrid = nullptr;
    QLabel* LabelCout = nullptr;
};
