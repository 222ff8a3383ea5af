#pragma once

#include <QDialog>
#include <QString>

class ClientDataSet;

// Modal dialog that creates (EditMode "Insert") or changes (EditMode "Modify") one group.
// In "Modify" mode the opener fills the ids and every box before showing; after OK it reads
// the boxes back. A new group the server accepted is appended to DataSet.
class TFrmUniUnionEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionEdit(QWidget* parent = nullptr);
    ~TFrmUniUnionEdit() override;

    QString EditMode;           // "Insert" or "Modify"
    QString UnionId;            // empty for a new group
    QString ParentId;           // empty for a top-level group
    QString RegionId;           // REGION_ID of the chosen region
    QString MasterOrgId;        // ORG_ID of the supervising organisation
    ClientDataSet* DataSet = nullptr; // the opener's group list; receives a new group
    QString NextCodeSql;        // set on show

    // The boxes, as the opener fills them and reads them back.
    void setParentCode(const QString& text);  // edParentCode
    QString parentCode() const;
    void setParentName(const QString& text);  // edParentName
    QString parentName() const;
    void setUnionCode(const QString& text);   // edUnion_CODE
    QString unionCode() const;
    void setUnionName(const QString& text);   // edUnion_NAME
    QString unionName() const;
    void setUnionType(const QString& value);  // cbUnion_TYPE, by item value
    QString unionType() const;                // value of the chosen item, "" when none
    QString unionTypeText() const;            // the text the type box shows
    void setRegionName(const QString& text);  // edRegionName
    QString regionName() const;
    void setMasterOrgName(const QString& text); // edMasterOrgName
    QString masterOrgName() const;
    void setRemark(const QString& text);      // cxREMARK
    QString remark() const;
};
