#pragma once

#include <QString>

struct TMaximoWorkOrder;

// "qnt.dat": the SAP account assignment of each released work order, one
// section per order (number left-filled with "0" to 11 characters), read
// later by the record saving and the Maximo export.
class TQntDat
{
public:
    explicit TQntDat(const QString &fileName)
        : FFileName(fileName)
    {
    }

    static QString SectionOf(const QString &ordernumber);
    // Writes WONUM, SAP_AAC, SAP_COSTOBJ and STATUSDATE of the order. False
    // with the reason when the file cannot be written or a text from the DMS
    // could change the file's structure.
    bool Write(const QString &ordernumber, const TMaximoWorkOrder &workOrder, QString *error) const;

private:
    QString FFileName;
};
