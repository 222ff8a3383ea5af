#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ClientDataSet;
class ImageComboBox;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Modal dialog that changes the member type of one member organisation of a group.
// The opener sets the ids and fills the boxes; after OK it reads the type and roles back.
class TFrmUniUnionOrgEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionOrgEdit(QWidget* parent = nullptr);
    ~TFrmUniUnionOrgEdit() override;

    QString UnionId;
    QString OrgId;
    QString OrgCode;

    void setOrgName(const QString& text); // edOrgName
    QString orgName() const;
    void setOrgTypeId(const QString& value); // ed_orgtype, by item value
    QString orgTypeId() const; // the chosen value as text
    QString orgTypeName() const; // the text the type box shows
    // The role boxes ckBuy, ckSale, ckSend, ckAdmin.
    void setBuyer(bool checked);
    bool buyer() const;
    void setSaler(bool checked);
    bool saler() const;
    void setSender(bool checked);
    bool sender() const;
    void setAdmin(bool checked);
    bool admin() const;
    void setRemark(const QString& text); // memoRemark
    QString remark() const;

    static QString OrgTypeSql(const QString& unionId);

private:
    void buildUi();
    QWidget* buildRoles();
    void connectHandlers();
    void FormShow() override;
    void LoadOrgTypes(const QString& unionId);
    void ed_orgtypePropertiesCloseUp();
    void BtnSaveClick();
    void postMember();

    // The type box's value: what the opener set, or the item chosen since. It stays when the
    // group has no types (or not this one) and the box then shows no item.
    QString m_orgTypeValue;

    ClientDataSet* cdsOrgType = nullptr;
    QLineEdit* edOrgName = nullptr;
    QToolButton* edOrgNameButton = nullptr;
    ImageComboBox* ed_orgtype = nullptr;
    QCheckBox* ckBuy = nullptr;
    QCheckBox* ckSale = nullptr;
    QCheckBox* ckSend = nullptr;
    QCheckBox* ckAdmin = nullptr;
    QPlainTextEdit* memoRemark = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnClose = nullptr;
};
