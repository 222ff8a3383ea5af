#pragma once

#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/RecordDeclaration.h"

#include <QString>

class ClientDataSet;
class ImageComboBox;
class QLineEdit;
class QPushButton;
class SearchPage;

// Modal dialog that moves ticked users of the loaded candidate page into the group UnionId.
// Every user the server accepts is appended to UserDataSet (the opener's list, not owned) and
// leaves the page; the first refusal stops with its message and keeps the dialog open.
class TFrmUniUserAdd : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniUserAdd(QWidget* parent = nullptr);
    ~TFrmUniUserAdd() override;

    // Set by the opener before showing.
    QString UnionId;
    QString UnionName; // for the messages only
    ClientDataSet* UserDataSet = nullptr;

    // The candidates: enabled users of enabled, undeleted organisations without a live
    // membership in the group. typeValue "0" (全部) adds no type condition.
    static QString CandidateSql(const QString& unionId, const QString& userText,
                                const QString& orgText, const QString& typeValue);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordDeclaration Declaration() const;
    void buildUi();
    void FormShow() override;
    void btnSelectClick();
    void PrepareUserDataSet();
    bool appendAccepted(const QString& userId);

    ClientDataSet* cdsQuery = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edOrg = nullptr;
    ImageComboBox* edType = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
};
