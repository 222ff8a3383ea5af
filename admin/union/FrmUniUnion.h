#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QModelIndex>
#include <QString>

class ActionTable;
class ClientDataSet;
class SearchTree;
class TreeListPage;

// The group management window: the group tree on the left, the members of the focused
// group on the right, and every group and member action with its dialog.
class TFrmUniUnion : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmUniUnion(QWidget* parent = nullptr);
    ~TFrmUniUnion() override;

    // Both statements are built from their arguments alone, so no window is needed to get them.
    static QString UnionSql(const QString& searchText);
    static QString MemberSql(const QString& unionId);

protected:
    void FormShow() override;

private:
    void buildUi();
    void buildActions();

    void ActionQueryExecute();
    void LoadMembers(const QString& unionId);
    void ShowMemberListHint(const QString& unionId);

    void UniNewExecute();
    void UniChildNewExecute();
    void OpenUnionEdit(const QString& parentId, const QString& parentCode,
                       const QString& parentName);
    void UniModifyExecute();
    void UniDeleteExecute();
    void OrgNewExecute();
    void OrgModifyExecute();
    void OrgDeleteExecute();
    void ActUniProductExecute();
    void ActMemberTypeExecute();
    void ActRuleConfigureExecute();

    ClientDataSet* cdsUnion = nullptr;
    ClientDataSet* cdsOrg = nullptr;
    ActionTable* Actions = nullptr;
    SearchTree* Search = nullptr;
    TreeListPage* Page = nullptr;
};
