// The XML web service's UpdateOrder answer: the confirmation check.
#include "FuzzEnv.h"
#include "XmlAnswer.h"
#include "XmlOrderUpdateJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = TXmlAnswer::DecodeBody(Bytes(data, size));
    QString error;
    TXmlOrderUpdateJob::Confirmed(answer, QStringLiteral("4711"), &error);
    return 0;
}
