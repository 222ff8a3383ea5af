#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QDate>
#include <QString>

class ActionTable;
class ClientDataSet;
class DataGridView;
class DateEdit;
class ImageComboBox;
class QLineEdit;
class SearchPage;

// Announcements: the announcements of the signed-in operator's groups, filtered by title,
// creation date and audience, one page at a time; new, edit, publish, delete and the change
// log of the current one.
class TFrmSysAffiche : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmSysAffiche(QWidget* parent = nullptr);
    ~TFrmSysAffiche() override;

    // The list statement. flagText "全部" adds no audience condition; two null dates no
    // creation-date condition.
    static QString AfficheSql(const QString& userId, const QString& title, const QDate& from,
                              const QDate& to, const QString& flagText, const QString& flagValue);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void declareActions();
    bool DatesInOrder();
    void ActionNewExecute();
    void ActionModifyExecute();
    void ActionDeleteExecute();
    void ActionCheckExecute();
    void ActionLogExecute();

    ClientDataSet* cdsMaster = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* edTitle = nullptr;
    DateEdit* edStart = nullptr;
    DateEdit* edEnd = nullptr;
    ImageComboBox* edFlag = nullptr;
    DataGridView* gridMasterView = nullptr;

    ActionTable* Actions = nullptr;
};
