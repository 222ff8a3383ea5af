#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QModelIndex>
#include <QString>

class ActionTable;
class ClientDataSet;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TreeListView;

// Modal picker of one administrative region from the cached region tree.
// The opener may preset the search text, reads RegionId/RegionName/RegionCode on OK.
// Creating it loads the region cache, which queries the server on first use and may throw.
class TFrmRegionSelect : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmRegionSelect(QWidget* parent = nullptr);
    ~TFrmRegionSelect() override;

    // Text of edInformation; a non-empty text locates the first matching region on show.
    void setSearchText(const QString& text);
    QString searchText() const;

    // The chosen region; empty until a region is selected.
    QString RegionId;
    QString RegionName; // FULL_NAME
    QString RegionCode;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void buildTopBar();
    void buildTree();
    void buildBottomBar();
    void connectActions();
    void LoadRegions();
    void FormShow() override;
    void ActionQueryExecute();
    void ActionSelectExecute();
    void FindNextNode(const QString& text);

    QString LastFoundId;

    ClientDataSet* cdsQuery = nullptr;
    ActionTable* Actions = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* lblInformation = nullptr;
    QLineEdit* edInformation = nullptr;
    TreeListView* TreeGrid = nullptr;
    QPushButton* btnCancel = nullptr;
};
