/*
 * Adapts the order list to the lookup interface by forwarding each call unchanged to the
 * referenced list, which must outlive this object.
 */
#include "OrderListLookup.h"

#include "OrderList.h"

TOrderListLookup::TOrderListLookup(TOrderList &orders)
    : FOrders(orders)
{
}

QStringList TOrderListLookup::OrderLines(const QString &key) const { return FOrders.OrderLines(key); }

bool TOrderListLookup::DeleteOrdernumberPosition(const QString &order, const QString &position)
{
    return FOrders.DeleteOrdernumberPosition(order, position);
}
