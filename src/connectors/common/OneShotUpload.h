#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read once and never rewound. Qt's HTTP layer
// sends a request again on its own when the connection closes before the
// answer (a dropped keep-alive line, a DMS that booked and then hung up); it
// rewinds the body for that. With this body the rewind fails, so the reply
// ends with an error instead and a booking reaches the DMS once per attempt.
class TOneShotUpload : public QIODevice
{
    Q_OBJECT

public:
    explicit TOneShotUpload(const QByteArray &body, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBody;
    qint64 FPos = 0;
};
