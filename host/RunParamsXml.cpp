/*
 * Turns a HostOperator into the library's run parameters, one RunParam element wrapped in Base64,
 * and supplies the demo operator whose values hold until options or a sign-in replace them.
 */
#include "host/RunParamsXml.h"

#include <QXmlStreamWriter>

// The operators' administrator of the demo data and its platform organisation.
HostOperator demoOperator()
{
    // pinCode and caType are left empty. The other values also reach the library when the embedded
    // server cannot start, unless an option changed them.
    HostOperator op;
    op.userId = QStringLiteral("1000");
    op.userCode = QStringLiteral("admin");
    op.userName = QStringLiteral("系统管理员");
    op.orgId = QStringLiteral("1295");
    op.orgAbbr = QStringLiteral("合肥采购中心");
    op.orgName = QStringLiteral("合肥医药集中采购服务中心");
    return op;
}

QByteArray buildRunParamsXml(const HostOperator& op)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("RunParams"));
    xml.writeStartElement(QStringLiteral("RunParam"));
    // An empty field is still written, as an empty attribute, so the element has all eight; the
    // writer escapes quotes and ampersands in the values.
    xml.writeAttribute(QStringLiteral("UserId"), op.userId);
    xml.writeAttribute(QStringLiteral("UserCode"), op.userCode);
    xml.writeAttribute(QStringLiteral("UserName"), op.userName);
    xml.writeAttribute(QStringLiteral("OrgId"), op.orgId);
    xml.writeAttribute(QStringLiteral("OrgAbbr"), op.orgAbbr);
    xml.writeAttribute(QStringLiteral("OrgName"), op.orgName);
    xml.writeAttribute(QStringLiteral("PinCode"), op.pinCode);
    xml.writeAttribute(QStringLiteral("CaType"), op.caType);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

QByteArray encodeRunParams(const HostOperator& op) { return buildRunParamsXml(op).toBase64(); }
