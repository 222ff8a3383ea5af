#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ActionTable;
class BusinessPost;
class ClientDataSet;
class DataGridView;

// Modal dialog that edits the member types of the group UnionId in a local grid and saves
// the whole list in one post.
class TfrmUniMemberType : public TBaseDialog {
    Q_OBJECT
public:
    explicit TfrmUniMemberType(QWidget* parent = nullptr);
    ~TfrmUniMemberType() override;

    QString UnionId; // set by the opener before showing

    static QString LoadSql(const QString& unionId);

private:
    void buildActions();
    void buildUi();
    void connectHandlers();
    void fitColumnWidths();
    void FormShow() override;
    void LoadTypes();
    void createLocalDataSet();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void BtnOkClick();
    BusinessPost typesPost();

    ClientDataSet* cdsQuery = nullptr;
    DataGridView* GridOrgView = nullptr;
    ActionTable* Actions = nullptr;
};
