#pragma once

#include <QString>
#include <QStringList>

// Telegram codec shared by the controller bus and the LAN units. Pure functions
// over strings; none of them throws, whatever the input.

// 62 characters: 1-36 address characters, 37-46 KMX III point characters,
// 47-62 hexadecimal digits.
inline constexpr char ADDRESS_TABLE[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789A0123456789ABCDEF";
inline constexpr int ADDRESS_COUNT = 36;
inline constexpr int POINT_COUNT = 10;

// ">" + payload + "<" + two hex digits of the 8-bit character sum.
QString BuildFrame(const QString &payload);
// True when the check digits of the frame inside line match; stray text around
// the frame is ignored.
bool CheckFrame(const QString &line);
// CRC-16/ARC of the low bytes of the characters, four uppercase hex digits.
QString TelegramCrc(const QString &text);
// True when the last four characters equal the CRC of everything before them.
bool CheckCrc(const QString &telegram);

// Address number 1..36 -> address character; '\0' outside the range.
QChar AddressChar(int address);
// Address character -> 1..36, 0 when it is not an address character.
int AddressNumber(QChar c);
// KMX III point character -> 1..10, 0 when it is not a point character.
int PointNumber(QChar c);
// Point number 1..10 -> KMX III point character; '\0' outside the range.
QChar PointChar(int point);

// The answer to a controller's release request: address + "F" + order (11
// characters as received) + "1" released or "0" refused + position (4
// characters).
QString ReleaseTelegram(QChar address, const QString &order, bool released, const QString &position);
// The acknowledgement of a finished dispensing: address + "L" + order (11, as
// received) + "0" + position (4).
QString FinishAcknowledgement(QChar address, const QString &order, const QString &position);
// Whether payload has the form of a release telegram to a bus address.
bool IsReleaseTelegram(const QString &payload);

QString PadLeft(const QString &text, int width, QChar fill);
QString PadRight(const QString &text, int width, QChar fill);
// Splits one line of a semicolon-separated DMS file at ";" honouring double
// quotes ("" inside quotes is one quote). Blanks stay inside their field: a
// registration such as "AB 123" must not shift the fields behind it.
QStringList SplitSemicolonFields(const QString &line);
// Removes leading fill characters while more than one character is left.
void DeleteLeadingSign(QChar fill, QString &text);
QString Hex4(quint16 value);
