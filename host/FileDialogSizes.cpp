/*
 * Rewrites the size column of Qt's own file dialogs: the event filter lays a proxy over a dialog's
 * file model when the dialog is polished, and the proxy answers that column's display text through
 * sizeText.
 */
#include "host/FileDialogSizes.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

#include <iterator>

namespace {
constexpr int SizeColumn = 1; // of QFileSystemModel
} // namespace

QString FileDialogSizes::sizeText(qint64 bytes)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    double value = double(bytes);
    // Starts below the first unit because at least 1024 bytes remain here, so the loop runs at
    // least once and the index is valid: 5018 becomes 4.9 KB, 1048576 takes two passes to 1.0 MB.
    int unit = -1;
    while (value >= 1024.0 && unit + 1 < int(std::size(units))) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QLocale().toString(value, 'f', 1),
                                       QLatin1String(units[unit]));
}

bool FileDialogSizes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        // A native dialog has no model of Qt's; one given a proxy already keeps it.
        if (dialog && !dialog->proxyModel() && dialog->findChild<QFileSystemModel*>())
            dialog->setProxyModel(new FileSizeTextModel(dialog));
    }
    // The base returns false, so the dialog still receives the event.
    return QObject::eventFilter(watched, event);
}

QVariant FileSizeTextModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.column() == SizeColumn) {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // The file model accepts only its own indexes, not the proxy's; folders keep the text it
        // gives them.
        const QModelIndex source = mapToSource(index);
        if (files && source.isValid() && !files->isDir(source))
            return FileDialogSizes::sizeText(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
}
