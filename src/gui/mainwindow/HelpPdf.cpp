/*
 * Picks the manual's file by language number and opens it with the desktop's document handler.
 */
#include "HelpPdf.h"

#include <QFileInfo>
#include <QMessageBox>

#include "DesktopShell.h"

void OpenHelpPdf(QWidget *parent, const QString &programFolder, int sprache)
{
    QString file = programFolder + QStringLiteral("PC Tarvex File DE.pdf");
    // Spanish (3) is chosen with no fallback; any other non-zero number, such as 2, gets English
    // only when that file exists, otherwise German.
    if (sprache == 3)
        file = programFolder + QStringLiteral("PC Tarvex File ES.pdf");
    else if (sprache != 0 && QFileInfo::exists(programFolder + QStringLiteral("PC Tarvex File EN.pdf")))
        file = programFolder + QStringLiteral("PC Tarvex File EN.pdf");
    if (!QFileInfo::exists(file))
        return;
    if (!OpenDocument(file))
        QMessageBox::critical(parent, QStringLiteral("PC Tarvex"), QStringLiteral("Unable to open PDF file !"));
}
