#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ClientDataSet;
class DataGridView;
class ImageComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TPageGuide;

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

private:
    void buildUi();
    QWidget* buildTopBar(QWidget* parent);
    void buildGrid(QWidget* parent);
    QWidget* buildBottomBar(QWidget* parent);
    void connectHandlers();
    void FormShow() override;
    void BtnQueryClick();
    void PageGuide1ChangePage(int pageNum, int pageSize);
    void BtnSelectClick();

    ClientDataSet* cdsQuery = nullptr;
    QTabWidget* PageControl = nullptr;
    QLabel* lblOrg = nullptr;
    QLineEdit* edOrg = nullptr;
    QLabel* lblType = nullptr;
    ImageComboBox* cbType = nullptr;
    QPushButton* BtnQuery = nullptr;
    DataGridView* GridQueryView = nullptr;
    TPageGuide* PageGuide1 = nullptr;
    QPushButton* BtnSelect = nullptr;
    QPushButton* BtnCancel = nullptr;
};
