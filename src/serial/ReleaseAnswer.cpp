/*
 * Builds a verdict's release telegram, taking the requester's address character or, when it is
 * null, AddressChar of its Kmx.
 */
#include "ReleaseAnswer.h"

#include "KmxCodec.h"

QString ReleaseAnswer(const TReleaseVerdict &verdict)
{
    const TRequester &requester = verdict.Request.Requester;
    const QChar adr = requester.AdrChar.isNull() ? AddressChar(requester.Kmx) : requester.AdrChar;
    return ReleaseTelegram(adr, verdict.AnswerOrder(), verdict.Released, verdict.AnswerPosition());
}
