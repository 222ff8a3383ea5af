// The form list the host reads, and the registry behind it.

#include "admin/library/FormRegistryCtrl.h"
#include "admin/library/LibraryExports.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One row of the expected list; the strings are UTF-8 and are converted with fromUtf8() for
// comparison.
struct ExpectedForm {
    const char* code;
    const char* name;
    const char* className;
};

// Compared with the library's list index by index, so the order here must be the registration
// order. The names contain the full-width hyphen U+FF0D, not the ASCII one.
const ExpectedForm nineForms[] = {
    {"ADMIN01", "营运管理－集团管理", "TFrmUniUnion"},
    {"ADMIN02", "营运管理－企业报价维护", "TFrmPrcUniPrice"},
    {"ADMIN03", "营运管理－集团用户", "TFrmUniUser"},
    {"ADMIN04", "营运管理－业务回退", "TFrmTraRollBack"},
    {"ADMIN05", "营运管理－库存开放维护", "TFrmStockOrgSet"},
    {"ADMIN06", "营运管理－机构规则设置", "TFrmOrgRuleSet"},
    {"ADMIN07", "营运管理－机构从属关系", "TFrmMrgOrgAffiliation"},
    {"ADMIN08", "营运管理－机构药库设置", "TFrmTraBuyCatalog"},
    {"ADMIN09", "营运管理－公告管理", "TFrmSysAffiche"},
};

// The two lists run in parallel: values[i] belongs to attributeNames[i], both in document order,
// which lets a test check the order of attributes as well.
struct ParsedEntry {
    QStringList attributeNames;
    QStringList values;
};

// Takes the first start element as the root and every later one, at whatever depth, as an entry.
// The caller must pass an empty rootName, since its being empty is what marks the root as not yet
// seen.
QList<ParsedEntry> parseFormEntries(const QByteArray& text, QString* rootName)
{
    QList<ParsedEntry> entries;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (rootName->isEmpty()) {
            *rootName = xml.name().toString();
            continue;
        }
        // A wrong element name is reported but still added to the result, so the count and the
        // values are checked as well.
        EXPECT_EQ(xml.name(), QLatin1String("FormEntry"));
        ParsedEntry entry;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            entry.attributeNames << attribute.name().toString();
            entry.values << attribute.value().toString();
        }
        entries << entry;
    }
    // atEnd() is also true after a parse error, so broken XML ends the loop early without a sound;
    // this check is what reports it.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

} // namespace

// Registration happens at load time: this test never calls LibInit.
TEST(LibGetFormInfo, ListsTheNineWindowsBeforeLibInit)
{
    const QByteArray text(LibGetFormInfo());
    EXPECT_TRUE(text.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)")) << text.data();

    QString rootName;
    const QList<ParsedEntry> entries = parseFormEntries(text, &rootName);
    EXPECT_EQ(rootName, QLatin1String("FormEntrys"));
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(entries.size(), std::size(nineForms));
    const QStringList attributeOrder{"FormCode",   "FormName",  "ClassName",
                                     "ParamValue", "FnKeyList", "BeginGroup"};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ExpectedForm& form = nineForms[i];
        SCOPED_TRACE(form.code);
        EXPECT_EQ(entries[i].attributeNames, attributeOrder);
        // The values stand in the order of attributeOrder. These windows have no parameter and no
        // function keys, and a false group flag is written as "0".
        const QStringList expected{QString::fromUtf8(form.code),
                                   QString::fromUtf8(form.name),
                                   QString::fromUtf8(form.className),
                                   "",
                                   "",
                                   "0"};
        EXPECT_EQ(entries[i].values, expected);
        EXPECT_TRUE(entries[i].values[1].contains(QChar(0xFF0D))) << "full-width hyphen";
    }
}

// Two names that differ only in letter case resolve to the entry added first. Codes, an ASCII
// hyphen in place of the full-width one, a trailing space and the empty name find nothing.
TEST(TFormLibrary, FindsByNameIgnoringLetterCaseFirstMatchFirst)
{
    TFormLibrary library;
    // The factory can stay empty because the test only looks entries up and never creates a
    // window. AddForm takes the class name before the code, and the group flag last.
    library.AddForm({}, "TFrmA", "C1", "Group Users", "", "", false);
    library.AddForm({}, "TFrmB", "C2", "GROUP users", "", "", false);
    library.AddForm({}, "TFrmC", "C3", "营运管理－集团用户", "", "", true);

    const struct {
        const char* name;
        const char* expectedCode; // nullptr: no entry
    } cases[] = {
        {"group users", "C1"},          {"GROUP USERS", "C1"}, {"营运管理－集团用户", "C3"},
        {"营运管理-集团用户", nullptr}, {"C1", nullptr},       {"", nullptr},
        {"group users ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFormEntry* entry = library.FindEntry(QString::fromUtf8(c.name));
        // Leaves the iteration before the entry is dereferenced, which is null in these cases.
        if (!c.expectedCode) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->FormCode, QLatin1String(c.expectedCode));
    }
}

// With two entries the valid indexes are 0 and 1; -1 and 2 give a null pointer, as does index 0 of
// an empty library.
TEST(TFormLibrary, GetEntryKeepsRegistrationOrderAndRefusesOutOfRange)
{
    TFormLibrary library;
    EXPECT_EQ(library.GetEntry(0), nullptr);
    library.AddForm({}, "TFrmA", "C1", "a", "p", "F3", true);
    library.AddForm({}, "TFrmB", "C2", "b", "", "", false);

    ASSERT_EQ(library.Count(), 2);
    EXPECT_EQ(library.GetEntry(-1), nullptr);
    EXPECT_EQ(library.GetEntry(2), nullptr);
    const TFormEntry* first = library.GetEntry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ClassName, QLatin1String("TFrmA"));
    EXPECT_EQ(first->ParamValue, QLatin1String("p"));
    EXPECT_EQ(first->FnKeyList, QLatin1String("F3"));
    EXPECT_TRUE(first->BeginGroup);
    EXPECT_EQ(library.GetName(1), QLatin1String("b"));
    EXPECT_EQ(library.GetEntry(1)->FormCode, QLatin1String("C2"));
}
