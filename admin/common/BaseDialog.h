#pragma once

#include <QDialog>

class QShowEvent;

// The base of the dialogs: FormShow runs when the program shows the dialog (not when the
// window system shows it again), guarded, so a failed server call there is reported and
// the dialog still comes up.
class TBaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBaseDialog(QWidget* parent = nullptr);
    ~TBaseDialog() override;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void FormShow() {}
};
