#pragma once

#include <QProxyStyle>

// Draws a tree list's branches as dotted lines with +/- boxes, which the platform style
// leaves out.
class TreeLineStyle : public QProxyStyle {
public:
    TreeLineStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    void drawBranch(const QStyleOption* option, QPainter* painter) const;
};
