// Shows the announcement window over the demo data, its edit dialog in both modes and the
// change log, and saves a picture of each:
//   xvfb-run -a -s '-screen 0 1280x800x24' affiche_shots /tmp/shots
#include "admin/affiche/FrmSysAffiche.h"
#include "admin/affiche/FrmSysAfficheEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    // The operator is set by hand because no sign-in runs here, and it is in place before the
    // first window is built.
    RunParam.UserId = QStringLiteral("1000");
    RunParam.UserName = QStringLiteral("系统管理员");

    TFrmSysAffiche window;
    // The window lives on the stack, so closing it must not make Qt delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1000, 560);
    window.show();
    // The start date opens fifteen days back. Clearing it lets older demo announcements into the
    // list.
    window.findChild<DateEdit*>(QStringLiteral("edStart"))->clearDate();
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    shots.showAndSave(window, "affiche_window");
    auto* list = window.findChild<ClientDataSet*>(QStringLiteral("cdsMaster"));

    TFrmSysAfficheEdit insert(&window);
    insert.DataSet = list;
    shots.showAndSave(insert, "affiche_edit_insert");
    insert.hide();

    // The reads below take the current row, so the cursor is put on a row first. The log picture
    // further down uses the same row.
    list->first();
    TFrmSysAfficheEdit edit(&window);
    edit.Mode = RecordMode::Modify;
    edit.AfficheId = list->asString(QStringLiteral("ID"));
    // Each name serves twice, to read the row and to address the form.
    for (const char* field : {"START_DATE", "END_DATE", "AFFICHE_TITLE", "AFFICHE_CONTENT",
                              "PUBLIC_FLAG", "SALER_FLAG", "BUYER_FLAG"})
        edit.Record->setText(QLatin1String(field), list->asString(QLatin1String(field)));
    // The group goes in as id and name together, since the dialog has not yet read its own group
    // list and could not show a name for the id.
    edit.SetUnionDefault(list->asString(QStringLiteral("UNION_ID")),
                         list->asString(QStringLiteral("UNION_NAME")));
    shots.showAndSave(edit, "affiche_edit_modify");
    edit.hide();

    TFrmUpdateLog log(&window);
    log.TableName = QStringLiteral("SYS_AFFICHE");
    log.KeyId1 = list->asString(QStringLiteral("ID"));
    shots.showAndSave(log, "affiche_log");
    log.hide();
    return 0;
}
