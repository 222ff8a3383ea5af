// The library's exports and its load and unload work.

#include "admin/library/LibraryExports.h"

#include "admin/common/forms/BaseForm.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/library/AdminForms.h"
#include "admin/library/FormRegistryCtrl.h"
#include "admin/library/LibraryTypes.h"

#include <QByteArray>
#include <QXmlStreamWriter>
#include <memory>

namespace {

// LibGetFormInfo's answer lives here until the next call.
QByteArray formInfoText;

// The writer appends straight into text, and writeEndDocument closes the root element that is
// still open, so text is complete only after that call. Index i must mean the same form in
// GetEntry and GetName. A library without entries gives a document with an empty FormEntrys
// element.
QByteArray BuildFormInfoXml(const TFormLibrary& library)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("FormEntrys"));
    for (int i = 0; i < library.Count(); ++i) {
        const TFormEntry* entry = library.GetEntry(i);
        xml.writeStartElement(QStringLiteral("FormEntry"));
        xml.writeAttribute(QStringLiteral("FormCode"), entry->FormCode);
        xml.writeAttribute(QStringLiteral("FormName"), library.GetName(i));
        xml.writeAttribute(QStringLiteral("ClassName"), entry->ClassName);
        xml.writeAttribute(QStringLiteral("ParamValue"), entry->ParamValue);
        xml.writeAttribute(QStringLiteral("FnKeyList"), entry->FnKeyList);
        xml.writeAttribute(QStringLiteral("BeginGroup"),
                           entry->BeginGroup ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return text;
}

void ModuleDetach()
{
    // Each pointer is cleared as soon as its object is deleted, so a repeated call deletes null,
    // which does nothing.
    delete SoapCtrl;
    SoapCtrl = nullptr;
    delete Data_Module;
    Data_Module = nullptr;
    // The saved pointers are filled in by InitModule. Without this test, an unload with no LibInit
    // before it would put back values that were never saved.
    if (LibInitDone) {
        ModuleApplication = SavedApplication;
        ModuleScreen = SavedScreen;
    }
}

// Constructed when the library is loaded, destroyed when it is unloaded.
struct LibraryModule {
    LibraryModule()
    {
        FormLibrary = new TFormLibrary;
        // An exception out of a static initialiser would terminate the host.
        try {
            // A data module that cannot be built leaves the pointer null, and the forms are still
            // registered.
            Data_Module = new TData_Module;
        } catch (...) {
            Data_Module = nullptr;
        }
        try {
            RegisterAdminForms();
        } catch (...) {
        }
    }
    ~LibraryModule()
    {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // process.
        try {
            ModuleDetach();
        } catch (...) {
        }
        delete FormLibrary;
        FormLibrary = nullptr;
    }
    LibraryModule(const LibraryModule&) = delete;
    LibraryModule& operator=(const LibraryModule&) = delete;
};

const LibraryModule libraryModule;

void InitModule(const LibInitParams& params, int32_t value)
{
    // Called again when the host signs in as another operator: the library's own objects
    // were kept the first time.
    if (!LibInitDone) {
        // On a second call ModuleApplication already holds the host's object; saving it again
        // would lose the module's own.
        SavedApplication = ModuleApplication;
        SavedScreen = ModuleScreen;
    }
    LibInitDone = true;
    ModuleApplication = static_cast<QObject*>(params.hostApplication);
    ModuleScreen = static_cast<QScreen*>(params.hostScreen);

    const QString address = QString::fromUtf8(params.serverAddress ? params.serverAddress : "");
    if (SoapCtrl) {
        SoapCtrl->SetServletURL(address, QStringLiteral("VelmoraSelectServlet"),
                                QStringLiteral("VelmoraServlet"), QStringLiteral("VelmoraServlet"));
    }
    // The whole session record is replaced, so nothing of the previous operator's sign-in is
    // carried over.
    RunParam = DecodeRunParams(QByteArray(params.runParams ? params.runParams : ""));
    ServerURL.Address = address;
    HostValue = value;
}

QWidget* OpenForm(const QString& formName)
{
    const TFormEntry* entry = FormLibrary ? FormLibrary->FindEntry(formName) : nullptr;
    if (!entry || !entry->FormClass)
        return nullptr;
    // Owned here until release, so an exception in the set-up below deletes the form and
    // LibOpenForm answers null.
    std::unique_ptr<TFrmBaseForm> form(entry->FormClass());
    if (!form)
        return nullptr;
    form->SetFormParam(entry->ParamValue);
    form->setWindowFlag(Qt::FramelessWindowHint, true);
    form->move(0, 0);
    form->setVisible(false);
    return form.release();
}

} // namespace

void LibInit(const LibInitParams* params, int32_t value)
{
    if (!params)
        return;
    try {
        InitModule(*params, value);
    } catch (...) {
    }
}

// With no library, or when building fails, the answer is an empty text and not null. The buffer
// belongs to formInfoText, so the caller must not free it.
const char* LibGetFormInfo()
{
    try {
        formInfoText = FormLibrary ? BuildFormInfoXml(*FormLibrary) : QByteArray();
    } catch (...) {
        formInfoText.clear();
    }
    return formInfoText.constData();
}

// The void pointer is a QWidget*, to be cast back to exactly that type. The caller takes over the
// form.
void* LibOpenForm(const char* formName)
{
    if (!formName)
        return nullptr;
    try {
        return OpenForm(QString::fromUtf8(formName));
    } catch (...) {
        return nullptr;
    }
}
