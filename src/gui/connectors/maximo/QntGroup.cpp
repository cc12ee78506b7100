#include "QntGroup.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"

// Builds the Maximo/SAP ERP receiver group: a form with two labelled edits (receiver, then site
// ID) and a marked save button. TMaximoSettingsView finds these children by searching the group,
// so the edits must stay in this order.
TQntGroup::TQntGroup(QWidget *parent)
    : TSystemGroupBox(QStringLiteral("Maximo/SAP ERP Empfänger"), 2231, QStringLiteral("GroupBoxQNT"),
        &TSoftwareProfile::QntGroup, parent)
{
    auto *form = new QFormLayout(this);
    for (const auto &[text, tag] : { std::pair { "Empfänger", 2237 }, std::pair { "Standort (SiteID)", 2238 } }) {
        // fromUtf8 because the literal contains "ä".
        auto *label = new QLabel(QString::fromUtf8(text), this);
        SetTag(label, tag);
        form->addRow(label, new QLineEdit(this));
    }
    auto *save = new QPushButton(QStringLiteral("Speichern"), this);
    MarkSaveButton(save);
    form->addRow(QString(), save);
}
