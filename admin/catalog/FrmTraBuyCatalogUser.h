#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QList>
#include <QString>

#include <utility>

class ActionTable;
class ClientDataSet;
class DataGridView;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;

// Decides which enabled users of a buying organisation work with one of its drug stores and
// for whom the store's product association is on. Moves are local; "提交" sends the complete
// assigned list and then brings the opener's user rows into line.
class TFrmTraBuyCatalogUser : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmTraBuyCatalogUser(QWidget* parent = nullptr);
    ~TFrmTraBuyCatalogUser() override;

    ClientDataSet* UserDataSet = nullptr; // not owned; may be absent
    QString CatalogId;
    QString CatalogName;
    QString BuyOrgId;

    static QString AssignedSql(const QString& buyOrgId, const QString& catalogId);
    static QString UnassignedSql(const QString& buyOrgId, const QString& catalogId);

protected:
    void FormShow() override;

private:
    void buildUi();
    QWidget* buildAssignedPage();
    QWidget* buildUnassignedPage();

    void ActionMoveExecute();
    void ActionDeleteExecute();
    void MoveUser(ClientDataSet* from, ClientDataSet* to,
                  const QList<std::pair<QString, QString>>& ownValues);
    void ActionUpdateExecute();
    bool SubmitEmpty();
    bool SubmitAssigned();
    void DropMovedOut();
    void TakeAssigned();
    bool LocateUser(const QString& userId);

    ClientDataSet* cdsMaster = nullptr;
    ClientDataSet* cdsSlave = nullptr;
    ActionTable* Actions = nullptr;
    QLabel* lbRoleName = nullptr;
    QTabWidget* PageControl = nullptr;
    DataGridView* GridRolePurviewView = nullptr;
    DataGridView* GridModuleView = nullptr;
    QPushButton* btnClose = nullptr;
};
