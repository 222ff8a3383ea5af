/*
 * Constructs the region picker as a plain QDialog, handing its parent to the base.
 */
#include "admin/union/RegionSelect.h"

TFrmRegionSelect::TFrmRegionSelect(QWidget* parent) : QDialog(parent) {}

TFrmRegionSelect::~TFrmRegionSelect() = default;

void TFrmRegionSelect::setSearchText(const QString& /*text*/) {}

QString TFrmRegionSelect::searchText() const { return {}; }
