#pragma once
// The file dialog's sizes in the units a Chinese desktop shows ("4.9 KB", "120 字节"). Qt
// writes them from its locale data ("KiB"), which no translation reaches, so every file
// dialog gets a model over its files that says them again.

#include <QIdentityProxyModel>
#include <QObject>

class FileDialogSizes : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // "120 字节", "4.9 KB", "1.2 MB" ...
    static QString sizeText(qint64 bytes);

protected:
    // Installed on the application: each file dialog, before it first shows.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The file system model with the size column in those units.
class FileSizeTextModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
