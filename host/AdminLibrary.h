#pragma once
// The loaded libTravoLibAdmin.so and its three exports.

#include "admin/library/LibraryExports.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QApplication;
class QScreen;

class AdminLibrary {
public:
    AdminLibrary() = default;
    ~AdminLibrary();
    AdminLibrary(const AdminLibrary&) = delete;
    AdminLibrary& operator=(const AdminLibrary&) = delete;

    // libTravoLibAdmin.so beside the running program.
    static QString defaultPath();

    // false with errorString() when the file cannot be loaded or lacks an export.
    bool load(const QString& path);
    bool isLoaded() const { return handle_ != nullptr; }
    QString errorString() const { return error_; }

    void init(QApplication* application, QScreen* screen, const QByteArray& serverAddress,
              const QByteArray& runParamsBase64, int32_t value = 0);
    QByteArray formInfo() const;
    // A new hidden window, or nullptr when the library has none of that name.
    QWidget* openForm(const QString& formName);

    // Deletes the library's windows still alive, then unloads it: their code lives there.
    void unload();

private:
    void* resolve(const char* name);

    void* handle_ = nullptr;
    LibInitFunc libInit_ = nullptr;
    LibGetFormInfoFunc libGetFormInfo_ = nullptr;
    LibOpenFormFunc libOpenForm_ = nullptr;
    QList<QPointer<QWidget>> openedForms_;
    QString error_;
};
