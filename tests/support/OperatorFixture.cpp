/*
 * Fills the global RunParam from the admin's database row and signs in with it before each test,
 * then removes the test's windows afterwards. The user is read first because the organisation
 * lookup uses RunParam.OrgId.
 */
#include "tests/support/OperatorFixture.h"

#include "admin/common/server/RunParam.h"

#include <QApplication>
#include <QTest>

void OperatorFixture::SetUp()
{
    WindowFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is checked before
    // the database is read.
    if (HasFatalFailure())
        return;
    const auto field = [this](const char* column) {
        return scalar(QStringLiteral("SELECT U.%1 FROM USR_USER U WHERE U.USER_CODE = 'admin'")
                          .arg(QLatin1String(column)))
            .toString();
    };
    RunParam.UserId = field("USER_ID");
    RunParam.UserCode = QStringLiteral("admin");
    RunParam.UserName = field("USER_NAME");
    RunParam.OrgId = field("ORG_ID");
    const auto org = [&](const char* column) {
        return scalar(QStringLiteral("SELECT O.%1 FROM BAS_ORG O WHERE O.ORG_ID = '%2'")
                          .arg(QLatin1String(column), RunParam.OrgId))
            .toString();
    };
    RunParam.OrgAbbr = org("ORG_ABBR");
    RunParam.OrgName = org("ORG_NAME");
    ASSERT_FALSE(RunParam.UserId.isEmpty()) << "the demo platform has no admin";
    signInAsRunParam();
}

void OperatorFixture::adopt(std::unique_ptr<QWidget> form)
{
    // As in the host: a window that closes frees itself.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->resize(1200, 800);
    form->show();
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Closing deletes the form, so the unique_ptr has to let go or it would be deleted twice.
    m_form = form.release();
}

void OperatorFixture::TearDown()
{
    // Modal boxes of a failed step must not outlive the test.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    delete m_form.data();
    QApplication::processEvents();
    // processEvents leaves deferred deletions pending, so they are delivered here, before the base
    // fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowFixture::TearDown();
}
