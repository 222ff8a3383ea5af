#pragma once

#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/RecordForm.h"

#include <QString>

class ClientDataSet;
class RecordDeclaration;
class TreeCodeBox;

// Modal dialog that places new nodes of the affiliation tree under one parent (Insert: it
// stays open, proposes the next free code each time and appends each saved node to DataSet)
// or changes the code or organisation of one node (Modify: OK after the save). The opener
// sets the ids and the boxes (Record) before showing, and reads them back after OK.
class TFrmMrgOrgAffiliationEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmMrgOrgAffiliationEdit(QWidget* parent = nullptr);
    ~TFrmMrgOrgAffiliationEdit() override;

    RecordMode Mode = RecordMode::Insert;
    ClientDataSet* DataSet = nullptr; // the opener's tree rows; receives each new node
    QString ParentOrgId; // empty for a top-level node
    QString OldOrgId; // Modify: the node's organisation before editing
    QString ChosenOrgId;
    QString ChosenOrgAbbr;
    QString TreeLevel;
    QString NextCodeSql; // set on show

    // The boxes edParentCode, edParentName, edTREE_CODE and edOrgName (also by ORG_NAME).
    RecordForm* Record = nullptr;

    // The trimmed parent code followed by the trimmed code.
    QString FullCode() const;

    static QString NextCodeSqlFor(const QString& parentOrgId, bool topLevel);
    static const QString kOrgBaseSql; // the organisations the picker offers

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordDeclaration Declaration() const;
    void buildUi();
    void connectHandlers();
    void FormShow() override;
    bool TopLevel() const;
    void ClearEditors();
    void ProposeNextCode();
    void edTREE_CODEExit();
    void cxMasterOrgNamePropertiesButtonClick();
    bool validateInput();
    void BtnSaveClick();
    void appendToDataSet();
    void focusOrgName();

    TreeCodeBox* m_code = nullptr;
};
