/*
 * Builds the COSware group: labelled edits for extension, prefix and suffix in a form layout, plus
 * a label with an example export file name. AddKey creates each row and records its edit, key and
 * default in FKeys. Each text change is written, trimmed, to the COSEWARE section unless
 * FProgrammstart returns true, and a failed write emits WriteFailed. Load fills the edits from the
 * ini, then builds the example from the first key, the extension.
 */
#include "CoswareGroup.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "LanguageTags.h"

namespace {

// The one ini section for all three keys; its spelling differs from the group title and must stay
// as it is for stored keys to be found.
const QString COSWARE_SECTION = QStringLiteral("COSEWARE");

} // namespace

TCoswareGroup::TCoswareGroup(const TIniFile &ini, std::function<bool()> programmstart, QWidget *parent)
    : TSystemGroupBox(
        QStringLiteral("COSware"), 2370, QStringLiteral("GroupBoxCOSware"), &TSoftwareProfile::CoswareGroup, parent)
    , FIni(ini)
    , FProgrammstart(std::move(programmstart))
{
    // The layout is created first because AddKey and the example row reach it through layout().
    new QFormLayout(this);
    // The extension must be the first AddKey, since Load builds the example from FKeys.first().
    QLineEdit *extension = AddKey(QStringLiteral("Dateierweiterung"), 2371, QStringLiteral("EditCosewareFileExtension"),
        QStringLiteral("Extension"), QStringLiteral("korvane"));
    FExample = new QLabel(this);
    FExample->setObjectName(QStringLiteral("LabelCoswareExportfilename"));
    // The example sits directly below the extension row.
    static_cast<QFormLayout *>(layout())->addRow(QString(), FExample);
    AddKey(QStringLiteral("Präfix"), 2372, QStringLiteral("EditCosewarePraefix"), QStringLiteral("Prefix"),
        QStringLiteral("$Z"));
    AddKey(QStringLiteral("Suffix"), 2373, QStringLiteral("EditCosewareSuffix"), QStringLiteral("Suffix"),
        QStringLiteral("%"));
    connect(extension, &QLineEdit::textChanged, this,
        [this](const QString &text) { FExample->setText(CoswareExample(text.trimmed())); });
}

QLineEdit *TCoswareGroup::AddKey(
    const QString &label, int tag, const QString &objectName, const QString &key, const QString &defaultValue)
{
    auto *caption = new QLabel(label, this);
    SetTag(caption, tag);
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    static_cast<QFormLayout *>(layout())->addRow(caption, edit);
    connect(edit, &QLineEdit::textChanged, this, [this, key](const QString &text) {
        // Load's setText fires this handler too; only FProgrammstart returning true keeps that
        // from writing.
        if (!FProgrammstart() && !FIni.WriteString(COSWARE_SECTION, key, text.trimmed()))
            emit WriteFailed(QStringLiteral("cannot write [") + COSWARE_SECTION + QStringLiteral("] ") + key);
    });
    FKeys.append({ edit, key, defaultValue });
    return edit;
}

QString TCoswareGroup::CoswareExample(const QString &extension)
{
    // The extension "korvane" gives "yyyy_mm_dd_hh_nn_ss_Number.korvane"; an empty extension
    // leaves a trailing dot.
    return QStringLiteral("yyyy_mm_dd_hh_nn_ss_Number.") + extension;
}

void TCoswareGroup::Load()
{
    for (const TKey &key : std::as_const(FKeys))
        key.Edit->setText(FIni.ReadString(COSWARE_SECTION, key.Key, key.Default));
    FExample->setText(CoswareExample(FKeys.first().Edit->text().trimmed()));
}
