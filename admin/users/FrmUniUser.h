#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QString>

class ActionTable;
class ClientDataSet;
class SearchTree;
class TreeListPage;

// The group users window: the group tree on the left, the users who may act for the focused
// group on the right; users are moved in through TFrmUniUserAdd and out one at a time.
class TFrmUniUser : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmUniUser(QWidget* parent = nullptr);
    ~TFrmUniUser() override;

    static QString UnionSql(const QString& searchText);
    static QString UserSql(const QString& unionId);

protected:
    void FormShow() override;

private:
    void buildUi();
    void buildActions();

    void ActionQueryExecute();
    void LoadGroupUsers(const QString& unionId);
    void ActionNewExecute();
    void ActionDeleteExecute();
    void focusUserGrid();

    ClientDataSet* cdsUnion = nullptr;
    ClientDataSet* cdsUser = nullptr;
    ActionTable* Actions = nullptr;
    SearchTree* Search = nullptr;
    TreeListPage* Page = nullptr;
};
