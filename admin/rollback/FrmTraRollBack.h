#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QPointer>
#include <QString>

class ActionTable;
class ClientDataSet;
class DataGridView;
class DateEdit;
class ImageComboBox;
class PostAnswers;
class QAction;
class QLineEdit;
class QTabWidget;
class SearchPage;

// Business rollback: an administrator finds a buyer's order (or one of its items), return or
// receipt and asks the server to undo it; the server decides, the window reports its verdict.
class TFrmTraRollBack : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmTraRollBack(QWidget* parent = nullptr);
    ~TFrmTraRollBack() override;

    // The statements of the three pages, from the filters as they stand.
    QString BuyerOrderSql() const;
    QString ReturnSql() const;
    QString ReceiveSql() const;

protected:
    void FormShow() override;
    // Qt passes in the events of the objects that have this window installed as their filter; a
    // result of true keeps the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void buildActions();
    QWidget* buildOrderPage();
    QWidget* buildReturnPage();
    QWidget* buildReceivePage();

    void InitFilterDates();
    void RefreshActions();
    QAction* ActivePageQuery() const;

    void ActionBuyerOrderRollBackExecute();
    void ActionBuyerOrderRollBackItemExecute();
    void RollBackOrder(bool wholeOrder);
    void ActionBuyerReturnExecute();
    void ActionBuyerReceiveRollBarkExecute();
    void RollBackRow(SearchPage* page, const QString& question, const QString& method,
                     const QString& keyField, const PostAnswers& answers);
    bool ReturnConfirmed() const;

    ClientDataSet* cdsBuyerOrder = nullptr;
    ClientDataSet* cdsReturn = nullptr;
    ClientDataSet* cdsReceive = nullptr;
    ActionTable* Actions = nullptr;
    QTabWidget* cxPageControl1 = nullptr;

    SearchPage* SearchBuyerOrder = nullptr;
    QLineEdit* edCode = nullptr;
    DateEdit* edBuyerOrderStart = nullptr;
    DateEdit* edBuyerOrderEnd = nullptr;
    QLineEdit* edMed = nullptr;
    QLineEdit* edOrg = nullptr;
    DataGridView* GridBuyerOrderView = nullptr;

    SearchPage* SearchReturn = nullptr;
    QLineEdit* edPurCode1 = nullptr;
    DateEdit* dtReceiveDateFrom1 = nullptr;
    DateEdit* dtReceiveDateTo1 = nullptr;
    QLineEdit* edProductName1 = nullptr;
    QLineEdit* edOrgInfo2 = nullptr;
    ImageComboBox* cbState = nullptr;
    DataGridView* GridReturnView = nullptr;

    SearchPage* SearchReceive = nullptr;
    QLineEdit* edCode2 = nullptr;
    DateEdit* dtReceiveDateFrom = nullptr;
    DateEdit* dtReceiveDateTo = nullptr;
    QLineEdit* edProductName2 = nullptr;
    QLineEdit* edOrg2 = nullptr;
    DataGridView* cxGridDBBandedTableView1 = nullptr;
    // A QPointer turns null when its widget is destroyed, so the remembered focus cannot dangle if
    // the widget goes away while the query runs; test it before use.
    QPointer<QWidget> m_receiveFocus; // where the focus was when the receipt query started
};
