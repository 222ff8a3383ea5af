#pragma once

#include "admin/common/forms/BaseForm.h"
#include "admin/common/views/PageGuide.h"

#include <QHash>
#include <QString>
#include <QStringList>

class BusinessPost;
class ClientDataSet;
class DataGridView;
class ImageComboBox;
class PostResults;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SearchPage;

// Enterprise quote maintenance: within a group, a selling member keeps its prices for every
// product of the group, one column per enabled price type of the seller.
class TFrmPrcUniPrice : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmPrcUniPrice(QWidget* parent = nullptr);
    ~TFrmPrcUniPrice() override;

    // Static, so these three statements can be built without a window; whatever they depend on has
    // to come in as an argument.
    static QString UnionSql(const QString& userId);
    static QString SellerSql(const QString& unionId);
    static QString PriceTypeSql(const QString& unionId, const QString& saleOrgId);
    QString PriceSql() const;
    QString BuyerSql(const QString& key) const;

    QString UnionId;
    QString SaleOrgId;

protected:
    void FormShow() override;
    bool FormCloseQuery() override;

private:
    void buildUi();
    QWidget* buildPricePage();
    QWidget* buildPriceTypePage();
    void connectHandlers();

    void LoadUnions();
    void UnionChosen();
    void UnionChange();
    void SellerChosen();
    void SellerChange();
    void LoadPriceTypes();
    void ApplyPriceColumns();
    bool QueryChecks();
    bool PageMayLoad();
    // A price still in its editor counts as typed.
    void CommitOpenPrice();
    // Asked before anything replaces the price grid: unsaved prices are saved first or
    // dropped, as the operator answers. False (a failed save) keeps the grid as it is.
    bool SettleUnsavedPrices();
    // The combo goes back to the loaded choice unless the unsaved prices are settled.
    bool SettleBeforeChoice(ImageComboBox* combo, const QString& loaded);
    void PriceCellChanged();
    void SaveClick();
    bool SavePrices(); // true when no price is left unsaved
    BusinessPost MarkedPricesPost();
    // Stores the keys of the saved rows; the names of the products not saved.
    QStringList StoreSavedPrices(const BusinessPost& post, const PostResults& results);
    static QString UnsavedPricesText(const QStringList& products, bool othersSaved);
    void CloseClick();

    void BuildPriceTypeSlots();
    void SavePriceTypesClick();
    void OrgQueryClick();
    void FillPriceTypeItems();
    void OrgRowChanged(int row);
    void SaveAssignmentsClick();

    ClientDataSet* cdsPriceType = nullptr;
    ClientDataSet* cdsProductPrice = nullptr;
    ClientDataSet* cdsUniOrg = nullptr;
    ClientDataSet* cdsPriceTypeSet = nullptr;
    ImageComboBox* cxUnion = nullptr;
    ImageComboBox* cxUniOrg = nullptr;
    QTabWidget* cxPageControl2 = nullptr;
    QWidget* pagePrice = nullptr;
    QWidget* pagePriceType = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* cxInformation = nullptr;
    QLineEdit* cxFactory = nullptr;
    ImageComboBox* cxStatus = nullptr;
    DataGridView* UniPriceGridView = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* BtnClose = nullptr;
    DataGridView* GridPriceTypeView = nullptr;
    DataGridView* GridUniOrgView = nullptr;
    QLineEdit* edKey = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* btnOrgQuery = nullptr;
    QPushButton* cxButton2 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QHash<qint64, QString> m_orgTypes; // each buyer row's price type as last seen
    TPageGuide::Position m_shownPage; // where the pager stood when the grid was filled
    bool m_unionsLoaded = false;
    bool m_ownWrite = false; // the window itself writes SELECTED or PRICE_ID
};
