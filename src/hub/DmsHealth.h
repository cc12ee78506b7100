#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// How the exchange with the connected DMS went lately: the time of the last
// exchange that worked, and the last error with its time. Fed by every web
// request of the connectors, every data-file line and every tick of the
// export-file timers; starts afresh when another system is selected.
class TDmsHealth : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QDateTime &LastSuccess() const { return FLastSuccess; }
    const QString &LastError() const { return FLastError; }
    const QDateTime &LastErrorTime() const { return FLastErrorTime; }

public slots:
    void Succeeded();
    void Failed(const QString &error);
    void Reset();

signals:
    void Changed();

private:
    QDateTime FLastSuccess;
    QString FLastError;
    QDateTime FLastErrorTime;
};
