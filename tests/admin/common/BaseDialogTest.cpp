/*
 * Checks two promises of the base dialog and form classes: FormShow runs at every show by the
 * program, with its errors turned into a message box, and handlers stay silent once destruction
 * has begun. A counting dialog serves the first, a template around either base class the second.
 */
#include "admin/common/forms/BaseDialog.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/forms/BaseForm.h"
#include "admin/common/server/ServerError.h"
#include "admin/common/views/DataGridView.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class CountingDialog : public TBaseDialog {
public:
    int shown = 0;
    bool fail = false;

protected:
    void FormShow() override
    {
        // Counts before throwing, so a failed call is counted too.
        ++shown;
        if (fail)
            throw ServerError(QStringLiteral("无法连接服务器"));
    }
};

// A form whose data set is made before its grid, as the windows do, with a handler on the
// grid's model: the data set dies first when the form goes, and its model resets then.
template <class Form> class FormWithGrid : public Form {
public:
    FormWithGrid(bool* destroyed, int* lateCalls) : m_destroyed(destroyed)
    {
        auto* cds = new ClientDataSet(this);
        cds->createDataSet({FieldDef{QStringLiteral("NAME")}});
        auto* grid = new DataGridView(this);
        grid->setDataSet(cds, {});
        // Having the form as context is not enough by itself: a QWidget deletes its children
        // before QObject drops the connections.
        QObject::connect(grid->dataModel(), &QAbstractItemModel::modelReset, this,
                         [destroyed, lateCalls] {
                             if (*destroyed)
                                 ++*lateCalls;
                         });
    }
    // This body runs before the base destructors, so a reset caused by deleting the children finds
    // the flag set.
    ~FormWithGrid() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

template <class Form> int HandlerCallsWhileDestroying()
{
    bool destroyed = false;
    int lateCalls = 0;
    // The flag and counter are locals here because they must outlive the form.
    delete new FormWithGrid<Form>(&destroyed, &lateCalls);
    return lateCalls;
}

} // namespace

TEST(BaseDialog, HandlersOfAFormNeverRunWhileItIsDestroyed)
{
    EXPECT_EQ(HandlerCallsWhileDestroying<TBaseDialog>(), 0);
    EXPECT_EQ(HandlerCallsWhileDestroying<TFrmBaseForm>(), 0);
}

TEST(BaseDialog, FormShowRunsEachTimeTheProgramShowsTheDialog)
{
    MessageBoxRecorder boxes;
    CountingDialog dialog;
    EXPECT_EQ(dialog.shown, 0) << "not while it is built";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.shown, 1);
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.shown, 2);
    EXPECT_EQ(boxes.count(), 0);
}

TEST(BaseDialog, AFailingFormShowIsReportedAndTheDialogStillComesUp)
{
    MessageBoxRecorder boxes;
    CountingDialog dialog;
    dialog.fail = true;
    dialog.show();
    // The exception is caught within show(), so the dialog is visible despite the failure.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无法连接服务器"));
}
