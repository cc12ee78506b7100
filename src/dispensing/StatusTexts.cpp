/*
 * Turns a one-letter release reason into the status line shown for an address and a point, and
 * tells which reasons count as a release. Each known letter picks the text that follows the point,
 * with text1 and text2 filled in where that reason names values.
 */
#include "StatusTexts.h"

void GetStatusAusgabeText(QString &statusText, QChar reason, const QString &adr, const QString &point,
    const QString &text1, const QString &text2)
{
    QString rest;
    // Example: reason 'O', adr "05", point "3", text1 "12.50" and text2 "10.00" give "ADR [05][3]
    // = Quantity [12.50 > 10.00] False".
    switch (reason.unicode()) {
    case u'A':
        rest = QStringLiteral("] = ASA Network request");
        break;
    case u'B':
        rest = QStringLiteral("] = Ordernumber available, wrong Position [") + text1 + QStringLiteral("]");
        break;
    case u'C':
        rest = QStringLiteral("] = No LAN Connection");
        break;
    case u'D':
        rest = QStringLiteral("] = Allow all (Admin)");
        break;
    case u'E':
        rest = QStringLiteral("] = Check Order [") + text1 + QStringLiteral("] OK");
        break;
    case u'J':
        rest = QStringLiteral("] = No URL");
        break;
    case u'K':
        rest = QStringLiteral("] = No Maximo URL");
        break;
    case u'L':
        rest = QStringLiteral("] = XML Network request");
        break;
    case u'N':
        rest = QStringLiteral("] = Order check [") + text1 + QStringLiteral("] FALSE");
        break;
    case u'O':
        rest = QStringLiteral("] = Quantity [") + text1 + QStringLiteral(" > ") + text2 + QStringLiteral("] False");
        break;
    case u'P':
        rest = QStringLiteral("] = Quality [") + text1 + QStringLiteral(" <> ") + text2 + QStringLiteral("] False");
        break;
    case u'Q':
        rest = QStringLiteral("] = Quality [") + text1 + QStringLiteral(" >= ") + text2 + QStringLiteral("] True");
        break;
    case u'V':
        rest = QStringLiteral("] = First make an Alive Test");
        break;
    case u'X':
        rest = QStringLiteral("] = Deny all (Admin)");
        break;
    // An unknown letter clears the caller's text, so the caller's previous status line does not
    // remain in it.
    default:
        statusText.clear();
        return;
    }
    statusText = QStringLiteral("ADR [") + adr + QStringLiteral("][") + point + rest;
}

bool IsReleaseReason(QChar reason)
{
    // Any other letter returns false, whether or not GetStatusAusgabeText knows it.
    return reason == QLatin1Char('D') || reason == QLatin1Char('E') || reason == QLatin1Char('Q');
}
