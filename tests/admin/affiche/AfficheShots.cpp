// Shows the announcement window over the demo data, its edit dialog in both modes and the
// change log, and saves a picture of each:
//   xvfb-run -a -s '-screen 0 1280x800x24' affiche_shots /tmp/shots
#include "admin/affiche/FrmSysAffiche.h"
#include "admin/affiche/FrmSysAfficheEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    RunParam.UserId = QStringLiteral("1000");
    RunParam.UserName = QStringLiteral("系统管理员");
    // Posts act for the session's operator: sign in as the one the screens show.
    ClientDataSet admin;
    SoapCtrl->SQLQuery(QStringLiteral("SELECT ORG_ID FROM USR_USER WHERE USER_ID = '1000'"), 0, 0,
                       &admin, 2);
    SoapCtrlSession::use(QString::fromStdString(shots.server().signedInUrl(
        {"1000", "admin", "系统管理员", admin.asString(QStringLiteral("ORG_ID")).toStdString(), "",
         ""})));

    TFrmSysAffiche window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1200, 600);
    window.show();
    window.findChild<DateEdit*>(QStringLiteral("edStart"))->clearDate();
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    shots.showAndSave(window, "affiche_window");
    auto* list = window.findChild<ClientDataSet*>(QStringLiteral("cdsMaster"));

    TFrmSysAfficheEdit insert(&window);
    insert.DataSet = list;
    shots.showAndSave(insert, "affiche_edit_insert");
    insert.hide();

    list->first();
    TFrmSysAfficheEdit edit(&window);
    edit.Mode = RecordMode::Modify;
    edit.AfficheId = list->asString(QStringLiteral("ID"));
    for (const char* field : {"START_DATE", "END_DATE", "AFFICHE_TITLE", "AFFICHE_CONTENT",
                              "PUBLIC_FLAG", "SALER_FLAG", "BUYER_FLAG"})
        edit.Record->setText(QLatin1String(field), list->asString(QLatin1String(field)));
    edit.SetUnionDefault(list->asString(QStringLiteral("UNION_ID")),
                         list->asString(QStringLiteral("UNION_NAME")));
    shots.showAndSave(edit, "affiche_edit_modify");
    edit.hide();

    TFrmUpdateLog log(&window);
    log.TableName = QStringLiteral("SYS_AFFICHE");
    log.KeyId1 = list->asString(QStringLiteral("ID"));
    shots.showAndSave(log, "affiche_log");
    log.hide();

    // A published announcement moved to another group: the list shows it unpublished again,
    // and its change log names the groups.
    list->locate(QStringLiteral("ENABLE_FLAG"), {QStringLiteral("1")});
    const QString unionId = list->asString(QStringLiteral("UNION_ID"));
    ModalDriver().run(
        [&] {
            window.findChild<QAction*>(QStringLiteral("ActionModify"))->trigger();
            return 0;
        },
        [&](QWidget* modal) {
            auto* groups = modal->findChild<ImageComboBox*>(QStringLiteral("edUnion"));
            groups->showPopup();
            groups->hidePopup();
            groups->setCurrentIndex(groups->currentIndex() == 0 ? 1 : 0);
            modal->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
        });
    shots.save(window, "affiche_window_after_edit");
    ModalDriver().run(
        [&] {
            window.findChild<QAction*>(QStringLiteral("ActionLog"))->trigger();
            return 0;
        },
        [&](QWidget* modal) {
            // The demo's own history is dated later in the day than the edit.
            auto* changes = modal->findChild<ClientDataSet*>(QStringLiteral("Cds_log"));
            changes->locate(QStringLiteral("OPTION_TYPE"), {QStringLiteral("2")});
            modal->findChild<QToolButton*>(QStringLiteral("BtnFields"))->click();
            shots.save(*modal, "affiche_log_fields");
            static_cast<QDialog*>(modal)->reject();
        });

    // A start after the end stops a page change too.
    window.findChild<DateEdit*>(QStringLiteral("edStart"))
        ->setDateValue(QDate::currentDate().addDays(1));
    ModalDriver().run(
        [&] {
            window.findChild<TPageGuide*>(QStringLiteral("PageGuide1"))->sizeButton(100)->click();
            return 0;
        },
        [&](QWidget* modal) {
            shots.save(*modal, "affiche_dates_refused");
            ModalDriver::closeModal(modal);
        });
    std::printf("group %s moved\n", qPrintable(unionId));
    return 0;
}
