#pragma once
// The workbench frame: the form list as a menu and a start page, one tab per open window
// (choosing an open one again brings its tab forward),
// a message pane for errors, and in the status bar the server work that is taking long (the
// library names it in the application's "travoBusyText" property). With a session it names
// the signed-in operator (status bar and title) and offers 切换用户 and 注销.

#include "host/FormInfoList.h"

#include <QList>
#include <QMainWindow>

class AdminLibrary;
class HostSession;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit HostWindow(AdminLibrary& library, QWidget* parent = nullptr);
    ~HostWindow() override;

    void setForms(const QList<FormInfoEntry>& forms);
    // Whom the library works as; the frame signs in again, out and as another through it.
    void setSession(HostSession* session);
    // Docks a new instance of the named window in a tab, or brings forward the tab where it
    // is open already; nullptr (and a message) when the library has none.
    QWidget* openForm(const QString& formName);

    QMenu* formsMenu() const { return menuForms; }
    QTabWidget* tabs() const { return tabForms; }
    QListWidget* startList() const { return lstForms; }
    QLabel* operatorLabel() const { return lblOperator; }

public slots:
    void reportError(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every docked window is asked to close first; one that stays open (unsaved changes
    // the operator keeps) keeps the workbench open too.
    void closeEvent(QCloseEvent* event) override;

private:
    void showBusyText(const QString& text);
    void buildUi();
    QWidget* buildStartPage();
    QWidget* dockedForm(const QString& formName) const;
    void closeFormTab(int index);
    void startListActivated(QListWidgetItem* item);
    void closeAllForms();
    // Asks every docked window to close, the last first; false when one stays open (it is
    // brought forward).
    bool closeFormsAsking();
    void switchUser();
    void signOut();
    void sessionChanged(); // the library, the operator's name and the actions follow it
    QString renewSession();

    AdminLibrary& library_;
    QMenu* menuForms = nullptr;
    QTabWidget* tabForms = nullptr;
    QListWidget* lstForms = nullptr;
    QPlainTextEdit* edMessages = nullptr;
    QLabel* lblOperator = nullptr;
    QAction* actSwitchUser = nullptr;
    QAction* actSignOut = nullptr;
    HostSession* session_ = nullptr;
};
