#pragma once

#include <QObject>

#include "IniFile.h"

class TLanguageSwitcher;
class TPageStart;

// The language flags of the start panel and the Alt+F12 toggle.
class TLanguageFlagsView : public QObject
{
    Q_OBJECT

public:
    TLanguageFlagsView(TPageStart *start, TLanguageSwitcher &language, const TIniFile &ini, const QString &speechFolder,
        QObject *parent = nullptr);

    // A flag click: the language is stored in [SPEECH] Speech and applied.
    void FlagClicked(int sprache);
    // Alt+F12: German and English in turn, not stored.
    void ToggleGermanEnglish();
    // The custom flag shows "userflag.jpg" (or ".jpeg") from the speech folder.
    void LoadCustomFlag();

private:
    TPageStart *FStart = nullptr;
    TLanguageSwitcher &FLanguage;
    TIniFile FIni;
    QString FSpeechFolder;
};
