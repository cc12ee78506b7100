/*
 * Rejects any text that contains a character IsWorkshopNumberChar refuses, allowing letters only
 * while the given rule returns true at the moment of checking.
 */
#include "WorkshopNumberValidator.h"

#include "WorkshopNumber.h"

TWorkshopNumberValidator::TWorkshopNumberValidator(std::function<bool()> lettersAllowed, QObject *parent)
    : QValidator(parent)
    , FLettersAllowed(std::move(lettersAllowed))
{
}

QValidator::State TWorkshopNumberValidator::validate(QString &input, int &) const
{
    // An empty rule means no letters; empty input is Acceptable.
    const bool letters = FLettersAllowed && FLettersAllowed();
    for (QChar c : input) {
        if (!IsWorkshopNumberChar(c, letters))
            return Invalid;
    }
    return Acceptable;
}
