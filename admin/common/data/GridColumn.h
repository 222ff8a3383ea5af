#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <type_traits>

// One step of a fluent declaration (column and record field tables): sets one member and
// hands the declaration back for the next step.
template <class T, class M> T& setMember(T& declared, M T::*member, std::type_identity_t<M> value)
{
    declared.*member = std::move(value);
    return declared;
}

// One item of an image combo column: the stored value, the text shown, an optional picture.
struct ImageComboItem {
    QString value;
    QString text;
    QIcon icon;
};

// A grid or tree-list column, declared as data by the window that shows it.
struct GridColumn {
    enum class Kind { Text, CheckBox, ImageCombo, Date, DateTime, Currency, Spin, Memo };
    enum class ContentStyle { Default, CellCanEdit };

    QString caption;
    QString field;
    Kind kind = Kind::Text;
    bool editable = false;
    bool visible = true;
    bool focusable = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0; // 0: let the view decide
    ContentStyle contentStyle = ContentStyle::Default;

    // CheckBox: the stored texts; null and any other value show unchecked.
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
    // ImageCombo: value -> text (+ picture); an unknown value shows as it is.
    QList<ImageComboItem> items;
    // Currency: "0.00", ",0.00", "¥,0.00", ",0.00;;": text before the digits is a prefix, ","
    // groups thousands, the places after "." are the decimals; optional negative and zero
    // sections follow after ";" (an empty section falls back to the first).
    QString displayFormat;
    // Spin and Currency limits; maxLength limits typed text (0: none).
    double minimum = 0;
    double maximum = 2147483647.0;
    int maxLength = 0;

    // The background of the CellCanEdit content style.
    static QColor cellCanEditColor() { return QColor(0xFE, 0xEE, 0xC2); }

    // Fluent setters keep column tables in windows one line per column.
    static GridColumn text(const QString& caption, const QString& field, int width = 0)
    {
        GridColumn c;
        c.caption = caption;
        c.field = field;
        c.width = width;
        return c;
    }
    static GridColumn checkBox(const QString& caption, const QString& field, int width = 0)
    {
        GridColumn c = text(caption, field, width);
        c.kind = Kind::CheckBox;
        c.alignment = Qt::AlignCenter;
        return c;
    }
    static GridColumn imageCombo(const QString& caption, const QString& field,
                                 QList<ImageComboItem> items, int width = 0)
    {
        GridColumn c = text(caption, field, width);
        c.kind = Kind::ImageCombo;
        c.items = std::move(items);
        return c;
    }
    static GridColumn ofKind(Kind kind, const QString& caption, const QString& field, int width = 0)
    {
        GridColumn c = text(caption, field, width);
        c.kind = kind;
        return c;
    }
    GridColumn& setEditable(bool on = true) { return setMember(*this, &GridColumn::editable, on); }
    GridColumn& setVisible(bool on) { return setMember(*this, &GridColumn::visible, on); }
    GridColumn& setFocusable(bool on) { return setMember(*this, &GridColumn::focusable, on); }
    GridColumn& setAlignment(Qt::Alignment a)
    {
        return setMember(*this, &GridColumn::alignment, a);
    }
    GridColumn& centred() { return setMember(*this, &GridColumn::alignment, Qt::AlignCenter); }
    GridColumn& setDisplayFormat(const QString& f)
    {
        return setMember(*this, &GridColumn::displayFormat, f);
    }
    GridColumn& setRange(double lo, double hi)
    {
        minimum = lo;
        maximum = hi;
        return *this;
    }
    GridColumn& setMaxLength(int n) { return setMember(*this, &GridColumn::maxLength, n); }
    GridColumn& canEditStyle()
    {
        return setMember(*this, &GridColumn::contentStyle, ContentStyle::CellCanEdit);
    }

    const ImageComboItem* itemFor(const QString& value) const
    {
        for (const ImageComboItem& item : items)
            if (item.value == value)
                return &item;
        return nullptr;
    }
};
