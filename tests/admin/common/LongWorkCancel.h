#pragma once

#include "admin/common/server/LongWork.h"
#include "tests/support/OperatorInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// What the long-work box showed before its 取消 was clicked.
struct CancelBoxSeen {
    QString title;
    QString text;
};

// Runs work (an input event that starts a slow query) and clicks 取消 in the long-work box
// once it shows. A failure when no box offers 取消 within half a minute.
inline CancelBoxSeen CancelWhenAsked(const std::function<void()>& work)
{
    CancelBoxSeen seen;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() != QLatin1String(LongWork::CancelBoxName) || !top->isVisible())
                continue;
            poll.stop();
            seen.title = top->windowTitle();
            seen.text = top->findChild<QLabel*>(QStringLiteral("lblWork"))->text();
            OperatorInput::clickButton(
                top->findChild<QPushButton*>(QLatin1String(LongWork::CancelButtonName)));
            return;
        }
        if (clock.elapsed() > 30000) {
            poll.stop();
            ADD_FAILURE() << "no box offered 取消";
        }
    });
    poll.start();
    work();
    return seen;
}

// Makes every read of table run until it is stopped: the table goes behind a view that also
// counts every triple of regions. undo() puts the table back.
struct EndlessTable {
    QString table;
    QString sql() const
    {
        return QStringLiteral("ALTER TABLE %1 RENAME TO %1_KEPT;"
                              " CREATE VIEW %1 AS SELECT * FROM %1_KEPT WHERE"
                              " (SELECT COUNT(*) FROM BAS_REGION A, BAS_REGION B, BAS_REGION C)"
                              " >= 0")
            .arg(table);
    }
    QString undo() const
    {
        return QStringLiteral("DROP VIEW %1; ALTER TABLE %1_KEPT RENAME TO %1").arg(table);
    }
};
