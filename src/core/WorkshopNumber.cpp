/*
 * Checks and pads the workshop-number text per connected system, using the profile's width and
 * padding rule on a system change and fixed rules when the field is left.
 */
#include "WorkshopNumber.h"

#include "SoftwareProfile.h"

QString PadWorkshopNumber(const QString &text, int width)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Non-numeric text pads to zeros: with width 4, " 12" gives "0012", "ab" gives "0000" and
    // "12345" stays whole.
    return QString::number(ok ? value : 0).rightJustified(width, QLatin1Char('0'));
}

bool WorkshopNumberAcceptsLetters(TSoftware software, bool extendedFields)
{
    return extendedFields || software == pAutolineCSV;
}

bool IsWorkshopNumberChar(QChar c, bool lettersAllowed)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (!lettersAllowed)
        return false;
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString WorkshopNumberOnExit(const QString &text, TSoftware software, bool extendedFields)
{
    if (text.trimmed().isEmpty())
        return QString(software == pAutolineCSV ? 1 : 4, QLatin1Char('0'));
    if (software == pADP && !extendedFields)
        return text.rightJustified(4, QLatin1Char('0'));
    return text;
}

QString WorkshopNumberForSoftware(const QString &text, TSoftware software, bool extendedFields)
{
    const TSoftwareProfile profile = SoftwareProfile(software);
    // With this profile flag and extended fields on, the text is kept as typed, letters included.
    if (profile.PadOnlyWithoutExtended && extendedFields)
        return text;
    return PadWorkshopNumber(text, profile.WorkshopWidth);
}
