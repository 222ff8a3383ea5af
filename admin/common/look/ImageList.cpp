/*
 * Calls the builder on the first request for the pictures and keeps its list, so the count and the
 * single lookups through icons() reuse it.
 */
#include "admin/common/look/ImageList.h"

ImageList::ImageList(QSize size, Builder builder) : m_size(size), m_builder(std::move(builder)) { }

const QList<QIcon>& ImageList::icons() const
{
    if (!m_built) {
        m_built = true;
        if (m_builder)
            m_icons = m_builder();
    }
    return m_icons;
}

int ImageList::count() const { return icons().size(); }

QIcon ImageList::icon(int index) const
{
    const QList<QIcon>& all = icons();
    return index >= 0 && index < all.size() ? all.at(index) : QIcon();
}
