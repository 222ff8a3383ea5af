#pragma once

#include <QDialog>
#include <QString>

// Modal dialog that adds organisations which are not live members to the group UnionId.
// Ends with OK after the server accepted the new members; the opener reloads its list.
class TFrmUniUnionOrgNew : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUniUnionOrgNew(QWidget* parent = nullptr);
    ~TFrmUniUnionOrgNew() override;

    QString UnionId; // set by the opener before showing
};
