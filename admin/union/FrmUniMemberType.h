#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class BusinessPost;
class ClientDataSet;
class DataGridView;
class QPushButton;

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
    void buildUi();
    void connectHandlers();
    void fitColumnWidths();
    void FormShow() override;
    void LoadTypes();
    void createLocalDataSet();
    void UpdateButtons();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void BtnOkClick();
    BusinessPost typesPost();

    ClientDataSet* cdsQuery = nullptr;
    DataGridView* GridOrgView = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnModify = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;
};
