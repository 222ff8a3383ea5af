#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QString>

class ClientDataSet;
class DataGridView;
class QAction;
class QEventLoop;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TPageGuide;

// The product list of one group: "已维护" moves ticked products out, "未维护" moves ticked
// enabled products in, one parameter row per product. Opened modally by the group window.
class TFrmUniProduct : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmUniProduct(QWidget* parent = nullptr);
    ~TFrmUniProduct() override;

    QString UnionId;

    // Shows the window modally and returns when it is closed.
    int ShowModal();

    static QString InSql(const QString& unionId, const QString& information,
                         const QString& factory);
    static QString OutSql(const QString& unionId, const QString& information,
                          const QString& factory);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What differs between moving products in and out.
    struct MoveKind {
        ClientDataSet* dataSet;
        TPageGuide* pager;
        QString nothingSelected;
        QString questionPrefix;
        QString questionSuffix;
        QString method;
        QString failedText;
        bool existsIsSpecial; // "-1" means the product is already in the group
        bool keyWithUnion; // rows are found by UNION_ID;PRODUCT_ID
    };

    void buildUi();
    QWidget* buildInPage();
    QWidget* buildOutPage();
    void buildActions();
    void connectHandlers();

    void FormShow();
    void PageControlChange(int index);
    void PageGuide1ChangePage(int pageNum, int pageSize);
    void PageGuide2ChangePage(int pageNum, int pageSize);
    void ActionDeleteExecute();
    void ActionNewExecute();
    void ActionLogExecute();
    void UpdateActions();
    void MoveProducts(const MoveKind& kind);
    void HandleMoveResults(const MoveKind& kind);

    ClientDataSet* cdsIn = nullptr;
    ClientDataSet* cdsOut = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* cxInformation = nullptr;
    QLineEdit* cxFactory = nullptr;
    QLineEdit* cxInformation1 = nullptr;
    QLineEdit* cxFactory1 = nullptr;
    DataGridView* GridOrgInView = nullptr;
    DataGridView* GridOutView = nullptr;
    TPageGuide* PageGuide1 = nullptr;
    TPageGuide* PageGuide2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

    QAction* ActionQueryIn = nullptr;
    QAction* ActionQueryOut = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionNew = nullptr;
    QAction* ActionLog = nullptr;
    QAction* ActionCloseIn = nullptr;
    QAction* ActionCloseOut = nullptr;

    QEventLoop* m_modalLoop = nullptr;
};
