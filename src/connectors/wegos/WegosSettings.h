#pragma once

#include <QString>

struct TSettingRow;

// The WEGOS access settings of T_SETTING row 1.
struct TWEGOSSettings
{
    bool DataOK = false;
    bool query_code = true; // stored only
    bool query_quantity = true; // stored only
    bool allow_zero = false; // stored only
    bool transmit_Pos = false; // send the job number
    bool PTsystem = false;
    bool PTsystemDirectIP = false;
    bool SendMechanicNo = false; // send the operator number
    QString URL;
    QString Name = QStringLiteral("Hovenda");
    QString User;
    QString Pw;
    QString SAP_CLIENT;
    QString SOAPAction;
    QString wsdllocation;
    QString Werksnummer;
    QString EndpointURL;
    QString HTTPRIO_OIL_OPEN_ORDERS_WSDL_Location;
    QString HTTPRIO_OIL_CHECK_OPEN_ORD_WSDL_Location;
    QString HTTPRIO_OIL_IMPORT_POS_WSDL_Location;
    int timeout = 2; // seconds, 2..10

    // Endpoint and the three description locations from the stored values.
    void Derive();
    // Texts trimmed, "/" appended to URL and SOAP action where missing.
    TWEGOSSettings Packed() const;

    // Takes the stored values of row 1 (the works number is kept in
    // SubSystemName, the SAP client in APIservice) and derives the rest; the
    // settings the row does not hold keep their values.
    void TakeRow(const TSettingRow &row);
    void ToRow(TSettingRow &row) const;
};
