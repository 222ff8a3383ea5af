// Shows the group users window and its add dialog over the demo database and saves pictures:
//   xvfb-run -a -s '-screen 0 1280x1024x24' users_dialog_shots /tmp/users-shots
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/TreeListView.h"
#include "admin/users/FrmUniUser.h"
#include "admin/users/FrmUniUserAdd.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

namespace {

// Ticks every second row from the top, so a count of 3 ticks rows 0, 2 and 4. The ticks go through
// the model and not through mouse input, and the rows must have been queried before.
void tickRows(TFrmUniUserAdd& dialog, int count)
{
    DataSetModel* model = dialog.findChild<DataGridView*>("GridQueryView")->dataModel();
    for (int row = 0; row < count; ++row)
        model->setData(model->index(row * 2, 0), Qt::Checked, Qt::CheckStateRole);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv, "demo", QStringLiteral("/tmp/users-shots"));
    // The session's operator: the server takes posts only in its name.
    RunParam.UserId = QString::fromStdString(travo::test::TestServer::testOperator().userId);
    RunParam.UserName = QString::fromStdString(travo::test::TestServer::testOperator().userName);

    TFrmUniUser window;
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    shots.showAndSave(window, "users_window_empty");
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    auto* cdsUnion = window.findChild<ClientDataSet*>(QStringLiteral("cdsUnion"));
    // This makes 000102 the current record, and the dialog's group id and name are read from that
    // record below.
    cdsUnion->locate(QStringLiteral("UNION_CODE"), {QStringLiteral("000102")});
    shots.showAndSave(window, "users_window");

    // The dialog is filled by hand and opened with show(), which returns at once, so main() can go
    // on working in it. It is declared after its parent and therefore destroyed first; otherwise
    // the window would try to delete a child that lives on the stack.
    TFrmUniUserAdd add(&window);
    add.UnionId = cdsUnion->asString(QStringLiteral("UNION_ID"));
    add.UnionName = cdsUnion->asString(QStringLiteral("UNION_NAME"));
    add.UserDataSet = window.findChild<ClientDataSet*>(QStringLiteral("cdsUser"));
    add.show();
    add.findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click();
    // Ticking comes after the query, which brings the rows.
    tickRows(add, 3);
    shots.showAndSave(add, "user_add");
    add.findChild<QLineEdit*>(QStringLiteral("edOrg"))->setText(QStringLiteral("医院"));
    add.findChild<ImageComboBox*>(QStringLiteral("edType"))->setValue(QStringLiteral("4"));
    add.findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click();
    shots.showAndSave(add, "user_add_hospitals");
    add.hide();

    // The question is built here with the window's wording, so the picture can be taken without
    // removing anybody.
    QMessageBox question(QMessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("确定将用户“") + QStringLiteral("王芳")
                             + QStringLiteral("”移出“") + add.UnionName + QStringLiteral("”吗？"),
                         QMessageBox::Yes | QMessageBox::No);
    shots.showAndSave(question, "remove_question");
    question.hide();

    // Users moved into the group that had none: the list's columns fit the new rows. The
    // question is answered Yes (other boxes would go unseen).
    cdsUnion->locate(QStringLiteral("UNION_CODE"), {QStringLiteral("000203")});
    // The handler answers each request with Yes without showing a box. It is in place only while
    // the action runs, and the previous one is put back afterwards.
    const MessageHandler previous = SetMessageHandler([](const MessageRequest&) { return true; });
    // The timer is set before the action is triggered, because the trigger does not return while
    // the modal dialog is open. The lambda then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFrmUniUserAdd*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click();
        tickRows(*dialog, 3);
        dialog->findChild<QPushButton*>(QStringLiteral("btnSelect"))->click();
        // A dialog left open would keep the trigger below from returning, so it is closed here if
        // the move did not do it.
        if (dialog->isVisible()) // refused: the picture shows the list as it stands
            dialog->reject();
    });
    window.findChild<QAction*>(QStringLiteral("ActionNew"))->trigger();
    SetMessageHandler(previous);
    shots.save(window, "users_window_moved_in");
    return 0;
}
