#pragma once

#include "admin/common/data/GridColumn.h"
#include "admin/common/forms/BaseDialog.h"

#include <QList>
#include <QString>

#include <functional>

class ActionTable;
class ClientDataSet;
class PostAnswers;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class SearchPage;
class TSkinTitle;

// The product list of one group: "已维护" moves ticked products out, "未维护" moves ticked
// enabled products in, one parameter row per product. Opened modally by the group window.
class TFrmUniProduct : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniProduct(QWidget* parent = nullptr);
    ~TFrmUniProduct() override;

    QString UnionId;
    QString UnionName; // how the change log names the group; the id when not given

    static QString InSql(const QString& unionId, const QString& information,
                         const QString& factory);
    static QString OutSql(const QString& unionId, const QString& information,
                          const QString& factory);
    // How the change log names and shows a group product's changed fields: in this window's
    // words, the group and the product by their names, the row's state under the two pages'
    // captions.
    static QList<GridColumn> LogFieldColumns(const ImageComboItem& group,
                                             const ImageComboItem& product);

    TSkinTitle* FormTitle = nullptr;

private:
    // What differs between moving products in and out.
    struct MoveKind {
        SearchPage* page;
        QString nothingSelected;
        QString questionPrefix;
        QString questionSuffix;
        QString method;
        const PostAnswers& answers;
        bool keyWithUnion; // rows are found by UNION_ID;PRODUCT_ID
    };

    void buildUi();
    QWidget* buildPage(SearchPage* search, const char* menu, const char* bar);
    // One page's names: its grid, pager, query action, the two filters and the field the
    // manufacturer column shows.
    struct PageNames {
        const char* grid;
        const char* pager;
        const char* query;
        const char* information;
        const char* factory;
        const char* factoryField;
    };
    SearchPage* productSearch(ClientDataSet* dataSet, const PageNames& names,
                              std::function<QString()> statement, QLineEdit*& information,
                              QLineEdit*& factory);

    void FormShow() override;
    void PageControlChange(int index);
    void ActionDeleteExecute();
    void ActionNewExecute();
    void ActionLogExecute();
    void MoveProducts(const MoveKind& kind);

    ClientDataSet* cdsIn = nullptr;
    ClientDataSet* cdsOut = nullptr;
    QTabWidget* PageControl = nullptr;
    SearchPage* SearchIn = nullptr;
    SearchPage* SearchOut = nullptr;
    QLineEdit* cxInformation = nullptr;
    QLineEdit* cxFactory = nullptr;
    QLineEdit* cxInformation1 = nullptr;
    QLineEdit* cxFactory1 = nullptr;

    ActionTable* Actions = nullptr;
};
