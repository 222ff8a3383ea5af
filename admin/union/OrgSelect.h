#pragma once

#include <QDialog>
#include <QString>

// Modal, paged search of organisations over the opener's candidate statement.
// The opener sets BaseSql and the search text, and reads the results on OK.
class TFrmOrgSelect : public QDialog {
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
};
