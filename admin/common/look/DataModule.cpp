/*
 * Holds the application's colours, fonts and style sheets and puts them on a form's widgets, and
 * also names the program and data folders. The constructor turns the cell styles into ready
 * sheets, installs the font substitutes and makes sure SoapCtrl exists. ApplyUniformStyle then
 * walks a form from its children down: styleWidget picks one treatment per widget by its class and
 * stops at composite controls. The free ApplyUniformStyle reaches the module through the global
 * Data_Module.
 */
#include "admin/common/look/DataModule.h"

#include "admin/common/look/TreeLineStyle.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/ItemHeightDelegate.h"
#include "admin/common/views/PageGuide.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

// While this is null the free ApplyUniformStyle does nothing and forms keep their platform look.
TData_Module* Data_Module = nullptr;

namespace {

const QColor WindowText(Qt::black);

GridCellStyle cell(const char* background, const QColor& text = WindowText)
{
    return {QColor(QString::fromLatin1(background)), text};
}

// HexRgb gives "#rrggbb" without alpha, a form style sheets accept: QColor(0x80, 0x80, 0x00)
// becomes "#808000".
QString css(const QColor& color) { return color.name(QColor::HexRgb); }

// The header's 10x22 background picture: a light blue gradient over the header colour,
// so that captions in window text read well.
QString headerPicture()
{
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #D2DEF2,"
                          " stop:1 #A9C0E6)");
}

QString headerSheet(const TData_Module& dm, const QString& headerClass)
{
    // One arg call fills all seven markers, so inserted text is not searched for markers again.
    // The order of the strings must match the numbers: %3 and %4 both take the indicator colour,
    // once for borders and once for the row header. In the first rule the later background, the
    // gradient, wins over the plain colour before it.
    return QStringLiteral(
               "%1::section { background-color: %2; background: %7; color: %5;"
               " border: 1px solid %3; padding: 0 3px; }"
               "QHeaderView::section:vertical { background-color: %4; color: %6; }"
               "QTableCornerButton::section { background-color: %4; border: 1px solid %3; }")
        .arg(headerClass, css(dm.GridHeader.color), css(dm.GridIndicator.color),
             css(dm.GridIndicator.color), css(dm.GridHeader.textColor),
             css(dm.GridIndicator.textColor), headerPicture());
}

QString viewSheet(const TData_Module& dm, const QString& viewClass)
{
    // The alternate colour shows only on views with alternating rows switched on, which styleTable
    // and styleTreeList both do.
    return QStringLiteral("%1 { background-color: %2; alternate-background-color: %3;"
                          " selection-background-color: %4; selection-color: %5;"
                          " gridline-color: #C8D0DC; color: %6; }")
        .arg(viewClass, css(dm.GridContent.color), css(dm.GridContentOdd.color),
             css(dm.GridSelection.color), css(dm.GridSelection.textColor),
             css(dm.GridContent.textColor));
}

QString tableSheet(const TData_Module& dm)
{
    return viewSheet(dm, QStringLiteral("QTableView"))
           + headerSheet(dm, QStringLiteral("QHeaderView"));
}

QString bandTableSheet(const TData_Module& dm)
{
    // Band headers are drawn by the banded view itself from the band styles.
    return tableSheet(dm)
           + QStringLiteral("QHeaderView[band=\"true\"]::section { background-color: %1;"
                            " color: black; }")
                 .arg(css(dm.GridBandBackHead.color));
}

QString treeListSheet(const TData_Module& dm)
{
    return viewSheet(dm, QStringLiteral("QTreeView"))
           + headerSheet(dm, QStringLiteral("QHeaderView"));
}

QString tabSheet()
{
    // The pane moves up one pixel so that its top border lies under the tabs. The selected tab has
    // no bottom border and the pane's white, so the two look joined.
    return QStringLiteral(
        "QTabWidget::pane { border: 1px solid #7F9DB9; top: -1px; background: white; }"
        "QTabBar::tab { background: #E4ECF7; border: 1px solid #7F9DB9; border-bottom: none;"
        " padding: 3px 12px; margin-right: 1px; }"
        "QTabBar::tab:selected { background: white; }"
        "QTabBar::tab:hover { background: #FED547; }");
}

// A 16x16 state picture: draw paints it on a clear, antialiased pixmap.
template <class Draw> QIcon statePicture(Draw draw)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return QIcon(pixmap);
}

QIcon checkBoxPicture(bool checked)
{
    return statePicture([checked](QPainter& p) {
        p.setPen(QPen(QColor(0x1C, 0x51, 0x80), 1));
        p.setBrush(Qt::white);
        // A one pixel pen centred on 2.5 covers exactly the pixel from 2 to 3, so the frame stays
        // sharp in spite of antialiasing.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        if (checked) {
            p.setPen(QPen(QColor(0x21, 0xA1, 0x21), 2));
            p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
        }
    });
}

QIcon enabledPicture()
{
    return statePicture([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0xA0, 0x3C));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
    });
}

QIcon disabledPicture()
{
    return statePicture([](QPainter& p) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
        p.setBrush(QColor(0xD8, 0xD8, 0xD8));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    });
}

QIcon deletedPicture()
{
    return statePicture([](QPainter& p) {
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

QList<QIcon> buildStatePictures()
{
    // Pixmaps need a QGuiApplication. Without one, as in a console program, the list is empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    // The windows draw their positive state (启用, 已发布) with 3, a pending one with 2.
    return {checkBoxPicture(false), checkBoxPicture(true), disabledPicture(), enabledPicture(),
            deletedPicture()};
}

// Qt knows the program's folder only once an application object exists. Before that the Linux link
// /proc/self/exe is resolved, so the module can be asked for paths early.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// Composite controls own their inner widgets (viewports, line edits, link buttons): the look
// is put on the control, not on its parts.
bool isCompositeControl(const QWidget* widget)
{
    // The pager is listed too, so the line edits and buttons inside it keep the look the pager
    // gives them.
    return qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const TPageGuide*>(widget);
}

} // namespace

void InstallChineseFontSubstitutes()
{
    // Both the constructor and each style pass call this; the static initialiser fills Qt's
    // process-wide substitution table just once. A substitute is used only where the named font is
    // not installed.
    static const bool installed = [] {
        const QStringList serif{QStringLiteral("Noto Serif CJK SC")};
        const QStringList sans{QStringLiteral("Noto Sans CJK SC")};
        QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
        QFont::insertSubstitutions(QStringLiteral("SimSun"), serif);
        QFont::insertSubstitutions(QStringLiteral("NSimSun"), serif);
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"), sans);
        QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), sans);
        return true;
    }();
    Q_UNUSED(installed);
}

// The sheets are built from *this while it is still being constructed. Members are initialised in
// the order the class declares them, so the colour styles must stay declared before TableSheet,
// BandTableSheet and TreeListSheet, or the sheets would read unset colours.
TData_Module::TData_Module(QObject* parent)
    : QObject(parent), CellCanEdit(cell("#FEEEC2")), GridBackGround(cell("#F8F9FC", Qt::gray)),
      GridBandBackGround(cell("#CAD3DD")), GridBandBackHead(cell("#A3AEC4")),
      GridContent(cell("#FFFFFF")), GridContentEven(cell("#FFFFFF")),
      GridContentOdd(cell("#F4F9FB")), GridFilterBox(cell("#FFFFD2")), GridFooter(cell("#CAD3DD")),
      GridGroup(cell("#F1EFE2")), GridGroupByBox(cell("#FED547")), GridHeader(cell("#316AC5")),
      GridInactive(cell("#ABC4FE")), GridIncSearch(cell("#FED547")), GridIndicator(cell("#A3AEC4")),
      GridPreview(cell("#FFFFFF")), GridSelection(cell("#ABC4FE")), TableSheet(tableSheet(*this)),
      BandTableSheet(bandTableSheet(*this)), TreeListSheet(treeListSheet(*this)),
      TabSheet(tabSheet()), EditStyle{QStringLiteral("宋体"), 9, WindowText,
                                      QStringLiteral("border: 1px solid #7F9DB9; padding: 1px;")},
      Label1Repository{Qt::AlignLeft | Qt::AlignVCenter, true, QColor(0x80, 0x80, 0x00)},
      StateImages(QSize(16, 16), buildStatePictures), EmptyImage(QSize(1, 16), nullptr)
{
    // Before any window asks for "宋体": Qt caches a face per font request, so a request
    // met before the substitutes exist keeps the fallback face for good.
    InstallChineseFontSubstitutes();
    // An existing SoapCtrl is kept, but the destructor deletes whichever object the pointer then
    // holds, so the module is its owner either way.
    if (!SoapCtrl)
        SoapCtrl = new TSoapCtrl;
}

TData_Module::~TData_Module()
{
    // Unloading destroys SoapCtrl first; this covers every other way out.
    delete SoapCtrl;
    // Cleared so that a module constructed later makes a new one instead of using the deleted
    // object.
    SoapCtrl = nullptr;
}

QFont TData_Module::uniformFont() const
{
    QFont font(EditStyle.fontFamily);
    font.setPointSize(EditStyle.fontPointSize);
    return font;
}

// ---- ApplyUniformStyle -----------------------------------------------------------------------

void TData_Module::ApplyUniformStyle(QWidget* form)
{
    // The form itself gets only the font; the kinds are applied to its children. Widgets added
    // after this call are not styled, so a window builds its controls first. The substitutes come
    // before the first font request.
    if (!form)
        return;
    InstallChineseFontSubstitutes();
    useUniformApplicationFont();
    form->setFont(uniformFont());
    // children() also lists layouts, actions and other plain objects, which the cast skips.
    for (QObject* child : form->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            styleWidget(widget);
    }
}

// Under a style sheet Qt drops a widget's own font whenever an ancestor's sheet is set
// again and falls back to the application's, not the parent's: so the application font is
// the uniform one too, and no widget can end up in another face.
void TData_Module::useUniformApplicationFont()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QFont font = uniformFont();
    // Setting the application font sends change events to the widgets, so it is skipped when
    // nothing would change.
    if (QApplication::font() != font)
        QApplication::setFont(font);
}

void TData_Module::styleWidget(QWidget* widget)
{
    // A container such as a tab widget gets its own look and is then searched further, so controls
    // on its pages are reached. A view or an editor ends the descent.
    styleKnownKind(widget);
    if (isCompositeControl(widget))
        return;
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            styleWidget(childWidget);
    }
}

// The kinds in test order; the first that matches applies.
bool TData_Module::styleKnownKind(QWidget* widget)
{
    // The result tells whether a kind matched; styleWidget does not use it and decides by
    // isCompositeControl whether to go deeper. Plain panels and labels match nothing and keep the
    // inherited font.
    if (auto* table = qobject_cast<QTableView*>(widget)) {
        styleTable(table);
        return true;
    }
    if (auto* tree = qobject_cast<QTreeView*>(widget)) {
        styleTreeList(tree);
        return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        stylePageControl(tabs);
        return true;
    }
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
        || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QAbstractSpinBox*>(widget)) {
        styleEditor(widget);
        return true;
    }
    if (qobject_cast<QAbstractButton*>(widget)) {
        // Buttons keep the platform's own look.
        return true;
    }
    if (auto* pager = qobject_cast<TPageGuide*>(widget)) {
        stylePager(pager);
        return true;
    }
    return false;
}

// A view marked with the dynamic property "bandedView" gets the banded sheet.
void TData_Module::styleTable(QTableView* view)
{
    // Read at this moment, so a view has to carry the property before the style pass.
    const bool banded = view->property("bandedView").toBool();
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(banded ? BandTableSheet : TableSheet);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setFixedHeight(HeaderHeight);
    view->horizontalHeader()->setSectionsMovable(true);
    view->horizontalHeader()->setHighlightSections(false); // one caption weight always
    QHeaderView* rows = view->verticalHeader();
    // Without this the header's own minimum, taken from font and style, could hold rows above
    // RowHeight.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    // Rows of a banded view cannot be dragged to another height.
    if (banded)
        rows->setSectionResizeMode(QHeaderView::Fixed);
}

void TData_Module::styleTreeList(QTreeView* view)
{
    view->setFrameShape(QFrame::NoFrame);
    // The property records that the line style is in place, so styling a form twice does not
    // create a second style object. setStyle takes no ownership, hence the view as parent.
    if (!view->property("dottedTreeLines").toBool()) {
        auto* lines = new TreeLineStyle;
        lines->setParent(view);
        view->setStyle(lines);
        view->setProperty("dottedTreeLines", true);
    }
    view->setStyleSheet(TreeListSheet);
    view->setAlternatingRowColors(true);
    view->setRootIsDecorated(true);
    if (!view->uniformRowHeights()) {
        view->setUniformRowHeights(true); // rows may not be resized
        view->doItemsLayout(); // rows laid out before the change vanish otherwise
    }
    view->header()->setSectionsMovable(true);
    view->header()->setFixedHeight(HeaderHeight);
    view->header()->setHighlightSections(false);
}

void TData_Module::stylePageControl(QTabWidget* tabs)
{
    tabs->setStyleSheet(TabSheet);
    // Document mode would leave out the frame around the pages, and with it the pane rule of
    // TabSheet.
    tabs->setDocumentMode(false);
}

void TData_Module::styleEditor(QWidget* editor)
{
    editor->setFont(uniformFont());
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, EditStyle.textColor);
    editor->setPalette(pal);
    // An editor with a sheet of its own keeps it. Combo and spin boxes are left out here and keep
    // their native frame, but still get font and text colour.
    if ((qobject_cast<QLineEdit*>(editor) || qobject_cast<QTextEdit*>(editor)
         || qobject_cast<QPlainTextEdit*>(editor))
        && editor->styleSheet().isEmpty()) {
        editor->setStyleSheet(EditStyle.frameStyleSheet);
    }
    // Of the editor kinds only the two text edits are scroll areas, so line edits and combo boxes
    // pass by.
    if (auto* memo = qobject_cast<QAbstractScrollArea*>(editor))
        styleMemo(memo);

    // Tested before the general combo box, so an image combo takes this branch and skips
    // styleComboBox. The delegate is parented to the combo because Qt's views do not own their
    // delegates.
    if (auto* imageCombo = qobject_cast<ImageComboBox*>(editor)) {
        imageCombo->setItemDelegate(new ItemHeightDelegate(DropDownItemHeight, imageCombo));
        // A combo without pictures borrows the module's one EmptyImage by pointer; pictures a
        // window has already set are kept.
        if (!imageCombo->images())
            imageCombo->setImages(&EmptyImage);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        styleComboBox(combo);
    } else if (auto* dateEdit = qobject_cast<QDateEdit*>(editor)) {
        dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd")); // typed through the mask
    }
}

// Scroll bars only when the text overflows; the narrow margin keeps one line of a small
// memo from counting as overflow.
void TData_Module::styleMemo(QAbstractScrollArea* memo)
{
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The margin belongs to the document, and the scroll area base offers no access to it, so both
    // text classes are tried.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(memo))
        plain->document()->setDocumentMargin(MemoMargin);
    else if (auto* rich = qobject_cast<QTextEdit*>(memo))
        rich->document()->setDocumentMargin(MemoMargin);
}

void TData_Module::styleComboBox(QComboBox* combo)
{
    combo->setItemDelegate(new ItemHeightDelegate(DropDownItemHeight, combo));
    // A combo that is not editable has no line edit to hold a completer.
    if (combo->isEditable())
        combo->setCompleter(nullptr); // no incremental search
}

void TData_Module::stylePager(TPageGuide* pager)
{
    // Reset comes first so that the settings below are the ones that stand. The page size must be
    // one of the offered sizes, here 50 out of 50, 100 and 200. A window wanting other values sets
    // them after the style pass.
    pager->Reset();
    pager->SetPageSizeSet(QStringLiteral("50,100,200"));
    pager->SetPageSize(50);
    pager->SetShowAllLimit(1000);
}

void ApplyUniformStyle(QWidget* form)
{
    if (!Data_Module)
        return;
    Data_Module->ApplyUniformStyle(form);
}

// ---- files -----------------------------------------------------------------------------------

QString TData_Module::AppFolder() const
{
    QString folder = executableFolder();
    // Callers append file names directly, so the result ends in a slash: "/opt/app" becomes
    // "/opt/app/", while the root "/" is left as it is.
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString TData_Module::UserDataFolder() const
{
    QString folder = m_dataFolderOverride;
    // A non-empty override wins. AppDataLocation is built from the application's name, so without
    // an application object the generic data folder with a fixed subfolder takes its place. The
    // path is only put together here; the folder is not created.
    if (folder.isEmpty())
        folder = QCoreApplication::instance()
                     ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                     : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/travo");
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

// Redirects UserDataFolder and what is built on it; AppFolder still gives the program's own
// folder. An empty string restores the default.
void TData_Module::SetAppFolderForTests(const QString& folder) { m_dataFolderOverride = folder; }

QString TData_Module::RegionCacheFile() const
{
    // With the override "/tmp/t" this gives "/tmp/t/TravoData/TravoRegion.dat". UserDataFolder
    // supplies the slash between the parts.
    return UserDataFolder() + QStringLiteral("TravoData/TravoRegion.dat");
}
