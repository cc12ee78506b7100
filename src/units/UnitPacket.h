#pragma once

#include <QString>
#include <QStringList>

// The text packets of the LAN units. A packet is "KMXNG", its fields and, after
// one blank, the telegram CRC of everything before the check digits.

// Splits a packet into tokens: runs of characters 1..32 separate; with an "@"
// in the text "@" separates as well and keeps empty tokens; a token that starts
// with a double quote runs to the closing quote ("" inside stands for ").
QStringList SplitUnitTokens(const QString &text);

// Integer value of a token after trimming, 0 when it is not a number.
int TokenInt(const QStringList &tokens, int index);

enum TUnitPacketType
{
    uptAlive = 0,
    uptReport = 1,
    uptOrder = 2,
    uptOrderProduct = 3
};

// One accepted packet with the fields its type carries.
struct TUnitPacket
{
    int Type = 0;
    int Kind = 0; // 3 Mobidos, 4 VTQ
    QString Werknummer; // serial number
    // Unit report.
    QString Firmware;
    QString Konfigurationsbyte;
    int WLAN = 0;
    // Order data.
    int Status = 0;
    QString Auftrag;
    int Position = 0;
    int Menge = 0; // millilitres
    int User = 0;
    int DispensingPoint = -1;
    int ProductNo = -1;
    QString Date; // ddmmyy
    QString Time; // hhnnss
};

// The widest fields a unit sends: its display and memory hold serial numbers
// and order numbers of at most this many characters (the record's order
// number column holds 20). Longer text is no unit's packet.
constexpr int MAX_UNIT_SERIAL_LENGTH = 20;
constexpr int MAX_UNIT_ORDER_LENGTH = 20;
constexpr int MAX_UNIT_FIELD_LENGTH = 20;
// A whole packet: all its fields at their widest, with room to spare.
constexpr int MAX_UNIT_PACKET_LENGTH = 2048;

// Trims the datagram text, checks signature, CRC, kind, the token count of the
// type and the field widths. False for anything that must be dropped without
// an answer.
bool ParseUnitPacket(const QString &datagram, TUnitPacket &packet);

// "KMXNG 0 3 ALIVE " + CRC.
QString AlivePacket();
// Adds " " + CRC to the fields of a packet; used by the emulator and tests.
QString SealUnitPacket(const QString &fields);

// Telegram 1: answer to a unit report.
QString BuildTelegram1(
    const QString &serverIp, const QString &werknummer, const QString &ddmmyy, const QString &hhnnss);
// Telegram 9: 1 refused, 2 released, 3 data received and stored.
QString BuildTelegram9(
    const QString &serverIp, const QString &werknummer, int status, const QString &auftrag, int position);
