#pragma once

#include <QChar>
#include <QString>

// The controller telegrams the simulator fabricates. None carries check
// digits: they enter the engine as simulated lines, which are not checked.

// The 19 characters of a KMX II point block: order left-padded with blanks to
// 11, quantity left-padded with "0" to 5, operator left-padded with "0" to 3.
QString Kmx2Block(const QString &order, qint64 quantity, const QString &op);

// A KMX II status telegram with the block in the slot of point 1 and blanks in
// the slots of points 2 to 4: ">" a "t" state block, 60 blanks, date, time, "<".
QString Kmx2StatusTelegram(QChar address, int state, const QString &block, const QString &ddmmyy, const QString &hhnn);

// One KMX III record of the load simulator: address character a (1..4), point
// p (1..4), order o (8 digits after three blanks), quantity q tenths of a litre
// (3 digits), state 1 (release request) or 3 (end of dispensing); position,
// operator, date and time are fixed ("0000", "0000", "011220", "1130").
QString SimKmxTelegram(int a, int p, int o, int q, int state);
