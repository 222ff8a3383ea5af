#include "admin/common/views/DataSetDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <climits>

namespace {

// Counts the 0 and # places after the dot, in the part before the first semicolon:
// "#,##0.00;-#,##0.00" gives 2, "0.0##" gives 3, "#,##0" gives 0. An empty format must be tested
// before the missing dot, or it would give 0 instead of 2.
int decimalsOf(const QString& format)
{
    const QString first = format.section(';', 0, 0);
    const qsizetype dot = first.indexOf('.');
    if (format.isEmpty())
        return 2;
    if (dot < 0)
        return 0;
    return int(first.mid(dot + 1).count('0') + first.mid(dot + 1).count('#'));
}

bool isEmptyValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

// A money editor that can hold no amount: an empty cell opens empty (not as 0.00, which
// leaving the cell would store) until the operator types.
class AmountEdit : public QDoubleSpinBox {
public:
    explicit AmountEdit(QWidget* parent) : QDoubleSpinBox(parent)
    {
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_empty = false; });
    }
    void setAmount(const QVariant& amount)
    {
        m_empty = isEmptyValue(amount);
        setValue(amount.toDouble());
        lineEdit()->setText(textFromValue(value()));
    }
    // Null when the operator left or made the text empty.
    QVariant amount() const { return cleanText().isEmpty() ? QVariant() : QVariant(value()); }

protected:
    QString textFromValue(double value) const override
    {
        return m_empty ? QString() : QDoubleSpinBox::textFromValue(value);
    }

private:
    bool m_empty = false;
};

bool sameAmount(const QVariant& stored, const QVariant& edited)
{
    if (isEmptyValue(stored) || isEmptyValue(edited))
        return isEmptyValue(stored) == isEmptyValue(edited);
    return qFuzzyCompare(1 + stored.toDouble(), 1 + edited.toDouble());
}

// A cell with both a check state and a display value is not check-only and takes Qt's ordinary
// path.
bool isCheckOnly(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).isValid() && index.data(Qt::DisplayRole).isNull();
}

QWidget* makeEditor(const GridColumn& column, QWidget* parent)
{
    switch (column.kind) {
    case GridColumn::Kind::ImageCombo: {
        auto* combo = new QComboBox(parent);
        for (const ImageComboItem& item : column.items)
            combo->addItem(item.icon, item.text, item.value);
        return combo;
    }
    case GridColumn::Kind::Date: {
        auto* edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    }
    case GridColumn::Kind::DateTime: {
        auto* edit = new QDateTimeEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return edit;
    }
    case GridColumn::Kind::Currency: {
        auto* spin = new AmountEdit(parent);
        spin->setDecimals(decimalsOf(column.displayFormat));
        spin->setRange(column.minimum, column.maximum);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return spin;
    }
    case GridColumn::Kind::Spin: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(int(qMax<double>(column.minimum, INT_MIN)),
                       int(qMin<double>(column.maximum, INT_MAX)));
        return spin;
    }
    case GridColumn::Kind::Memo:
        return new QPlainTextEdit(parent);
    case GridColumn::Kind::CheckBox:
        return nullptr;
    case GridColumn::Kind::Text:
        break;
    }
    auto* line = new QLineEdit(parent);
    if (column.maxLength > 0)
        line->setMaxLength(column.maxLength);
    return line;
}

} // namespace

DataSetDelegate::DataSetDelegate(ColumnLookup columns, QObject* parent)
    : QStyledItemDelegate(parent), m_columns(std::move(columns))
{
}

QWidget* DataSetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const GridColumn* column = m_columns(index.column());
    if (!column)
        return QStyledItemDelegate::createEditor(parent, option, index);
    QWidget* editor = makeEditor(*column, parent);
    // The editor lies over the painted cell, whose text could otherwise show through.
    if (editor)
        editor->setAutoFillBackground(true);
    // A choice takes effect at once, not when the cell is left.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        auto* self = const_cast<DataSetDelegate*>(this); // createEditor is const in Qt's API
        // activated comes only from the user's choice, not from setCurrentIndex, so filling the
        // combo in setEditorData commits nothing.
        connect(combo, &QComboBox::activated, self,
                [self, combo] { emit self->commitData(combo); });
    }
    return editor;
}

void DataSetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findData(value.toString()));
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        date->setDate(value.isNull() ? QDate::currentDate() : value.toDate());
    } else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor)) {
        dateTime->setDateTime(value.isNull() ? QDateTime::currentDateTime() : value.toDateTime());
    } else if (auto* money = dynamic_cast<AmountEdit*>(editor)) {
        money->setAmount(value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(value.toInt());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(value.toString());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void DataSetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const
{
    QVariant value;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        value = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    else if (auto* date = qobject_cast<QDateEdit*>(editor))
        value = date->date();
    else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor))
        value = dateTime->dateTime();
    else if (auto* money = dynamic_cast<AmountEdit*>(editor)) {
        value = money->amount();
        if (sameAmount(index.data(Qt::EditRole), value))
            return; // passing through a cell changes nothing
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor))
        value = qlonglong(spin->value());
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        value = memo->toPlainText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        value = line->text();
    else
        return QStyledItemDelegate::setModelData(editor, model, index);
    model->setData(index, value, Qt::EditRole);
}

void DataSetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    if (!isCheckOnly(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Measured while HasCheckIndicator is still set, because the style sizes the indicator from
    // that flag. Only the size is used below, not the position.
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    // Without the flag and the text, the item control draws just the cell itself and no second box
    // at the style's usual place. opt.checkState stays and is read below.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, focus
    QStyleOptionViewItem check = opt;
    check.rect = QRect(QPoint(0, 0), box.size());
    // A 16x16 box in a 100x20 cell at the origin lands at (42, 2).
    check.rect.moveCenter(option.rect.center());
    // The focus was already drawn for the whole cell, so the box must not draw its own.
    check.state &= ~QStyle::State_HasFocus;
    check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool DataSetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Cells with text, and check cells the model does not mark as checkable, keep Qt's standard
    // handling.
    if (!isCheckOnly(index) || !(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; // wait for release
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release must fall inside the cell, so dragging out before letting go cancels the
        // toggle.
        toggle =
            mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        return false;
    }
    if (!toggle)
        return false;
    // Anything but Checked, a partial state included, becomes Checked. The model's answer is
    // returned, so a refused change counts as an unhandled event.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
