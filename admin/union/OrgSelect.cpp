#include "admin/union/OrgSelect.h"

TFrmOrgSelect::TFrmOrgSelect(QWidget* parent) : QDialog(parent) {}

TFrmOrgSelect::~TFrmOrgSelect() = default;

void TFrmOrgSelect::setSearchText(const QString& /*text*/) {}

QString TFrmOrgSelect::searchText() const { return {}; }
