#pragma once

#include <QComboBox>
#include <QVariant>

class ImageList;

// A drop-down of (description, value, picture) items: the image combo of the workbench.
class ImageComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ImageComboBox(QWidget* parent = nullptr);

    void addValueItem(const QString& description, const QString& value, int imageIndex = -1);
    QString value() const; // value of the chosen item, "" when none
    void setValue(const QString& value); // no item chosen when absent

    void setImages(const ImageList* images);
    const ImageList* images() const { return m_images; }

    void showPopup() override;

signals:
    // Just before the list drops down, also while it has no items (Qt then shows nothing),
    // so a list read on first use can be filled here.
    void popupAboutToShow();

private:
    void refreshIcons();

    const ImageList* m_images = nullptr;
};
