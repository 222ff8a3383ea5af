/*
 * Gives windows a common frame: a title bar on top, an empty content layout below it for the
 * window's own widgets, and guarded hooks for showing and closing. A click signalled by the title
 * bar goes through close() to closeEvent(), where FormCloseQuery() decides.
 */
#include "admin/common/forms/BaseForm.h"

#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/SkinTitle.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/views/ListLayout.h"

#include <QCloseEvent>
#include <QEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmBaseForm::TFrmBaseForm(QWidget* parent, Lifetime lifetime) : QWidget(parent)
{
    InstallChineseFontSubstitutes();
    if (lifetime == Lifetime::DeleteOnClose)
        setAttribute(Qt::WA_DeleteOnClose);
    resize(622, 400);
    ListLayout::keepSplitters(this); // where the operator left them, next time too
    // A child widget does not paint its own background by default, so without this the white set
    // below would not show when the form is embedded.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont baseFont(QStringLiteral("宋体"));
    // A pixel size keeps the text the same height whatever the screen's DPI.
    baseFont.setPixelSize(12);
    setFont(baseFont);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FormTitle = new TSkinTitle(this);
    FormTitle->setObjectName(QStringLiteral("FormTitle"));
    outer->addWidget(FormTitle, 0, Qt::AlignTop);
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    outer->addLayout(m_contentLayout, 1);

    connect(FormTitle, &TSkinTitle::clicked, this, &QWidget::close);
}

// Runs before QWidget deletes the children, while the window is still whole.
TFrmBaseForm::~TFrmBaseForm() { DisconnectChildrenFromForm(this); }

void TFrmBaseForm::setFormCaption(const QString& caption)
{
    setWindowTitle(caption);
    FormTitle->setCaption(caption);
}

void TFrmBaseForm::changeEvent(QEvent* event)
{
    // Keeps the title bar right for code that calls setWindowTitle() directly. The type is tested
    // first because palette and font changes arrive here too.
    if (event->type() == QEvent::WindowTitleChange && FormTitle)
        FormTitle->setCaption(windowTitle());
    QWidget::changeEvent(event);
}

void TFrmBaseForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window is spontaneous and skips FormShow(), but every show by the
    // program runs it again, so it must bear repeating.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TFrmBaseForm::closeEvent(QCloseEvent* event)
{
    // Starts as false so that a FormCloseQuery() that throws leaves the window open. Ignoring the
    // event also keeps a DeleteOnClose window from being deleted.
    bool may = false;
    RunGuarded([&] { may = FormCloseQuery(); });
    if (may)
        QWidget::closeEvent(event);
    else
        event->ignore();
}
