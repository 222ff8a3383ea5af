/*
 * Pulls the FormEntry elements out of the library's XML, at whatever depth they stand, and returns
 * their attributes as entries in document order.
 */
#include "host/FormInfoList.h"

#include <QXmlStreamReader>

namespace {

FormInfoEntry readEntry(const QXmlStreamAttributes& attributes)
{
    FormInfoEntry entry;
    entry.formCode = attributes.value(QLatin1String("FormCode")).toString();
    entry.formName = attributes.value(QLatin1String("FormName")).toString();
    entry.className = attributes.value(QLatin1String("ClassName")).toString();
    entry.paramValue = attributes.value(QLatin1String("ParamValue")).toString();
    entry.fnKeyList = attributes.value(QLatin1String("FnKeyList")).toString();
    // Only the exact value "1" starts a group; a missing attribute or "true" gives false.
    entry.beginGroup = attributes.value(QLatin1String("BeginGroup")) == QLatin1String("1");
    return entry;
}

} // namespace

QList<FormInfoEntry> parseFormInfo(const QByteArray& xmlText)
{
    QList<FormInfoEntry> entries;
    QXmlStreamReader xml(xmlText);
    // A fault makes atEnd() true, so the loop ends: text cut off inside the third entry's tag
    // gives two entries.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("FormEntry"))
            entries.append(readEntry(xml.attributes()));
    }
    return entries;
}
