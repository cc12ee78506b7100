/*
 * Assembles the simulator's fabricated controller telegrams from padded fields and fixed literals,
 * with no check digits or length checks.
 */
#include "SimulatorTelegrams.h"

#include "KmxCodec.h"

QString Kmx2Block(const QString &order, qint64 quantity, const QString &op)
{
    return PadLeft(order, 11, QLatin1Char(' ')) + PadLeft(QString::number(quantity), 5, QLatin1Char('0'))
        + PadLeft(op, 3, QLatin1Char('0'));
}

QString Kmx2StatusTelegram(QChar address, int state, const QString &block, const QString &ddmmyy, const QString &hhnn)
{
    return QStringLiteral(">") + address + QLatin1Char('t') + QString::number(state) + block
        + QString(60, QLatin1Char(' ')) + ddmmyy + hhnn + QLatin1Char('<');
}

QString SimKmxTelegram(int a, int p, int o, int q, int state)
{
    // The placeholders are filled in order: a=2, p=1, state=3, o=12345678 gives ">2i113
    // 12345678". o is not padded and keeps its own digit count; q is padded to three digits, so 5
    // becomes "005".
    return QStringLiteral(">%1i1%2%3   %4").arg(a).arg(p).arg(state).arg(o) + QStringLiteral("00000")
        + QStringLiteral("%1").arg(q, 3, 10, QLatin1Char('0')) + QStringLiteral("0000000112201130");
}
