#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "XmlJobEnv.h"

class TConnectorMonitor;

// What one retry sends again: the stored row's ID and report values, and the
// connection in effect.
struct TOrderRetryInput
{
    QString Id;
    QString Ordernumber, Sparepart, Country, Region, Dealer, OrderItemID;
    double OrderStocks = 0.0;
    QString Url, Username, Passwort;
};

// Sends a stored but unconfirmed ec@ros 2 report again, unchanged, and marks
// the row "T" when the DMS confirms it. Deletes itself when done.
class TRetryOrderUpdate : public QObject
{
    Q_OBJECT

public:
    explicit TRetryOrderUpdate(const TXmlJobEnv &env, bool debug, bool test, QObject *parent = nullptr);
    ~TRetryOrderUpdate() override;

    // Only "-" rows of ec@ros 2 are retried by hand.
    static bool CanRetry(TSoftware software, const QString &xmlMark);

    void StartRetryToUpdateOrder(const TOrderRetryInput &input);

signals:
    void RecordsChanged();
    void Done();

private:
    void Run();
    void OnAnswer(const QString &text);
    void End(const QString &error = {});

    TXmlJobEnv FEnv;
    TConnectorMonitor *FMonitor = nullptr;
    bool FTest;
    QString FID, FOrdernumber, FSparepart, FCountry, FRegion, FDealer, FOrderItemID, FUrl, FUsername, FPassword;
    double FOrderStocks = 0.0;
};
