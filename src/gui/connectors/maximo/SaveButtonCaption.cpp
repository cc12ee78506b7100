#include "SaveButtonCaption.h"

#include <QAbstractButton>
#include <QEvent>

// Parented to the button, so it is deleted with it. The save caption starts as the button's text
// at this point. The event filter watches the button for focus loss.
TSaveButtonCaption::TSaveButtonCaption(QAbstractButton *button)
    : QObject(button)
    , FButton(button)
    , FSave(button->text())
{
    button->installEventFilter(this);
}

void TSaveButtonCaption::SetCaptions(const QString &ok, const QString &save)
{
    // Keeps the shown state across a caption change: a button showing the old OK caption shows the
    // new one.
    const bool saved = FButton->text() == FOk;
    FOk = ok;
    FSave = save;
    FButton->setText(saved ? FOk : FSave);
}

void TSaveButtonCaption::ShowSaved() { FButton->setText(FOk); }

bool TSaveButtonCaption::eventFilter(QObject *watched, QEvent *event)
{
    // Losing the focus brings back the save caption; the event is still passed on.
    if (watched == FButton && event->type() == QEvent::FocusOut)
        FButton->setText(FSave);
    return QObject::eventFilter(watched, event);
}
