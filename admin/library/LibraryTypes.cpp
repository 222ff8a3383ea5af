/*
 * Holds the module-wide session variables and turns the host's encoded run parameters into a
 * session record. DecodeRunParams undoes the Base64, checks the root element and copies the
 * attributes of the first RunParam element it meets; each early return gives back the still
 * untouched record.
 */
#include "admin/library/LibraryTypes.h"

#include <QXmlStreamReader>

TServerURL ServerURL;
int32_t HostValue = 0;

QObject* ModuleApplication = nullptr;
QScreen* ModuleScreen = nullptr;
QObject* SavedApplication = nullptr;
QScreen* SavedScreen = nullptr;
bool LibInitDone = false;

namespace {

// Moves the reader to the next start element; false at the end or on a fault.
bool readNextStartElement(QXmlStreamReader& xml)
{
    // atEnd() also becomes true after a parse error, so broken XML ends the loop. End elements are
    // passed over, which lets the search go down to any depth.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

// Pairs each attribute name with a pointer to the member it fills; an absent attribute sets its
// member to an empty string.
void copyRunParamAttributes(const QXmlStreamAttributes& attributes, TRunParam& param)
{
    const struct {
        const char* name;
        QString TRunParam::*field;
    } copies[] = {
        {"UserId", &TRunParam::UserId},     {"UserCode", &TRunParam::UserCode},
        {"UserName", &TRunParam::UserName}, {"OrgId", &TRunParam::OrgId},
        {"OrgAbbr", &TRunParam::OrgAbbr},   {"OrgName", &TRunParam::OrgName},
        {"PinCode", &TRunParam::PinCode},   {"CaType", &TRunParam::CaType},
    };
    for (const auto& copy : copies)
        param.*copy.field = attributes.value(QLatin1String(copy.name)).toString();
}

} // namespace

TRunParam DecodeRunParams(const QByteArray& base64Text)
{
    TRunParam param;
    if (base64Text.isEmpty())
        return param;
    // With this option one character outside the Base64 alphabet fails the whole text, where the
    // default would skip it.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64Text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return param;

    QXmlStreamReader xml(*decoded);
    if (!readNextStartElement(xml))
        return param;
    // Letter case is ignored for the root element only; RunParam and the attribute names must
    // match exactly.
    if (xml.name().compare(QLatin1String("RunParams"), Qt::CaseInsensitive) != 0)
        return param;
    while (readNextStartElement(xml)) {
        if (xml.name() == QLatin1String("RunParam")) {
            copyRunParamAttributes(xml.attributes(), param);
            break;
        }
    }
    return param;
}
