#pragma once

#include "tests/support/WindowFixture.h"

#include <QString>
#include <QStringList>

#include <memory>

class ClientDataSet;
class DataGridView;
class DateEdit;
class QLineEdit;
class QTabWidget;
class TFrmTraRollBack;
class TPageGuide;

// The rollback window over orders, deliveries and returns in every state its pages tell
// apart, dated relative to today so that the default week holds some and not others:
//
//   orders (buyer, sender, days ago): DD001 中山一院/广药 2d, two open items; DD002 ABC国际医院/
//   Bayer 3d, two open items; DD003 中山一院 1d, delivered; DD004 20d, open; DD005 deleted;
//   DD006 2d, one item deleted, one open; DD007 10d and DD008 30d, delivered.
//   receipts: SD1 (DD003, 1d, invoice open), SD2 (DD007, 2d, invoice accepted), SD3 (DD008,
//   30d), SD4 sent but not accepted, SD5 deleted.
//   returns: R1 on SD1 unanswered (1d), R2 on SD2 confirmed (2d), R3 on SD3 refused and
//   invoiced (2d), R4 on SD1 unanswered (40d), R5 deleted.
class RollBackFixture : public WindowFixture {
protected:
    RollBackFixture();
    void TearDown() override;

    void open();
    // Switches to the page (0 orders, 1 returns, 2 receipts) and presses its query button.
    void query(int page);
    // A field's texts over the loaded rows.
    static QStringList column(const ClientDataSet* dataSet, const QString& field);

    std::unique_ptr<TFrmTraRollBack> window;
    QTabWidget* pages = nullptr;
    ClientDataSet* cdsBuyerOrder = nullptr;
    ClientDataSet* cdsReturn = nullptr;
    ClientDataSet* cdsReceive = nullptr;
    TPageGuide* PageGuide1 = nullptr;
    TPageGuide* PageGuide2 = nullptr;
    TPageGuide* PageGuide3 = nullptr;
};
