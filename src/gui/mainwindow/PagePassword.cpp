/*
 * Builds the password-change page: three masked edits for the old, new and repeated password, and
 * the confirm button, in one form group. An event filter on the button signals when the button
 * loses the focus.
 */
#include "PagePassword.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "LanguageTags.h"

namespace {

QLabel *Label(const QString &text, int tag, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    SetTag(label, tag);
    return label;
}

} // namespace

TPagePassword::TPagePassword(QWidget *parent)
    : QWidget(parent)
    , FOld(new QLineEdit(this))
    , FNew(new QLineEdit(this))
    , FConfirm(new QLineEdit(this))
    , FButton(new QPushButton(QStringLiteral("Bestätigen"), this))
{
    // All three edits mask their input and share the same maximum width.
    for (QLineEdit *edit : { FOld, FNew, FConfirm }) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaximumWidth(240);
    }
    SetTag(FButton, 2405);
    FButton->installEventFilter(this);
    auto *group = new QGroupBox(QStringLiteral("Passwort ändern"), this);
    SetTag(group, 2401);
    auto *form = new QFormLayout(group);
    form->addRow(Label(QStringLiteral("Altes Passwort"), 2402, group), FOld);
    form->addRow(Label(QStringLiteral("Neues Passwort"), 2403, group), FNew);
    form->addRow(Label(QStringLiteral("Passwort wiederholen"), 2404, group), FConfirm);
    form->addRow(QString(), FButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

bool TPagePassword::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base filter's result is passed on, so the button still gets
    // its focus-out.
    if (watched == FButton && event->type() == QEvent::FocusOut)
        emit ButtonFocusLost();
    return QWidget::eventFilter(watched, event);
}
