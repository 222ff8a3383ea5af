#pragma once

#include "admin/common/look/ImageList.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <memory>

class ClientDataSet;
class QAbstractButton;
class QAbstractScrollArea;
class QComboBox;
class QTabWidget;
class QTableView;
class QTreeView;
class QWidget;
class TPageGuide;

// One named grid style: background colour and text colour ("宋体" 12 px throughout).
struct GridCellStyle {
    QColor color;
    QColor textColor;
};

// The editor look shared by every text editor.
struct EditorStyle {
    QString fontFamily;
    int fontPointSize = 9;
    QColor textColor;
    QString frameStyleSheet; // flat one-pixel frame for line and text editors
};

// The label look used by some grid columns.
struct LabelItemStyle {
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool raised = true;
    QColor shadowColor;
};

// The library's shared look and services, created at load time (before any application
// object exists: everything visual is built on first use) and destroyed at unload.
// It creates SoapCtrl and deletes it if it is still there.
class TData_Module : public QObject {
    Q_OBJECT
public:
    explicit TData_Module(QObject* parent = nullptr);
    ~TData_Module() override;

    // Puts the uniform look on form and everything below it (see DataModule.cpp for the
    // kinds, tested in order, first match only).
    void ApplyUniformStyle(QWidget* form);

    // The running program's folder, ending in "/". Nothing is written there: a real install
    // keeps it read-only and shares it between users.
    QString AppFolder() const;
    // The signed-in user's own data folder (QStandardPaths), ending in "/": the region cache
    // and the layout memory live in its TravoData folder.
    QString UserDataFolder() const;
    // Tests put the per-user files in a folder of their own; an empty folder restores the
    // user's data folder.
    void SetAppFolderForTests(const QString& folder);

    // Where the region cache (RegionCache) keeps the region table: TravoData/TravoRegion.dat
    // in the user's data folder.
    QString RegionCacheFile() const;

    // Styles.
    const GridCellStyle CellCanEdit;
    const GridCellStyle GridBackGround;
    const GridCellStyle GridBandBackGround;
    const GridCellStyle GridBandBackHead;
    const GridCellStyle GridContent;
    const GridCellStyle GridContentEven;
    const GridCellStyle GridContentOdd;
    const GridCellStyle GridFilterBox;
    const GridCellStyle GridFooter;
    const GridCellStyle GridGroup;
    const GridCellStyle GridGroupByBox;
    const GridCellStyle GridHeader;
    const GridCellStyle GridInactive;
    const GridCellStyle GridIncSearch;
    const GridCellStyle GridIndicator;
    const GridCellStyle GridPreview;
    const GridCellStyle GridSelection;

    // Style sheets built from the styles above.
    const QString TableSheet;
    const QString BandTableSheet;
    const QString TreeListSheet;
    const QString TabSheet;

    const EditorStyle EditStyle;
    const LabelItemStyle Label1Repository;

    // 0 unchecked box, 1 checked box, 2 disabled or pending (grey circle), 3 enabled (green
    // tick), 4 deleted or refused (red cross); 16x16.
    const ImageList StateImages;
    // 1 pixel wide, no pictures: for image combos that have no pictures of their own.
    const ImageList EmptyImage;

    static constexpr int HeaderHeight = 22;
    static constexpr int RowHeight = 20;
    static constexpr int DropDownItemHeight = 18;
    static constexpr int MemoMargin = 2;

    QFont uniformFont() const; // "宋体" 9 pt

private:
    void useUniformApplicationFont();
    void styleWidget(QWidget* widget);
    bool styleKnownKind(QWidget* widget);
    void styleTable(QTableView* view);
    void styleTreeList(QTreeView* view);
    void stylePageControl(QTabWidget* tabs);
    void styleEditor(QWidget* editor);
    void styleMemo(QAbstractScrollArea* memo);
    void styleComboBox(QComboBox* combo);
    void stylePager(TPageGuide* pager);
    QString m_dataFolderOverride;
};

extern TData_Module* Data_Module;

// Data_Module->ApplyUniformStyle(form), for brevity.
void ApplyUniformStyle(QWidget* form);
// Maps "宋体"/"SimSun"/"NSimSun" and "微软雅黑"/"Microsoft YaHei" to the CJK faces on the
// machine; runs once.
void InstallChineseFontSubstitutes();
