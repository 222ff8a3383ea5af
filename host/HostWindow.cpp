/*
 * Runs the frame around the library's windows: a name picked in the menu or the start list goes to
 * openForm(), which asks the library for the window and gives it a tab. Closing the frame,
 * switching the user and signing out all pass through closeFormsAsking() first, so a window that
 * refuses to close stops them. The application object links frame and library: its signals bring
 * messages, its dynamic property the busy text, and its session renewer calls back into the frame.
 * The session is borrowed and has to outlive the frame's use of it.
 */
#include "host/HostWindow.h"

#include "host/AdminLibrary.h"
#include "host/HostApplication.h"
#include "host/HostSession.h"
#include "host/RunParamsXml.h"
#include "host/SignInDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QDynamicPropertyChangeEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The start page keeps tab 0 and windows begin at 1; the loops over windows and the check in
// closeFormTab() rest on this.
constexpr int StartPageIndex = 0;
constexpr int StatusMessageMs = 10000;
constexpr const char* BusyTextProperty = "travoBusyText";
constexpr const char* FormNameProperty = "travoFormName"; // the name a docked window was opened by
const QString FrameTitle = QStringLiteral("营运管理工作台");
} // namespace

HostWindow::HostWindow(AdminLibrary& library, QWidget* parent)
    : QMainWindow(parent), library_(library)
{
    buildUi();
    // The busy text arrives as a property change on the application object, which eventFilter()
    // can see only once it is installed there.
    qApp->installEventFilter(this);
    // What the library reports (errors no window handled, notes) goes to the message pane.
    if (auto* host = qobject_cast<HostApplication*>(qApp)) {
        connect(host, &HostApplication::errorReported, this, &HostWindow::reportError);
        connect(host, &HostApplication::noteReported, this, &HostWindow::reportError);
    }
}

HostWindow::~HostWindow()
{
    // The renewer set in setSession() captures this window, so it is taken back before the window
    // is gone; a later refusal by the server would otherwise call into a destroyed object.
    if (auto* host = qobject_cast<HostApplication*>(qApp); host && session_)
        host->setSessionRenewer({});
    // The windows' code lives in the library, which may be unloaded right after us.
    closeAllForms();
}

void HostWindow::buildUi()
{
    setWindowTitle(FrameTitle);
    resize(1200, 760);

    QMenu* menuFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    menuFile->setObjectName(QStringLiteral("menuFile"));
    actSwitchUser =
        menuFile->addAction(QStringLiteral("切换用户(&U)…"), this, &HostWindow::switchUser);
    actSignOut = menuFile->addAction(QStringLiteral("注销(&L)"), this, &HostWindow::signOut);
    // Both stay off until setSession() brings a session on a server given by address.
    actSwitchUser->setEnabled(false);
    actSignOut->setEnabled(false);
    menuFile->addSeparator();
    menuFile->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);
    menuForms = menuBar()->addMenu(QStringLiteral("营运管理(&M)"));

    tabForms = new QTabWidget(this);
    tabForms->setObjectName(QStringLiteral("tabForms"));
    tabForms->setDocumentMode(true);
    tabForms->setTabsClosable(true);
    tabForms->addTab(buildStartPage(), QStringLiteral("开始"));
    // Takes the close button off the start page, which setTabsClosable() gave to every tab.
    tabForms->tabBar()->setTabButton(StartPageIndex, QTabBar::RightSide, nullptr);
    connect(tabForms, &QTabWidget::tabCloseRequested, this, &HostWindow::closeFormTab);
    setCentralWidget(tabForms);

    edMessages = new QPlainTextEdit(this);
    edMessages->setObjectName(QStringLiteral("edMessages"));
    edMessages->setReadOnly(true);
    // Beyond 500 lines the oldest ones are dropped, so a long working day cannot grow the pane
    // without end.
    edMessages->setMaximumBlockCount(500);
    auto* dock = new QDockWidget(QStringLiteral("消息"), this);
    dock->setObjectName(QStringLiteral("dockMessages"));
    dock->setWidget(edMessages);
    // DockWidgetClosable is left out, so the operator can move the message pane but not close it.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    resizeDocks({dock}, {90}, Qt::Vertical);
    lblOperator = new QLabel(this);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    statusBar()->addPermanentWidget(lblOperator);
    statusBar()->showMessage(QStringLiteral("就绪"));
}

QWidget* HostWindow::buildStartPage()
{
    // Created without a parent because addTab() in buildUi() takes it over.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("营运管理：双击或按回车打开窗口"), page);
    lstForms = new QListWidget(page);
    lstForms->setObjectName(QStringLiteral("lstForms"));
    lstForms->setMaximumWidth(420);
    connect(lstForms, &QListWidget::itemActivated, this, &HostWindow::startListActivated);
    layout->addWidget(caption);
    layout->addWidget(lstForms, 1);
    return page;
}

void HostWindow::setForms(const QList<FormInfoEntry>& forms)
{
    menuForms->clear();
    lstForms->clear();
    for (const FormInfoEntry& form : forms) {
        // A group that starts the list gets no separator, since there is nothing above it to part
        // from.
        if (form.beginGroup && !menuForms->isEmpty())
            menuForms->addSeparator();
        const QString name = form.formName;
        // The name is captured by value, as the action outlives the list passed in.
        QAction* action = menuForms->addAction(name, this, [this, name] { openForm(name); });
        action->setData(form.formCode);
        auto* item = new QListWidgetItem(name, lstForms);
        item->setToolTip(form.formCode);
    }
    if (lstForms->count() > 0)
        lstForms->setCurrentRow(0);
}

QWidget* HostWindow::openForm(const QString& formName)
{
    // A second copy of a window would only split the operator's work between two tabs.
    if (QWidget* open = dockedForm(formName)) {
        tabForms->setCurrentWidget(open);
        return open;
    }
    QWidget* form = library_.openForm(formName);
    if (!form) {
        reportError(QStringLiteral("没有名为“%1”的窗口。").arg(formName));
        return nullptr;
    }
    // A window that closes frees itself; its tab goes with it (QTabWidget drops the page).
    form->setAttribute(Qt::WA_DeleteOnClose);
    // dockedForm() finds the window again by this property, so it does not depend on the tab's
    // caption.
    form->setProperty(FormNameProperty, formName);
    const int index = tabForms->addTab(form, formName);
    tabForms->setCurrentIndex(index);
    form->show();
    statusBar()->showMessage(QStringLiteral("已打开 %1").arg(formName), StatusMessageMs);
    return form;
}

QWidget* HostWindow::dockedForm(const QString& formName) const
{
    for (int index = StartPageIndex + 1; index < tabForms->count(); ++index) {
        QWidget* form = tabForms->widget(index);
        if (form && form->property(FormNameProperty).toString() == formName)
            return form;
    }
    return nullptr;
}

void HostWindow::closeFormTab(int index)
{
    if (index == StartPageIndex)
        return;
    // close() only asks: a window that refuses keeps its tab, and one that agrees is deleted
    // through WA_DeleteOnClose.
    if (QWidget* form = tabForms->widget(index))
        form->close();
}

void HostWindow::startListActivated(QListWidgetItem* item)
{
    if (item)
        openForm(item->text());
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    if (!closeFormsAsking()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool HostWindow::closeFormsAsking()
{
    // Going backwards keeps the lower indexes valid whether or not a closed window's tab has gone
    // yet. Windows closed before a refusal stay closed: with tabs 1 to 3 and a refusal from 2,
    // window 3 is closed and window 1 is not asked.
    for (int index = tabForms->count() - 1; index > StartPageIndex; --index) {
        // The window may be destroyed while it closes, and QPointer then turns null instead of
        // dangling.
        QPointer<QWidget> form = tabForms->widget(index);
        if (form && !form->close()) {
            tabForms->setCurrentWidget(form);
            return false;
        }
    }
    return true;
}

void HostWindow::setSession(HostSession* session)
{
    session_ = session;
    if (auto* host = qobject_cast<HostApplication*>(qApp))
        host->setSessionRenewer([this] { return renewSession(); });
    sessionChanged();
}

void HostWindow::sessionChanged()
{
    const bool signedIn = session_ && session_->signedIn();
    // The embedded server has one operator: the one the command line names.
    const bool remote = session_ && !session_->embedded();
    // Switching stays possible after a sign-out, as it is the way to sign in again.
    actSwitchUser->setEnabled(remote);
    actSignOut->setEnabled(remote && signedIn);
    menuForms->setEnabled(signedIn);
    lstForms->setEnabled(signedIn);
    if (!signedIn) {
        lblOperator->setText(QStringLiteral("未登录"));
        setWindowTitle(FrameTitle);
        return;
    }
    const HostOperator& user = session_->user();
    const QString org = user.orgName.isEmpty() ? user.orgAbbr : user.orgName;
    // The arg() with several strings replaces all places in one pass, so a "%1" inside a user name
    // is not taken for a place.
    lblOperator->setText(
        QStringLiteral("操作员：%1（%2）  机构：%3").arg(user.userName, user.userCode, org));
    setWindowTitle(QStringLiteral("%1 — %2（%3）").arg(FrameTitle, user.userName, org));
}

// The library asks through the application when the server refused the session.
QString HostWindow::renewSession()
{
    // After a sign-out there is no operator to renew, so no dialog appears.
    if (!session_ || !session_->signedIn())
        return {};
    // Cancelled: the call fails with the server's refusal, which reaches the message pane.
    return session_->renew(this);
}

void HostWindow::switchUser()
{
    if (!session_ || session_->embedded())
        return;
    SignInDialog dialog(session_->serverUrl(), QString(), this);
    dialog.setWindowTitle(QStringLiteral("切换用户"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The windows worked for the operator before; they go (each asked) before the new one.
    if (!closeFormsAsking()) {
        // The dialog has already opened a session for the new operator; it is ended by its own
        // token, and the current operator goes on unchanged.
        signOutOfServer(session_->serverUrl(), dialog.result().token);
        return;
    }
    // Must come before adopt(), which overwrites the token needed to end the old session.
    session_->signOut();
    session_->adopt(dialog.result());
    sessionChanged();
    // The library was last initialised with the previous operator's address, so it is given the
    // new address and operator here.
    library_.init(qApp, screen(), session_->address().toUtf8(), encodeRunParams(session_->user()));
    statusBar()->showMessage(QStringLiteral("已切换为 %1").arg(session_->user().userName),
                             StatusMessageMs);
}

void HostWindow::signOut()
{
    if (!session_ || !session_->signedIn() || !closeFormsAsking())
        return;
    session_->signOut();
    // An empty address and a blank operator replace what the library was given at sign-in.
    library_.init(qApp, screen(), QByteArray(), encodeRunParams(HostOperator()));
    sessionChanged();
    statusBar()->showMessage(QStringLiteral("已注销，可用“文件－切换用户”重新登录。"),
                             StatusMessageMs);
}

void HostWindow::closeAllForms()
{
    while (tabForms->count() > StartPageIndex + 1) {
        QPointer<QWidget> form = tabForms->widget(tabForms->count() - 1);
        // removeTab() takes the page out without deleting it, so the delete has to follow. Nobody
        // is asked here, unlike in closeFormsAsking(); the count falls by one each round until
        // only the start page is left.
        tabForms->removeTab(tabForms->count() - 1);
        delete form.data();
    }
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application sees the events of all its objects in the main thread, so the
    // cheap tests come first; the cast is valid only after the type test.
    if (watched == qApp && event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == BusyTextProperty)
        showBusyText(qApp->property(BusyTextProperty).toString());
    return QMainWindow::eventFilter(watched, event);
}

void HostWindow::showBusyText(const QString& text)
{
    // Shown without a time limit, so the text stays until another message replaces it or the
    // property becomes empty.
    statusBar()->showMessage(text.isEmpty() ? QStringLiteral("就绪") : text);
}

void HostWindow::reportError(const QString& message)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    // The status bar forgets the message after ten seconds, while the pane keeps it with its time.
    edMessages->appendPlainText(QStringLiteral("%1  %2").arg(stamp, message));
    statusBar()->showMessage(message, StatusMessageMs);
}
