#pragma once

#include <QWidget>

class TSkinTitle;
class QVBoxLayout;

// The base of every registered window: 622x400 white client area, "宋体" 12 px, and the
// title bar FormTitle that always shows the window caption and closes the window on a click.
// Derived windows put their content into contentLayout() (below the title bar), call
// setFormCaption() and then ApplyUniformStyle(this) in their constructor.
class TFrmBaseForm : public QWidget {
    Q_OBJECT
public:
    // Registered windows free themselves when closed; a dialog built on this base (the group
    // product dialog) is freed by its opener.
    enum class Lifetime { DeleteOnClose, OwnedByOpener };

    explicit TFrmBaseForm(QWidget* parent = nullptr, Lifetime lifetime = Lifetime::DeleteOnClose);
    ~TFrmBaseForm() override;

    // Sets the window title and the title bar caption (they are also kept in sync when
    // setWindowTitle() is called directly).
    void setFormCaption(const QString& caption);
    QString formCaption() const { return windowTitle(); }

    QString FormParam() const { return m_formParam; }
    void SetFormParam(const QString& value) { m_formParam = value; }

    TSkinTitle* FormTitle = nullptr;

protected:
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Asked, guarded, before the window closes by any way (its own button, the title bar, the
    // host's tab or the host's exit); false keeps it open. A window with unsaved changes asks
    // the operator here. A failure keeps the window open.
    virtual bool FormCloseQuery() { return true; }
    // Runs, guarded, each time the program shows the window (not when the window system
    // shows it again).
    virtual void FormShow() { }

private:
    QString m_formParam;
    QVBoxLayout* m_contentLayout = nullptr;
};
