/*
 * Builds a release question either for a point of a bus controller or for a network unit. Each
 * builder fills only the requester fields of its kind and leaves the rest at their defaults.
 * RegisterReleaseTypes registers the request and verdict types with Qt so they can pass through
 * queued connections.
 */
#include "ReleaseRequest.h"

TReleaseRequest TReleaseRequest::ForPoint(TSoftware software, int kmx, int point, QChar adrChar, QChar pointChar,
    const QString &order, const QString &position, double litres, int quality)
{
    TReleaseRequest request;
    request.Software = software;
    request.Requester.Kind = TRequesterKind::Point;
    request.Requester.Kmx = kmx;
    request.Requester.Point = point;
    request.Requester.AdrChar = adrChar;
    request.Requester.PointChar = pointChar;
    request.Order = order;
    request.Position = position;
    request.Litres = litres;
    request.Quality = quality;
    return request;
}

TReleaseRequest TReleaseRequest::ForUnit(TSoftware software, const QString &werknummer, const QString &order,
    const QString &position, double litres, const QString &quality, int unitNumber)
{
    TReleaseRequest request;
    request.Software = software;
    request.Requester.Kind = TRequesterKind::Unit;
    request.Requester.Point = 1; // a unit is one point
    request.Requester.Werknummer = werknummer;
    request.Requester.UnitNumber = unitNumber;
    request.Order = order;
    request.Position = position;
    request.Litres = litres;
    request.QualityText = quality;
    // QString::toInt gives 0 for text that is not a number, so an unreadable product leaves
    // Quality at 0; "011" gives 11, while QualityText keeps the leading zero.
    request.Quality = quality.toInt();
    return request;
}

void RegisterReleaseTypes()
{
    qRegisterMetaType<TReleaseRequest>();
    qRegisterMetaType<TReleaseVerdict>();
}
