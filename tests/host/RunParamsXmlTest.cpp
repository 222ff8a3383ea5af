// The run parameters the host builds for LibInit.

#include "host/RunParamsXml.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

// Undoes the base64 and parses the XML again, so the test compares the values a reader gets and
// not one spelling of the escapes.
TEST(RunParamsXml, OneRunParamElementWithTheEightAttributesInOrder)
{
    HostOperator op = demoOperator();
    // These characters need escaping in an attribute, and the name must come back unchanged. The
    // leading zeros of the PIN show that it stays text.
    op.userName = QStringLiteral("张\"三<&>");
    op.pinCode = QStringLiteral("0099");

    QXmlStreamReader xml(QByteArray::fromBase64(encodeRunParams(op)));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("RunParams"));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("RunParam"));

    QStringList names;
    QStringList values;
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        names << attribute.name().toString();
        values << attribute.value().toString();
    }
    EXPECT_EQ(names, QStringList({"UserId", "UserCode", "UserName", "OrgId", "OrgAbbr", "OrgName",
                                  "PinCode", "CaType"}));
    EXPECT_EQ(values, QStringList({op.userId, op.userCode, op.userName, op.orgId, op.orgAbbr,
                                   op.orgName, op.pinCode, op.caType}));
    xml.skipCurrentElement();
    // readNextStartElement() returns false both at the parent's end and on broken XML; hasError()
    // tells the two apart.
    EXPECT_FALSE(xml.readNextStartElement());
    EXPECT_FALSE(xml.hasError());
}
