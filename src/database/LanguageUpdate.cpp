/*
 * Writes the fixed language entries of one schema step into the ini files of a speech folder.
 * WriteLanguageUpdate picks the entry table for step 410 or 420. For each of the four language
 * files it writes every entry under section INDEX, with the entry number as key. The custom file
 * gets the English text.
 */
#include "LanguageUpdate.h"

#include <QList>
#include <QStringList>

#include "IniFile.h"

namespace {

// Key is the ini key under INDEX; there is one text per language.
struct TLanguageEntry
{
    int Key;
    QString German;
    QString English; // also the custom file
    QString Spanish;
};

const QList<TLanguageEntry> &Entries410()
{
    static const QList<TLanguageEntry> entries {
        { 6690, QStringLiteral("SubSystemName"), QStringLiteral("SubSystemName"), QStringLiteral("SubSystemName") },
        { 7200, QStringLiteral("Brand"), QStringLiteral("Brand"), QStringLiteral("Brand") },
    };
    return entries;
}

const QList<TLanguageEntry> &Entries420()
{
    static const QList<TLanguageEntry> entries {
        { 6700, QStringLiteral("Werksnummer"), QStringLiteral("Factory number"),
            QStringLiteral("Número de la planta") },
        { 6702, QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Nombre") },
        { 6705, QStringLiteral("Mechaniker Code abfragen"), QStringLiteral("Request mechanic code"),
            QStringLiteral("Código mecánico de consulta") },
        { 6706, QStringLiteral("Vorwahlmenge abfragen"), QStringLiteral("Query preset quantity"),
            QStringLiteral("Consulta de la cantidad preseleccionada") },
        { 6707, QStringLiteral("Vorwahlmenge 0.00 zulassen"), QStringLiteral("Allow preset quantity 0.00"),
            QStringLiteral("Permitir cantidad preestablecida 0.00") },
        { 6708, QStringLiteral("<MechanicNo> übertragen"), QStringLiteral("<MechanicNo> transmit"),
            QStringLiteral("<MechanicNo> transmitir") },
        { 6709, QStringLiteral("Timeout"), QStringLiteral("Timeout"), QStringLiteral("Tiempo de espera") },
    };
    return entries;
}

} // namespace

QString WriteLanguageUpdate(const QString &speechFolder, int step)
{
    const QList<TLanguageEntry> *entries = nullptr;
    // Any other step touches no file and returns an error text such as "no language update for
    // step 422".
    if (step == 410)
        entries = &Entries410();
    else if (step == 420)
        entries = &Entries420();
    else
        return QStringLiteral("no language update for step %1").arg(step);

    static const QStringList languages { QStringLiteral("german"), QStringLiteral("english"), QStringLiteral("custom"),
        QStringLiteral("spanish") };
    QStringList failed;
    for (const QString &language : languages) {
        // The folder is joined to the file name as given, so it must end with a path separator.
        const QString file = speechFolder + language + QStringLiteral(".ini");
        bool ok = true;
        for (const TLanguageEntry &entry : *entries) {
            const QString &text = language == QStringLiteral("german") ? entry.German
                : language == QStringLiteral("spanish")                ? entry.Spanish
                                                                       : entry.English;
            // The write comes before && ok, so every remaining entry is still attempted after one
            // fails; a file is listed once however many of its entries failed.
            ok = WriteIniString(file, QStringLiteral("INDEX"), QString::number(entry.Key), text) && ok;
        }
        if (!ok)
            failed.append(file);
    }
    // Empty when every file was written; otherwise the result reads like "cannot write
    // <folder>german.ini, <folder>spanish.ini".
    return failed.isEmpty() ? QString() : QStringLiteral("cannot write ") + failed.join(QStringLiteral(", "));
}
