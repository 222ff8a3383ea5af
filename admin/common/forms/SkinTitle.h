#pragma once

#include <QWidget>

class QToolButton;

// The painted title bar at the top of every registered window: bold caption with a navy
// shadow and a close button. A click anywhere on it (or on the button) raises clicked().
class TSkinTitle : public QWidget {
    Q_OBJECT
public:
    explicit TSkinTitle(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void setCanClose(bool canClose);
    bool CanClose() const;
    QString Hint() const { return m_hint; } // kept, not shown as a tool tip
    QToolButton* closeButton() const { return m_closeButton; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont captionFont() const;

    QString m_caption;
    QString m_hint;
    QToolButton* m_closeButton = nullptr;
    bool m_pressed = false;
};
