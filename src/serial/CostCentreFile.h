#pragma once

#include <QString>

// "qnt.dat": one INI section per work order (order number left-padded with
// "0" to 11) with the keys WONUM and SAP_COSTOBJ.
class TCostCentreFile
{
public:
    explicit TCostCentreFile(const QString &fileName)
        : FFileName(fileName)
    {
    }

    static QString SectionOf(const QString &order);
    // False (with the reason) when the file cannot be written or the order
    // number cannot name a section.
    bool SaveQnTKostenstelle(const QString &order, const QString &costCentre, QString *error) const;
    QString CostCentre(const QString &order, QString *error) const;
    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};
