// The modal driver that every dialog test leans on: it must fail, not hang.

#include "tests/support/ModalDriver.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// gtest-spi's checks cannot see local variables.
int g_result = -1;

// The callback leaves the dialog alone, so only the driver's limit of 200 ms can end exec(). The
// short limit keeps the test quick.
void runDialogThatIsNeverClosed()
{
    QDialog dialog;
    ModalDriver driver(std::chrono::milliseconds(200));
    g_result = driver.run([&] { return dialog.exec(); }, [](QWidget*) {});
}

// A plain dialog comes up where a message box is expected.
bool g_driven = true;
// -1 is neither Accepted nor Rejected, so a result that was never written cannot pass for one of
// them.
int g_dialogResult = -1;
// The callback takes a QMessageBox and must not run for a plain QDialog. g_driven starts as true,
// so the false expected later has to come from DriveModal.
void driveTheWrongKindOfDialog()
{
    QDialog dialog;
    g_driven = DriveModal<QMessageBox>([&] { g_dialogResult = dialog.exec(); },
                                       [](QMessageBox* box) { box->accept(); });
}

// The opening function returns at once with 7 and shows nothing. The driver reports that, yet
// still passes the 7 on.
void runWithoutAnyDialog()
{
    ModalDriver driver(std::chrono::milliseconds(200));
    g_result = driver.run([] { return 7; }, [](QWidget*) {});
}

TEST(ModalDriver, ActsOnTheDialogAndReturnsItsResult)
{
    QDialog dialog;
    QWidget* seen = nullptr;
    ModalDriver driver;
    const int result = driver.run([&] { return dialog.exec(); },
                                  [&](QWidget* modal) {
                                      seen = modal;
                                      static_cast<QDialog*>(modal)->accept();
                                  });
    // The callback gets the very dialog that was opened, not a child or some other window.
    EXPECT_EQ(seen, &dialog);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(driver.timedOut());
}

TEST(ModalDriver, ADialogLeftOpenFailsTheTestAndIsClosed)
{
    // The macro passes only if the call produces exactly one non-fatal failure containing this
    // text. Rejected then shows that the driver closed the dialog itself.
    EXPECT_NONFATAL_FAILURE(runDialogThatIsNeverClosed(), "the dialog stayed open");
    EXPECT_EQ(g_result, QDialog::Rejected);
}

TEST(ModalDriver, NoDialogFailsTheTest)
{
    // The missing dialog has to be reported as a failure, or a test whose dialog no longer appears
    // would pass unnoticed.
    EXPECT_NONFATAL_FAILURE(runWithoutAnyDialog(), "before a modal dialog was seen");
    EXPECT_EQ(g_result, 7);
}

// The second driver runs inside the callback of the first, while the outer dialog is open. The
// inner dialog must be finished before the outer one is accepted, and the different results show
// that neither driver acted on the other's dialog.
TEST(ModalDriver, NestedDialogsAreDrivenInTurn)
{
    QDialog outer;
    QDialog inner(&outer);
    ModalDriver outerDriver;
    int innerResult = -1;
    const int result =
        outerDriver.run([&] { return outer.exec(); },
                        [&](QWidget*) {
                            ModalDriver innerDriver;
                            innerResult = innerDriver.run(
                                [&] { return inner.exec(); },
                                [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
                            outer.accept();
                        });
    EXPECT_EQ(innerResult, QDialog::Rejected);
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(DriveModal, HandsTheDialogOverAsItsOwnType)
{
    QMessageBox box;
    box.setText(QStringLiteral("保存吗？"));
    QString seen;
    int result = -1;
    EXPECT_TRUE(DriveModal<QMessageBox>([&] { result = box.exec(); },
                                        [&](QMessageBox* shown) {
                                            seen = shown->text();
                                            // done() ends exec() with the given code, so the
                                            // result below is the button value itself.
                                            shown->done(QMessageBox::Yes);
                                        }));
    EXPECT_EQ(seen, QStringLiteral("保存吗？"));
    EXPECT_EQ(result, QMessageBox::Yes);
}

TEST(DriveModal, AnotherKindOfDialogFailsTheTestAndIsClosedAtOnce)
{
    // No short limit is set for this case. The elapsed time therefore tells a dialog closed on
    // sight from one that waited for the limit to run out.
    QElapsedTimer clock;
    clock.start();
    EXPECT_NONFATAL_FAILURE(driveTheWrongKindOfDialog(), "another window came up: QDialog");
    EXPECT_FALSE(g_driven);
    EXPECT_EQ(g_dialogResult, QDialog::Rejected);
    EXPECT_LT(clock.elapsed(), 5000) << "closed without waiting for the watchdog";
}

} // namespace
