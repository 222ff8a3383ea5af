#pragma once

#include <QDialog>
#include <QSize>

class QShowEvent;

// The base of the dialogs. The constructor sets the caption, the dialog flags (title bar with
// the system menu and a close button) and the client size; the first time the program shows
// the dialog it applies the uniform look, centres it on its screen and runs FormShow()
// guarded, so a failed server call there is reported and the dialog still comes up. Shows
// by the window system (after a minimise, say) run nothing.
class TBaseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Border { Fixed, Sizeable };

    explicit TBaseDialog(QWidget* parent = nullptr);
    TBaseDialog(QWidget* parent, const QString& caption, QSize clientSize,
                Border border = Border::Fixed);
    ~TBaseDialog() override;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void FormShow() { }

private:
    bool m_shownOnce = false;
    bool m_skeleton = false;
};
