#pragma once

#include "OrderLookup.h"

class TOrderList;

// Lets the release check of the serial link and the units search the main
// window's order list through its index.
class TOrderListLookup : public TOrderLookup
{
public:
    explicit TOrderListLookup(TOrderList &orders);

    QStringList OrderLines(const QString &key) const override;
    bool DeleteOrdernumberPosition(const QString &order, const QString &position) override;

private:
    TOrderList &FOrders;
};
