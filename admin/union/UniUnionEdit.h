#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ClientDataSet;
class ImageComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Modal dialog that creates (EditMode "Insert") or changes (EditMode "Modify") one group.
// In "Modify" mode the opener fills the ids and every box before showing; after OK it reads
// the boxes back. A new group the server accepted is appended to DataSet.
class TFrmUniUnionEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionEdit(QWidget* parent = nullptr);
    ~TFrmUniUnionEdit() override;

    QString EditMode; // "Insert" or "Modify"
    QString UnionId; // empty for a new group
    QString ParentId; // empty for a top-level group
    QString RegionId; // REGION_ID of the chosen region
    QString MasterOrgId; // ORG_ID of the supervising organisation
    ClientDataSet* DataSet = nullptr; // the opener's group list; receives a new group
    QString NextCodeSql; // set on show

    // The boxes, as the opener fills them and reads them back.
    void setParentCode(const QString& text); // edParentCode
    QString parentCode() const;
    void setParentName(const QString& text); // edParentName
    QString parentName() const;
    void setUnionCode(const QString& text); // edUnion_CODE
    QString unionCode() const;
    void setUnionName(const QString& text); // edUnion_NAME
    QString unionName() const;
    void setUnionType(const QString& value); // cbUnion_TYPE, by item value
    QString unionType() const; // value of the chosen item, "" when none
    QString unionTypeText() const; // the text the type box shows
    void setRegionName(const QString& text); // edRegionName
    QString regionName() const;
    void setMasterOrgName(const QString& text); // edMasterOrgName
    QString masterOrgName() const;
    void setRemark(const QString& text); // cxREMARK
    QString remark() const;

    // The next-code statements: top level with an empty parent id, else below ParentId.
    static QString NextCodeSqlFor(const QString& parentId, bool topLevel);
    // The code box text for the server's next code (leading zeros lost on the server).
    static QString ProposedCode(const QString& nextCode, bool topLevel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QLineEdit* addLineRow(const QString& caption, const QString& name, QWidget* box = nullptr);
    QWidget* buttonBox(QLineEdit*& edit, QToolButton*& button, const QString& name);
    void connectHandlers();
    void FormShow() override;
    void SuggestCode();
    void edUnion_CODEExit();
    bool edUnion_CODEKeyPress(const QString& typed) const;
    void edRegionNamePropertiesButtonClick();
    void edMasterOrgNamePropertiesButtonClick();
    void editorEnterPressed(QObject* watched);
    void BtnSaveClick();
    bool validateInput();
    void postUnion();
    void appendToDataSet(const QString& newUnionId, const QString& unionCode);
    void limitRemark();
    void limitCode(const QString& edited);

    // Limits what the user types or pastes; text put in by the dialog is not cut.
    int m_codeMaxLength = 4;

    QLineEdit* edParentCode = nullptr;
    QLineEdit* edParentName = nullptr;
    QLineEdit* edUnion_CODE = nullptr;
    QLineEdit* edUnion_NAME = nullptr;
    ImageComboBox* cbUnion_TYPE = nullptr;
    QLineEdit* edRegionName = nullptr;
    QToolButton* edRegionNameButton = nullptr;
    QLineEdit* edMasterOrgName = nullptr;
    QToolButton* edMasterOrgNameButton = nullptr;
    QPlainTextEdit* cxREMARK = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnClose = nullptr;
    QGridLayout* fields = nullptr;
};
