/*
 * Takes over the branch indicator primitive and passes the rest to the base style, drawing from
 * the option's state flags: dotted connectors first, then the filled expander box over them.
 */
#include "admin/common/look/TreeLineStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace {
constexpr int BoxSize = 9;
}

TreeLineStyle::TreeLineStyle() = default;

void TreeLineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    if (element == PE_IndicatorBranch) {
        drawBranch(option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TreeLineStyle::drawBranch(const QStyleOption* option, QPainter* painter) const
{
    const QRect r = option->rect;
    const QPoint c = r.center();
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::Dark), 1, Qt::DotLine));
    if (option->state & State_Item) {
        painter->drawLine(c.x(), c.y(), r.right(), c.y());
        painter->drawLine(c.x(), r.top(), c.x(), c.y());
    }
    // A further sibling carries the vertical line on to the bottom edge, where the next row's cell
    // continues it.
    if (option->state & State_Sibling)
        painter->drawLine(c.x(), r.top(), c.x(), r.bottom());
    if (option->state & State_Children) {
        // A one-pixel outline covers one pixel more than the rectangle's size, so 8 gives a
        // 9-pixel box from c - 4 to c + 4.
        const QRect box(c.x() - BoxSize / 2, c.y() - BoxSize / 2, BoxSize - 1, BoxSize - 1);
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->setBrush(option->palette.color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(option->palette.color(QPalette::Text));
        painter->drawLine(box.left() + 2, c.y(), box.right() - 2, c.y());
        // A closed node gets the upright stroke too, turning the minus into a plus.
        if (!(option->state & State_Open))
            painter->drawLine(c.x(), box.top() + 2, c.x(), box.bottom() - 2);
    }
    painter->restore();
}
