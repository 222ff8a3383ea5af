#include "admin/union/UniUnionEdit.h"

TFrmUniUnionEdit::TFrmUniUnionEdit(QWidget* parent) : QDialog(parent) {}

TFrmUniUnionEdit::~TFrmUniUnionEdit() = default;

void TFrmUniUnionEdit::setParentCode(const QString& /*text*/) {}

QString TFrmUniUnionEdit::parentCode() const { return {}; }

void TFrmUniUnionEdit::setParentName(const QString& /*text*/) {}

QString TFrmUniUnionEdit::parentName() const { return {}; }

void TFrmUniUnionEdit::setUnionCode(const QString& /*text*/) {}

QString TFrmUniUnionEdit::unionCode() const { return {}; }

void TFrmUniUnionEdit::setUnionName(const QString& /*text*/) {}

QString TFrmUniUnionEdit::unionName() const { return {}; }

void TFrmUniUnionEdit::setUnionType(const QString& /*value*/) {}

QString TFrmUniUnionEdit::unionType() const { return {}; }

QString TFrmUniUnionEdit::unionTypeText() const { return {}; }

void TFrmUniUnionEdit::setRegionName(const QString& /*text*/) {}

QString TFrmUniUnionEdit::regionName() const { return {}; }

void TFrmUniUnionEdit::setMasterOrgName(const QString& /*text*/) {}

QString TFrmUniUnionEdit::masterOrgName() const { return {}; }

void TFrmUniUnionEdit::setRemark(const QString& /*text*/) {}

QString TFrmUniUnionEdit::remark() const { return {}; }
