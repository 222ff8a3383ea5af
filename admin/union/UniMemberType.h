#pragma once

#include <QDialog>
#include <QString>

// Modal dialog that edits the member types of the group UnionId in a local grid and saves
// the whole list in one post.
class TfrmUniMemberType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUniMemberType(QWidget* parent = nullptr);
    ~TfrmUniMemberType() override;

    QString UnionId; // set by the opener before showing
};
