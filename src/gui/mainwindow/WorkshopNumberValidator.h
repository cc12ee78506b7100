#pragma once

#include <functional>

#include <QValidator>

// Key filter of the workshop-number edit: digits always, letters A-Z and a-z
// only while the given rule allows them.
class TWorkshopNumberValidator : public QValidator
{
    Q_OBJECT

public:
    TWorkshopNumberValidator(std::function<bool()> lettersAllowed, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    std::function<bool()> FLettersAllowed;
};
