/*
 * Checks the helpers that dialogs use for their buttons and for the Enter key. A button made from
 * an action runs that action and follows its enabled state, and a button bar keeps its left and
 * right groups apart with a stretch. IsEnterKey tells a press of Enter from other events.
 */
#include "admin/common/forms/FormWidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

TEST(FormWidgets, ActionButtonRunsItsActionAndFollowsItsEnabledState)
{
    QWidget form;
    QAction* action = NamedAction("ActionDelete", QStringLiteral("删除"), &form);
    EXPECT_EQ(action->objectName(), QStringLiteral("ActionDelete"));
    EXPECT_EQ(action->parent(), &form);
    // Disabled before the button exists, so the check below covers the state taken over at
    // creation and not just later changes.
    action->setEnabled(false);
    QPushButton* button = ActionButton(action, &form);
    EXPECT_EQ(button->objectName(), QStringLiteral("BtnActionDelete"));
    EXPECT_EQ(button->text(), QStringLiteral("删除"));
    EXPECT_FALSE(button->autoDefault());
    EXPECT_FALSE(button->isEnabled()) << "starts as the action is";
    action->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    QSignalSpy triggered(action, &QAction::triggered);
    button->click();
    EXPECT_EQ(triggered.count(), 1);
    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
}

TEST(FormWidgets, ButtonBarPutsAStretchBetweenTheLeftAndTheRightButtons)
{
    QWidget form;
    QPushButton* save = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), &form);
    QPushButton* close = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), &form);
    QPushButton* help = PlainButton(QStringLiteral("帮助"), QStringLiteral("BtnHelp"), &form);
    EXPECT_EQ(save->objectName(), QStringLiteral("BtnSave"));
    EXPECT_FALSE(save->autoDefault());
    // The form has no layout yet, so the bar becomes its layout. The four items are save, the
    // stretch, close and help.
    QHBoxLayout* bar = ButtonBar({save}, {close, help}, QMargins(8, 6, 8, 6), &form);
    EXPECT_EQ(form.layout(), bar);
    ASSERT_EQ(bar->count(), 4);
    EXPECT_EQ(bar->itemAt(0)->widget(), save);
    EXPECT_NE(bar->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(bar->stretch(1), 1);
    EXPECT_EQ(bar->itemAt(2)->widget(), close);
    EXPECT_EQ(bar->itemAt(3)->widget(), help);
    EXPECT_EQ(bar->contentsMargins(), QMargins(8, 6, 8, 6));

    // Without a parent the bar belongs to the caller, hence the unique_ptr. The stretch is there
    // even when the left group is empty.
    std::unique_ptr<QHBoxLayout> loose(ButtonBar({}, {help}));
    ASSERT_EQ(loose->count(), 2);
    EXPECT_NE(loose->itemAt(0)->spacerItem(), nullptr);
}

TEST(FormWidgets, EnterKeyIsReturnOrEnterPressed)
{
    struct Case {
        QEvent::Type type;
        int key;
        bool enter;
    };
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter. A release does not
    // count, so one keystroke is not handled twice.
    for (const Case& c :
         {Case{QEvent::KeyPress, Qt::Key_Return, true}, Case{QEvent::KeyPress, Qt::Key_Enter, true},
          Case{QEvent::KeyPress, Qt::Key_Tab, false},
          Case{QEvent::KeyRelease, Qt::Key_Return, false}}) {
        const QKeyEvent event(c.type, c.key, Qt::NoModifier);
        EXPECT_EQ(IsEnterKey(&event), c.enter) << c.type << ' ' << c.key;
    }
    // This is no QKeyEvent, so the type has to be looked at before the event is read as one.
    const QEvent other(QEvent::FocusIn);
    EXPECT_FALSE(IsEnterKey(&other));
}
