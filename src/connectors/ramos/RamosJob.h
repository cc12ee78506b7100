#pragma once

#include <QObject>
#include <QString>

#include "RamosDocuments.h"
#include "RamosJobEnv.h"

struct THttpReply;

// The access data and the posting of a document shared by the RAMOS jobs.
// A job starts as soon as the event loop runs after its creation, works
// asynchronously on the main thread and deletes itself when done; Ended is
// emitted in every case.
class TRamosJob : public QObject
{
    Q_OBJECT

public:
    TRamosJob(const TRamosJobEnv &env, const QString &Url, const QString &Username, const QString &Pwd,
        const QString &Company, const QString &Branch, const QString &Stock, QObject *parent = nullptr);

signals:
    void Ended();

protected:
    // Posts the document; the answer arrives in OnAnswer, or OnNoAnswer on a
    // transport failure or an HTTP status of 400 or above.
    void SendXmlRequest(const QByteArray &document);
    virtual void Execute() = 0;
    virtual void OnAnswer(const QByteArray &body) = 0;
    virtual void OnNoAnswer() { End(); }
    void End();
    // A failure: to the log, and to the XML monitor in debug mode.
    void Warn(const QString &text);
    TRamosAccess Access() const { return { FUsername, FCompany, FBranch, FStock }; }
    // Log text without the password.
    QString Masked(const QString &text) const;

    TRamosJobEnv FEnv;
    QString FUrl;
    QString FUsername;
    QString FPwd;
    QString FCompany;
    QString FBranch;
    QString FStock;

private:
    void OnReply(const THttpReply &reply);
};
