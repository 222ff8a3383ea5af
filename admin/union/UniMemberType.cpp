/*
 * Constructs the member type dialog, passing its parent to QDialog.
 */
#include "admin/union/UniMemberType.h"

TfrmUniMemberType::TfrmUniMemberType(QWidget* parent) : QDialog(parent) {}

TfrmUniMemberType::~TfrmUniMemberType() = default;
