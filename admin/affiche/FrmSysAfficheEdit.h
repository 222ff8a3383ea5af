#pragma once

#include "admin/common/forms/BaseDialog.h"
#include "admin/common/forms/RecordForm.h"

#include <QString>

class ClientDataSet;
class QPushButton;
class RecordDeclaration;

// Modal dialog that writes an announcement. In Insert mode it stays open after each save:
// the announcement the server accepted is appended to DataSet (when given) and counted in
// InsertCount, and the boxes are cleared for the next one. In Edit mode the opener fills
// Record and the group default before showing, and reads Record back after OK. Every save
// leaves the announcement unpublished.
class TFrmSysAfficheEdit : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmSysAfficheEdit(QWidget* parent = nullptr);
    ~TFrmSysAfficheEdit() override;

    ClientDataSet* DataSet = nullptr; // the opener's list; not owned
    RecordMode Mode = RecordMode::Insert;
    QString AfficheId; // empty for a new announcement
    int InsertCount = 0;

    // edStart, edEnd, edTitle, edAff, edPublic, edBuyer, edSaler, edUnion, by name or by
    // their SYS_AFFICHE field.
    RecordForm* Record = nullptr;

    // Edit mode: the group the chooser shows until its list is read on first opening.
    void SetUnionDefault(const QString& unionId, const QString& unionName);
    // The text the chooser shows.
    QString UnionName() const;

    // The signed-in user's groups, in the server's order.
    static QString UnionSql(const QString& userId);

    void ClearEditors();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordDeclaration Declaration() const;
    void buildUi();
    void FormShow() override;
    void focusStart();
    void edUnionPropertiesInitPopup();
    void ActionSaveExecute();
    void save();
    void appendToDataSet(const QString& newId);

    // The chooser holds the real group list (not only the opener's default item).
    bool m_unionsRead = false;
    QPushButton* BtnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};
