#pragma once

#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/RecordForm.h"

#include <QString>

class ClientDataSet;
class TreeCodeBox;

// Modal dialog that creates (Insert) or changes (Modify) one group. In Modify mode the opener
// fills the ids and the boxes (Record) before showing; after OK it reads the boxes back. A new
// group the server accepted is appended to DataSet.
class TFrmUniUnionEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionEdit(QWidget* parent = nullptr);
    ~TFrmUniUnionEdit() override;

    RecordMode EditMode = RecordMode::Insert;
    QString UnionId; // empty for a new group
    QString ParentId; // empty for a top-level group
    QString RegionId; // REGION_ID of the chosen region
    QString MasterOrgId; // ORG_ID of the supervising organisation
    ClientDataSet* DataSet = nullptr; // the opener's group list; receives a new group
    QString NextCodeSql; // set on show

    // The boxes edParentCode, edParentName, edUnion_CODE, edUnion_NAME, cbUnion_TYPE,
    // edRegionName, edMasterOrgName, cxREMARK, by name or by their UNI_UNION field.
    RecordForm* Record = nullptr;

    // The code as posted: the trimmed parent code followed by the trimmed code.
    QString FullCode() const;

    // The next-code statements: top level with an empty parent id, else below ParentId.
    static QString NextCodeSqlFor(const QString& parentId, bool topLevel);
    // The code box text for the server's next code (leading zeros lost on the server).
    static QString ProposedCode(const QString& nextCode, bool topLevel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void connectHandlers();
    void FormShow() override;
    bool TopLevel() const;
    RecordDeclaration Declaration();
    QString ShownUnionType() const;
    void SuggestCode();
    void edUnion_CODEExit();
    void edRegionNamePropertiesButtonClick();
    void edMasterOrgNamePropertiesButtonClick();
    void editorEnterPressed(QObject* watched);
    bool validateInput();
    void BtnSaveClick();
    void appendToDataSet(const QString& newUnionId);

    TreeCodeBox* m_code = nullptr; // digits only, cut to the level's length when typed
};
