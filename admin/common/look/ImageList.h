#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

#include <functional>

// A fixed-size list of pictures, built on first use (no pixmaps may exist before the
// application object does).
class ImageList {
public:
    using Builder = std::function<QList<QIcon>()>;
    ImageList(QSize size, Builder builder);

    QSize size() const { return m_size; }
    int count() const;
    QIcon icon(int index) const; // null icon when out of range
    const QList<QIcon>& icons() const;

private:
    QSize m_size;
    Builder m_builder;
    mutable QList<QIcon> m_icons;
    mutable bool m_built = false;
};
