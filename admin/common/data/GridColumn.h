#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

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
    GridColumn& setEditable(bool on = true)
    {
        editable = on;
        return *this;
    }
    GridColumn& setVisible(bool on)
    {
        visible = on;
        return *this;
    }
    GridColumn& setFocusable(bool on)
    {
        focusable = on;
        return *this;
    }
    GridColumn& setAlignment(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }
    GridColumn& centred()
    {
        alignment = Qt::AlignCenter;
        return *this;
    }
    GridColumn& setDisplayFormat(const QString& f)
    {
        displayFormat = f;
        return *this;
    }
    GridColumn& setRange(double lo, double hi)
    {
        minimum = lo;
        maximum = hi;
        return *this;
    }
    GridColumn& setMaxLength(int n)
    {
        maxLength = n;
        return *this;
    }
    GridColumn& canEditStyle()
    {
        contentStyle = ContentStyle::CellCanEdit;
        return *this;
    }

    const ImageComboItem* itemFor(const QString& value) const
    {
        for (const ImageComboItem& item : items)
            if (item.value == value)
                return &item;
        return nullptr;
    }
};
