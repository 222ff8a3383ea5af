#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/GridColumn.h"
#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/RecordDeclaration.h"

#include <QString>

class ImageComboBox;
class PostResults;
class QLineEdit;
class QPushButton;
class QToolButton;
class SearchPage;

// Modal dialog that adds organisations which are not live members to the group UnionId.
// Ends with OK after the server accepted the new members; the opener reloads its list.
class TFrmUniUnionOrgNew : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionOrgNew(QWidget* parent = nullptr);
    ~TFrmUniUnionOrgNew() override;

    QString UnionId; // set by the opener before showing

    // The candidate statement for one page; an empty regionId means no region filter and
    // the type text "全部" no type filter.
    static QString CandidateSql(const QString& unionId, const QString& regionId,
                                const QString& orgText, const QString& typeText,
                                const QString& typeValue);
    static QString OrgTypeSql(const QString& unionId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildRegionBox();
    void FormShow() override;
    void LoadOrgTypes();
    void bdRegionPropertiesButtonClick(int buttonIndex);
    void bdRegionKeyPress();
    RecordDeclaration Declaration() const;
    void BtnSaveClick();
    void showSaveRefusal(const PostResults& results);
    void GridQueryViewORG_TYPE_IDPropertiesEditValueChanged();

    QString RegionId;

    ClientDataSet* cdsQuery = nullptr;
    ClientDataSet* cdsOrgType = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* edOrg = nullptr;
    QLineEdit* bdRegion = nullptr;
    QToolButton* bdRegionSelect = nullptr;
    QToolButton* bdRegionClear = nullptr;
    ImageComboBox* cbType = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnCancel = nullptr;
};
