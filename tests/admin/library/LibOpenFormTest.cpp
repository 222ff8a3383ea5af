// Opening windows by form name, as the host does.

#include "admin/common/forms/BaseForm.h"
#include "admin/common/forms/SkinTitle.h"
#include "admin/library/FormRegistryCtrl.h"
#include "admin/library/LibraryExports.h"
#include "tests/admin/library/PlaceholderForm.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Must match a registered name exactly apart from letter case, including its full-width hyphen.
const char* const groupManagement = "营运管理－集团管理";

// Makes the caller the owner of the new window; a null result becomes an empty pointer. Unsuitable
// for a window that will be closed in the test, since that one frees itself and would be deleted
// twice.
std::unique_ptr<QWidget> openForm(const char* name)
{
    return std::unique_ptr<QWidget>(static_cast<QWidget*>(LibOpenForm(name)));
}

// Puts a registry of the test's own in place of the library's for one test.
class SwappedFormLibrary {
public:
    // The initializer saves the current pointer before the body overwrites it. Neither registry is
    // owned here.
    explicit SwappedFormLibrary(TFormLibrary* replacement) : saved_(FormLibrary)
    {
        FormLibrary = replacement;
    }
    // Also runs when an ASSERT leaves the test early, so later tests get the library's own
    // registry back. Declare the replacement before the swap, so that it is still alive until the
    // pointer is restored.
    ~SwappedFormLibrary() { FormLibrary = saved_; }
    // A copy would restore the pointer a second time, possibly in the middle of another swap.
    SwappedFormLibrary(const SwappedFormLibrary&) = delete;
    SwappedFormLibrary& operator=(const SwappedFormLibrary&) = delete;

private:
    TFormLibrary* saved_;
};

// Q_OBJECT is what lets qobject_cast tell this class from its base, and it is why the moc output
// is included at the end.
class TFrmSampleWindow : public TFrmBaseForm {
    Q_OBJECT

public:
    TFrmSampleWindow() { setFormCaption(QStringLiteral("Sample")); }
};

} // namespace

TEST(RegisterForm, AnnouncesTheWindowClassAndCreatesIt)
{
    TFormLibrary library;
    SwappedFormLibrary swap(&library);
    // Goes into the test's registry, because the swap is already in place.
    RegisterForm<TFrmSampleWindow>("T09", "Sample Window", true, "p1", "F3");

    // Looked up in a different letter case than it was registered with.
    const TFormEntry* entry = library.FindEntry("sample window");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ClassName, "TFrmSampleWindow");
    // The true group flag appears as "1", and the attributes have to come in exactly this order
    // for the text to match.
    EXPECT_TRUE(
        QByteArray(LibGetFormInfo())
            .contains(
                R"(<FormEntry FormCode="T09" FormName="Sample Window" ClassName="TFrmSampleWindow" )"
                R"(ParamValue="p1" FnKeyList="F3" BeginGroup="1"/>)"));
    auto form = openForm("Sample Window");
    EXPECT_NE(qobject_cast<TFrmSampleWindow*>(form.get()), nullptr);
}

// The host gets a separate window per call and has to show it itself: each arrives hidden, without
// a parent, frameless and at the origin.
TEST(LibOpenForm, EachCallGivesANewHiddenBorderlessWindow)
{
    auto first = openForm(groupManagement);
    auto second = openForm(groupManagement);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    for (QWidget* form : {first.get(), second.get()}) {
        EXPECT_NE(qobject_cast<TFrmBaseForm*>(form), nullptr);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(form->pos(), QPoint(0, 0));
        EXPECT_EQ(form->parent(), nullptr);
    }
}

// Only the full form name opens a window: the code does not, nor does an ASCII hyphen or the bare
// prefix. Nothing has to be freed here, as every expected result is null.
TEST(LibOpenForm, GivesNothingForCodesAndUnknownNames)
{
    for (const char* name : {"ADMIN01", "admin01", "", "营运管理-集团管理", "营运管理－"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LibOpenForm(name), nullptr);
    }
    EXPECT_EQ(LibOpenForm(nullptr), nullptr);
}

TEST(LibOpenForm, MatchesNamesWithoutRegardToLetterCase)
{
    TFormLibrary library;
    library.AddForm([] { return new TFrmPlaceholderForm("Stock Window", "TFrmStockWindow"); },
                    "TFrmStockWindow", "T01", "Stock Window", "kind-02", "", false);
    SwappedFormLibrary swap(&library);

    for (const char* name : {"Stock Window", "stock window", "STOCK WINDOW"}) {
        SCOPED_TRACE(name);
        auto form = openForm(name);
        ASSERT_NE(form, nullptr);
        // The factory above never sees "kind-02", so the parameter must reach the window from its
        // registry entry during LibOpenForm.
        EXPECT_EQ(qobject_cast<TFrmBaseForm*>(form.get())->FormParam(), "kind-02");
    }
    EXPECT_EQ(LibOpenForm("Stock"), nullptr);
}

TEST(LibOpenForm, WithoutARegistryGivesNothingAndAnEmptyList)
{
    SwappedFormLibrary swap(nullptr);
    EXPECT_EQ(LibOpenForm(groupManagement), nullptr);
    EXPECT_STREQ(LibGetFormInfo(), "");
}

// The exception must not leave LibOpenForm; the caller just gets a null pointer.
TEST(LibOpenForm, AFactoryThatThrowsGivesNothing)
{
    TFormLibrary library;
    library.AddForm([]() -> TFrmBaseForm* { throw std::runtime_error("broken"); }, "TFrmBroken",
                    "T02", "Broken", "", "", false);
    SwappedFormLibrary swap(&library);
    EXPECT_EQ(LibOpenForm("Broken"), nullptr);
}

TEST(LibOpenForm, EveryRegisteredWindowCarriesItsCaptionInTheTitleBar)
{
    for (int i = 0; i < FormLibrary->Count(); ++i) {
        // Kept in a local because openForm needs a char pointer that stays valid for the whole
        // call.
        const QByteArray name = FormLibrary->GetName(i).toUtf8();
        SCOPED_TRACE(name.constData());
        auto form = openForm(name.constData());
        auto* base = qobject_cast<TFrmBaseForm*>(form.get());
        ASSERT_NE(base, nullptr);
        ASSERT_NE(base->FormTitle, nullptr);
        // Without this, the comparison below would also pass with two empty captions.
        EXPECT_FALSE(base->windowTitle().isEmpty());
        EXPECT_EQ(base->FormTitle->Caption(), base->windowTitle());
    }
}

TEST(LibOpenForm, OpenedWindowShowsItsCaptionFromTheFirstDisplayAndClosesOnClick)
{
    TFormLibrary library;
    SwappedFormLibrary swap(&library);
    RegisterPlaceholderForm("TFrmSample", "T03", "营运管理－样例", false, {}, {});

    // Held as a raw pointer, not through openForm, because the window deletes itself on closing.
    QWidget* form = static_cast<QWidget*>(LibOpenForm("营运管理－样例"));
    ASSERT_NE(form, nullptr);
    auto* base = qobject_cast<TFrmBaseForm*>(form);
    ASSERT_NE(base, nullptr);
    // Becomes null as soon as the window is destroyed, which makes the deletion observable without
    // touching freed memory.
    QPointer<QWidget> alive(form);

    form->show();
    EXPECT_EQ(base->FormTitle->Caption(), QStringLiteral("营运管理－样例"));
    EXPECT_TRUE(base->FormTitle->isVisible());

    // The window frees itself when closed.
    QTest::mouseClick(base->FormTitle, Qt::LeftButton, {}, QPoint(30, 10));
    // The window still exists here, since closing has only scheduled its deletion, so it can still
    // be asked.
    EXPECT_FALSE(form->isVisible());
    // Deferred deletions are normally handled by the event loop; none is running in the test, so
    // they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Does nothing after a pass, as the pointer is null; if the window was not freed, it is
    // deleted here.
    delete alive.data();
}

#include "LibOpenFormTest.moc"
