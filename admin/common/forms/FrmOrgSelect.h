#pragma once

#include "admin/common/data/GridColumn.h"
#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ClientDataSet;
class ImageComboBox;
class QLineEdit;
class QPushButton;
class SearchPage;

// Modal, paged search of organisations over the opener's candidate statement.
// The opener sets BaseSql and the search text, and reads the results on OK.
class TFrmOrgSelect : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmOrgSelect(QWidget* parent = nullptr);
    ~TFrmOrgSelect() override;

    // A complete SELECT yielding at least the seven result columns; used as a subquery.
    QString BaseSql;

    // Text of edOrg; a non-empty text queries at once on show.
    void setSearchText(const QString& text);
    QString searchText() const;

    // The chosen organisation; all empty until one is selected.
    QString OrgId;
    QString OrgCode;
    QString OrgName;
    QString OrgAbbr;
    QString OrgNamePy;
    QString OrgNameWb;
    QString OrgType;

    // The page statement for the given filters; typeValue "0" (全部) adds no type condition.
    static QString PageSql(const QString& baseSql, const QString& searchText,
                           const QString& typeText, const QString& typeValue);

    // The organisation types (value, description), and the type filter's items: "全部" "0"
    // first. Nothing is added to a statement while the filter shows "全部".
    static QList<ImageComboItem> OrgTypes();
    static QList<ImageComboItem> OrgTypeFilterItems();
    static QString OrgTypeCondition(const QString& typeText, const QString& typeValue);

private:
    void buildUi();
    void FormShow() override;
    void BtnSelectClick();

    ClientDataSet* cdsQuery = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* edOrg = nullptr;
    ImageComboBox* cbType = nullptr;
    QPushButton* BtnSelect = nullptr;
    QPushButton* BtnCancel = nullptr;
};
