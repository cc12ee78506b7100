#pragma once

#include <QObject>

class QWidget;

// The translated captions that code puts on buttons (numbers 1010-1070) and
// on the extra order-list columns (4070-4090).
struct TButtonCaptions
{
    QString Ok;
    QString Save;
    QString Connect;
    QString Disconnect;
    QString Login;
    QString Logout;
    QString Limit;
    QString Registration;
    QString Chassis;
};

// Puts the texts of the chosen language on every tagged component of every
// window of the application.
class TLanguageSwitcher : public QObject
{
    Q_OBJECT

public:
    explicit TLanguageSwitcher(const QString &speechFolder, QObject *parent = nullptr);

    int Sprache() const { return FSprache; }
    // File name of the current language ("german", "english", ...).
    QString Landessprache() const;
    const TButtonCaptions &Captions() const { return FCaptions; }
    // [INDEX] text of the current language, "Error" when missing.
    QString Text(int number) const;
    // The texts of numbers, in their order (column titles).
    QStringList Texts(const QList<int> &numbers) const;
    QString Message(int number) const;

    // Applies a language: captions, save buttons, all tagged components; then
    // LanguageSwitched lets the windows put their own generated captions.
    void Sprachumschaltung(int sprache);

    // Translates all tagged components of all top-level widgets. Numbers
    // outside 0-3 have no file: every tagged caption reads "Error".
    void ApplyLanguage(int sprache) const;
    // The same for one widget and its children.
    void ApplyLanguageTo(QWidget *root, int sprache) const;

signals:
    void LanguageSwitched();

private:
    QString TextOf(int sprache, int number) const;
    void TranslateWidget(QWidget *widget, int sprache) const;

    QString FSpeechFolder;
    int FSprache = 0;
    TButtonCaptions FCaptions;
};
