/*
 * Declares the message kinds of the oil-monitoring service and one record used in three roles:
 * stored settings, the fields of an outgoing request, and a decoded answer. A request starts as a
 * copy of the settings with its order fields filled in.
 */
#pragma once

#include <QDateTime>
#include <QString>

enum TValidate_Add_Oil_Type
{
    voNone,
    voValidate_Repair_Order_Request,
    voValidate_Repair_Order_Response,
    voAdd_Oil_Transaction_Request,
    voAdd_Oil_Transaction_Response
};

// Settings, one request or one decoded answer of the Volvo GDS interface.
struct TVOLVO_Data
{
    TValidate_Add_Oil_Type Validate_Add_Oil_Type = voNone;
    QString ordernumber;
    QString recordtype;
    QString partprefix;
    QString partoperation;
    QString returncode;
    QString dealer;
    QString branch;
    QString Market_Code;
    QString URL;
    QString TOKEN_URL;
    QString DQP;
    QString Password;
    QString Username;
    QString Werknummer;
    double quantity = 0.0;
    QDateTime Datum;
    QDateTime Uhrzeit;
    int Timeout = 5;
};
