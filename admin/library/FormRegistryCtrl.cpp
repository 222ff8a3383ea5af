/*
 * Keeps the windows the library can open, in registration order, as pairs of a form name and an
 * owned entry. RegisterFormEntry appends to the global registry, and callers then walk it by index
 * or search it by name.
 */
#include "admin/library/FormRegistryCtrl.h"

TFormLibrary* FormLibrary = nullptr;

void TFormLibrary::AddForm(FormFactory formClass, const QString& className, const QString& formCode,
                           const QString& formName, const QString& paramValue,
                           const QString& fnKeyList, bool beginGroup)
{
    auto entry = std::make_unique<TFormEntry>();
    entry->FormClass = std::move(formClass);
    entry->ClassName = className;
    entry->FormCode = formCode;
    entry->ParamValue = paramValue;
    entry->FnKeyList = fnKeyList;
    entry->BeginGroup = beginGroup;
    // The vector holds pointers to the entries, so one handed out by GetEntry or FindEntry stays
    // valid when later additions move the vector's storage.
    entries_.emplace_back(formName, std::move(entry));
}

int TFormLibrary::Count() const { return static_cast<int>(entries_.size()); }

TFormEntry* TFormLibrary::GetEntry(int index) const
{
    // Checked before the cast below, which would turn -1 into a huge unsigned index.
    if (index < 0 || index >= Count())
        return nullptr;
    return entries_[static_cast<size_t>(index)].second.get();
}

QString TFormLibrary::GetName(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return entries_[static_cast<size_t>(index)].first;
}

TFormEntry* TFormLibrary::FindEntry(const QString& formName) const
{
    for (const auto& [name, entry] : entries_) {
        if (name.compare(formName, Qt::CaseInsensitive) == 0)
            return entry.get();
    }
    return nullptr;
}

void RegisterFormEntry(FormFactory formClass, const QString& className, const QString& formCode,
                       const QString& formName, bool beginGroup, const QString& paramValue,
                       const QString& fnKeyList)
{
    // FormLibrary is null before the library module is constructed and after it is destroyed.
    if (!FormLibrary)
        return;
    FormLibrary->AddForm(std::move(formClass), className, formCode, formName, paramValue, fnKeyList,
                         beginGroup);
}
