/*
 * Turns the simulator window's typed text into the values a step needs: numbers fall back to a
 * fixed value when the text is no number, positions are zero-padded, and log lines keep only
 * printable ASCII.
 */
#include "SimulatorInput.h"

#include <cmath>

#include "KmxCodec.h"

qint64 SimQuantity(const QString &text, const QLocale &locale, int factor, double fallbackLiter)
{
    bool ok = false;
    double liter = locale.toDouble(text.trimmed(), &ok);
    // Far beyond any dispensing: no telegram field could carry it anyway.
    constexpr double MAX_LITER = 1.0e6;
    // A failed parse, an infinity or NaN, or more than a million litres either way takes the
    // fallback, so the product below stays finite; with a German locale and factor 10, "12,5"
    // gives 125.
    if (!ok || !std::isfinite(liter) || std::fabs(liter) > MAX_LITER)
        liter = fallbackLiter;
    // llround rounds halves away from zero: 0.25 l at factor 10 is 2.5 and gives 3, and -0.25 l
    // gives -3.
    return std::llround(liter * factor);
}

int SimInteger(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QString SimPosition(const QString &text) { return PadLeft(text, 4, QLatin1Char('0')); }

QChar SimFirstChar(const QString &text) { return text.isEmpty() ? QChar() : text.at(0); }

QString SimLogText(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (c.unicode() < 32 || c.unicode() > 127)
            c = QLatin1Char(' ');
    return line;
}
