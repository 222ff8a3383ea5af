#pragma once

#include "tests/support/OperatorInput.h"
#include "tests/support/WindowFixture.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <ostream>

// Failures print texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

// The base of the operator-task suites: a real server on the demo platform, signed in as its
// operators' administrator ("admin", as the workbench's run command signs in), and the window
// under test shown at a working size. Tasks drive it only through OperatorInput and end by
// reading the database with scalar or storedRows.
//
//     class AfficheTasks : public OperatorFixture { };
//     TEST_F(AfficheTasks, WriteAndPublish) {
//         auto* form = show(std::make_unique<TFrmSysAffiche>());
//         OperatorInput::clickButton(button(form, "查询"));
//         ...
//     }
class OperatorFixture : public WindowFixture {
protected:
    OperatorFixture() : WindowFixture({}, "demo") { }
    void SetUp() override;
    void TearDown() override;

    // Takes the window, shows it at 1200 × 800 and keeps it until the test ends (or until it
    // closes itself, when it frees itself as in the host).
    template <class Form> Form* show(std::unique_ptr<Form> form)
    {
        Form* shown = form.get();
        adopt(std::move(form));
        return shown;
    }
    // A one-value answer of the database as text ("" for none or null).
    QString text(const QString& sql) const { return scalar(sql).toString(); }

private:
    void adopt(std::unique_ptr<QWidget> form);
    QPointer<QWidget> m_form;
};
