#include "admin/union/UniUnionOrgEdit.h"

TFrmUniUnionOrgEdit::TFrmUniUnionOrgEdit(QWidget* parent) : QDialog(parent) {}

TFrmUniUnionOrgEdit::~TFrmUniUnionOrgEdit() = default;

void TFrmUniUnionOrgEdit::setOrgName(const QString& /*text*/) {}

QString TFrmUniUnionOrgEdit::orgName() const { return {}; }

void TFrmUniUnionOrgEdit::setOrgTypeId(const QString& /*value*/) {}

QString TFrmUniUnionOrgEdit::orgTypeId() const { return {}; }

QString TFrmUniUnionOrgEdit::orgTypeName() const { return {}; }

void TFrmUniUnionOrgEdit::setBuyer(bool /*checked*/) {}

bool TFrmUniUnionOrgEdit::buyer() const { return false; }

void TFrmUniUnionOrgEdit::setSaler(bool /*checked*/) {}

bool TFrmUniUnionOrgEdit::saler() const { return false; }

void TFrmUniUnionOrgEdit::setSender(bool /*checked*/) {}

bool TFrmUniUnionOrgEdit::sender() const { return false; }

void TFrmUniUnionOrgEdit::setAdmin(bool /*checked*/) {}

bool TFrmUniUnionOrgEdit::admin() const { return false; }

void TFrmUniUnionOrgEdit::setRemark(const QString& /*text*/) {}

QString TFrmUniUnionOrgEdit::remark() const { return {}; }
