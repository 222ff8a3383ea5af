#pragma once
// The form registry: the windows the library offers, keyed by form name.

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TFrmBaseForm;

// Creates a new window with no parent; the host docks it.
using FormFactory = std::function<TFrmBaseForm*()>;

struct TFormEntry {
    FormFactory FormClass;
    QString ClassName;
    QString FormCode;
    QString ParamValue;
    QString FnKeyList;
    bool BeginGroup = false;
};

// Entries in registration order. Duplicate names are allowed; lookups take the first match.
class TFormLibrary {
public:
    void AddForm(FormFactory formClass, const QString& className, const QString& formCode,
                 const QString& formName, const QString& paramValue, const QString& fnKeyList,
                 bool beginGroup);
    int Count() const;
    // nullptr when the index is out of range.
    TFormEntry* GetEntry(int index) const;
    QString GetName(int index) const;
    // Letter case does not matter; nullptr when no name matches.
    TFormEntry* FindEntry(const QString& formName) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TFormEntry>>> entries_;
};

// Exists from load to unload.
extern TFormLibrary* FormLibrary;

void RegisterFormEntry(FormFactory formClass, const QString& className, const QString& formCode,
                       const QString& formName, bool beginGroup, const QString& paramValue,
                       const QString& fnKeyList);

template <typename FormT>
void RegisterForm(const QString& formCode, const QString& formName, bool beginGroup,
                  const QString& paramValue, const QString& fnKeyList)
{
    const QString className = QString::fromLatin1(FormT::staticMetaObject.className());
    RegisterFormEntry([] { return new FormT; }, className, formCode, formName, beginGroup,
                      paramValue, fnKeyList);
}
