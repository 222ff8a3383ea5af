#pragma once

#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/RecordForm.h"

#include <QString>

class ClientDataSet;

// Modal dialog that changes the member type of one member organisation of a group. The
// opener sets the ids, OrgTypeId and the boxes (Record) before showing; after OK it reads the
// type and the boxes back.
class TFrmUniUnionOrgEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionOrgEdit(QWidget* parent = nullptr);
    ~TFrmUniUnionOrgEdit() override;

    QString UnionId;
    QString OrgId;
    QString OrgCode;
    // The member-type box's value: what the opener set, or the item chosen since. It stays
    // when the group has no types (or not this one) and the box then shows no item.
    QString OrgTypeId;
    QString OrgTypeName() const; // the text the type box shows

    // The boxes edOrgName, ed_orgtype, ckBuy, ckSale, ckSend, ckAdmin, memoRemark, by name or
    // by their member row field.
    RecordForm* Record = nullptr;

    static QString OrgTypeSql(const QString& unionId);

    // The member as changed into the opener's current row (posted there).
    void StoreInto(ClientDataSet& members) const;

private:
    RecordDeclaration Declaration() const;
    void buildUi();
    void FormShow() override;
    void LoadOrgTypes(const QString& unionId);
    void ed_orgtypePropertiesCloseUp();
    void BtnSaveClick();

    ClientDataSet* cdsOrgType = nullptr;
};
