#pragma once

class QString;
class QWidget;

// Opens the user manual in the language shown (German, Spanish, else English
// where it is installed, else German). Nothing happens when the file is
// missing; a file the desktop cannot open is reported in a message box.
void OpenHelpPdf(QWidget *parent, const QString &programFolder, int sprache);
