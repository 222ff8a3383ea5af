/*
 * Paints a gradient title bar with a shadowed caption and turns clicks on it into one signal,
 * clicked(). The close button forwards its own click to the same signal, so a window connects once
 * for both. The bar closes nothing itself; what a click does is up to the receiver.
 */
#include "admin/common/forms/SkinTitle.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int TitleHeight = 25;
constexpr int LeftPart = 10;
constexpr int RightPart = 75;
const QColor TitleTop(0x3D, 0x7B, 0xE0);
const QColor TitleBottom(0x0B, 0x3D, 0x9E);
const QColor ShadowColor(Qt::darkBlue); // navy

// The close picture: a white cross, lighter when hovered, shifted when pressed.
const char* CloseButtonSheet =
    "QToolButton { border: 1px solid transparent; border-radius: 3px; color: white;"
    " background: transparent; font-weight: bold; }"
    "QToolButton:hover { border-color: white; background: rgba(255,255,255,60); }"
    "QToolButton:pressed { background: rgba(0,0,0,60); padding-top: 2px; }";
} // namespace

TSkinTitle::TSkinTitle(QWidget* parent)
    : QWidget(parent), m_hint(QStringLiteral("关闭")), m_closeButton(new QToolButton(this))
{
    setFixedHeight(TitleHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_closeButton->setText(QStringLiteral("×"));
    m_closeButton->setObjectName(QStringLiteral("FormTitleClose"));
    m_closeButton->setAccessibleName(m_hint);
    m_closeButton->setStyleSheet(QString::fromLatin1(CloseButtonSheet));
    m_closeButton->setFixedSize(21, 19);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    connect(m_closeButton, &QToolButton::clicked, this, &TSkinTitle::clicked);
}

void TSkinTitle::setCaption(const QString& caption)
{
    // An unchanged caption costs no repaint.
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(caption);
    update();
}

void TSkinTitle::setCanClose(bool canClose) { m_closeButton->setVisible(canClose); }

// isHidden() tells whether the button was hidden explicitly. isVisible() would also be false while
// the window itself is not shown yet.
bool TSkinTitle::CanClose() const { return !m_closeButton->isHidden(); }

QSize TSkinTitle::sizeHint() const { return {LeftPart + RightPart + 200, TitleHeight}; }

QFont TSkinTitle::captionFont() const
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

void TSkinTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, TitleTop);
    gradient.setColorAt(1, TitleBottom);
    painter.fillRect(rect(), gradient);

    painter.setFont(captionFont());
    // The caption keeps clear of the button: a bar 400 wide leaves 400 - 10 - 75 = 315 pixels for
    // the text.
    const QRect textRect(LeftPart, 0, width() - LeftPart - RightPart, height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The shadow goes first, one pixel right and down, so that the caption is painted over it.
    painter.setPen(ShadowColor);
    painter.drawText(textRect.translated(1, 1), flags, m_caption);
    painter.setPen(palette().color(QPalette::Base));
    painter.drawText(textRect, flags, m_caption);
}

void TSkinTitle::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TSkinTitle::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button both pressed and released inside the bar; dragging off before
    // the release cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void TSkinTitle::resizeEvent(QResizeEvent*)
{
    // Six pixels stay free at the right. With a width of 400 the button stands at x = 400 - 21 - 6
    // = 373 and y = (25 - 19) / 2 = 3.
    const int x = width() - m_closeButton->width() - 6;
    m_closeButton->move(x, (height() - m_closeButton->height()) / 2);
}
