/*
 * A combo box whose items carry a string value and an image index. Icons are looked up by index in
 * refreshIcons(), so items and images can be set in either order.
 */
#include "admin/common/views/ImageComboBox.h"

#include "admin/common/look/ImageList.h"

namespace {
// One past Qt::UserRole, where addItem keeps the value.
constexpr int ImageIndexRole = Qt::UserRole + 1;
}

ImageComboBox::ImageComboBox(QWidget* parent) : QComboBox(parent) { }

void ImageComboBox::addValueItem(const QString& description, const QString& value, int imageIndex)
{
    addItem(description, value);
    setItemData(count() - 1, imageIndex, ImageIndexRole);
    refreshIcons();
}

QString ImageComboBox::value() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

// An unknown value gives -1, so nothing is selected and value() returns a null string.
void ImageComboBox::setValue(const QString& value) { setCurrentIndex(findData(value)); }

void ImageComboBox::showPopup()
{
    emit popupAboutToShow();
    QComboBox::showPopup();
}

void ImageComboBox::setImages(const ImageList* images)
{
    // Only the pointer is kept, so the list must outlive its use here.
    m_images = images;
    if (m_images)
        setIconSize(m_images->size());
    refreshIcons();
}

void ImageComboBox::refreshIcons()
{
    for (int i = 0; i < count(); ++i) {
        const int index = itemData(i, ImageIndexRole).toInt();
        setItemIcon(i, m_images ? m_images->icon(index) : QIcon());
    }
}
