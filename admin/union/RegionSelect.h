#pragma once

#include <QDialog>
#include <QString>

// Modal picker of one administrative region from the cached region tree.
// The opener may preset the search text, reads RegionId/RegionName/RegionCode on OK.
class TFrmRegionSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRegionSelect(QWidget* parent = nullptr);
    ~TFrmRegionSelect() override;

    // Text of edInformation; a non-empty text locates the first matching region on show.
    void setSearchText(const QString& text);
    QString searchText() const;

    // The chosen region; empty until a region is selected.
    QString RegionId;
    QString RegionName; // FULL_NAME
    QString RegionCode;
};
