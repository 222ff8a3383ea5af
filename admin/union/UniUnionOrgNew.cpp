#include "admin/union/UniUnionOrgNew.h"

TFrmUniUnionOrgNew::TFrmUniUnionOrgNew(QWidget* parent) : QDialog(parent) {}

TFrmUniUnionOrgNew::~TFrmUniUnionOrgNew() = default;
