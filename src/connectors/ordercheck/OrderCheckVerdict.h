#pragma once

#include <QObject>
#include <QString>

#include "ReleaseRequest.h"
#include "XmlDat.h"
#include "XmlOrderJob.h"

// Leading "0" characters and then leading blanks removed, each while more
// than one character is left: the form the DMSs know an order by.
QString NormalizeOrder(const QString &order);

// A release question as an order-check DMS is asked it: the order
// normalised (trimmed, then NormalizeOrder); everything else as asked.
TReleaseRequest CheckRequest(const TReleaseRequest &asked);
// The position asked for as a number.
int CheckPosition(const TReleaseRequest &request);
// The order of a checked question left-filled with "0" to 11 characters.
QString CheckOrder11(const TReleaseRequest &request);
// The xml.dat section of the requester.
QString CheckSection(const TReleaseRequest &request);

// The answer to one checked question: answered with the order filled to 11
// characters and the position's number in four digits, the status text
// "ADR [..][..] = ...". A point's characters follow from its numbers when the
// bus reported none.
TReleaseVerdict MakeCheckVerdict(const TReleaseRequest &request, bool released);

// Finishes a check: a release first stores the order item in "xml.dat" for
// the later record (a failed write refuses the order), then the verdict is
// decided on the main thread.
class TOrderCheckRelay : public QObject
{
    Q_OBJECT

public:
    explicit TOrderCheckRelay(const QString &settingsFolder, QObject *parent = nullptr);

    TReleaseVerdict Deliver(const TReleaseRequest &request, bool released, const TXmlDatEntry &entry);

    const TXmlDat &XmlDat() const { return FXmlDat; }

signals:
    void Decided(const TReleaseVerdict &verdict);
    // The xml.dat write failed; the order was refused.
    void XmlDatFailed(const QString &error);

private:
    TXmlDat FXmlDat;
};
