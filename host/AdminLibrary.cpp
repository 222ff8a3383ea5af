/*
 * Loads the admin library at run time and passes calls to its three exported functions. load()
 * drops what was loaded before, opens the file and looks up the exports; after that init() hands
 * over the application data and openForm() creates windows. Each opened window is tracked by a
 * guarded pointer, because unload() must destroy the live ones before the code behind them is
 * unmapped.
 */
#include "host/AdminLibrary.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

#include <dlfcn.h>

AdminLibrary::~AdminLibrary() { unload(); }

QString AdminLibrary::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libTravoLibAdmin.so");
}

bool AdminLibrary::load(const QString& path)
{
    unload();
    error_.clear();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error_ = QStringLiteral("无法加载 %1：%2").arg(path, QString::fromLocal8Bit(reason));
        return false;
    }
    libInit_ = reinterpret_cast<LibInitFunc>(resolve("LibInit"));
    libGetFormInfo_ = reinterpret_cast<LibGetFormInfoFunc>(resolve("LibGetFormInfo"));
    libOpenForm_ = reinterpret_cast<LibOpenFormFunc>(resolve("LibOpenForm"));
    if (!libInit_ || !libGetFormInfo_ || !libOpenForm_) {
        dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    return true;
}

void* AdminLibrary::resolve(const char* name)
{
    dlerror();
    void* symbol = dlsym(handle_, name);
    // Keeps the first missing name when several are absent.
    if (!symbol && error_.isEmpty())
        error_ = QStringLiteral("库中缺少函数 %1").arg(QString::fromLatin1(name));
    return symbol;
}

void AdminLibrary::init(QApplication* application, QScreen* screen, const QByteArray& serverAddress,
                        const QByteArray& runParamsBase64, int32_t value)
{
    if (!libInit_)
        return;
    const LibInitParams params{application, screen, serverAddress.constData(),
                               runParamsBase64.constData()};
    libInit_(&params, value);
}

QByteArray AdminLibrary::formInfo() const
{
    if (!libGetFormInfo_)
        return {};
    const char* text = libGetFormInfo_();
    // Copies the text, so the result does not depend on the library's memory.
    return text ? QByteArray(text) : QByteArray();
}

QWidget* AdminLibrary::openForm(const QString& formName)
{
    if (!libOpenForm_)
        return nullptr;
    const QByteArray name = formName.toUtf8();
    auto* form = static_cast<QWidget*>(libOpenForm_(name.constData()));
    if (form) {
        // Drops windows already destroyed, so the list does not grow with each opening.
        openedForms_.removeIf([](const QPointer<QWidget>& known) { return known.isNull(); });
        openedForms_.append(form);
    }
    return form;
}

void AdminLibrary::unload()
{
    // A window deleted elsewhere reads as null, and deleting null does nothing.
    for (const QPointer<QWidget>& form : std::as_const(openedForms_))
        delete form.data();
    openedForms_.clear();
    // Objects of the library waiting for deleteLater must go while their code is mapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    libInit_ = nullptr;
    libGetFormInfo_ = nullptr;
    libOpenForm_ = nullptr;
}
