// The XML web service's GetOrder answer: evaluated for a fixed question.
// Template for the answer evaluations of other connectors: one file and one
// seed folder per evaluation.
#include "FuzzEnv.h"
#include "GetOrderEvaluation.h"
#include "XmlAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TGetOrderQuestion question;
    question.Order = QStringLiteral("4711");
    question.SparePart = QStringLiteral("10-W-40");
    question.Menge = 2.5;
    question.Software = (data[0] & 1) ? pVaudisPro : pEcaros;
    question.Prefix = QStringLiteral("ADR [1][1");
    question.Mid = QStringLiteral("] = ");
    const QString answer = TXmlAnswer::DecodeBody(Bytes(data + 1, size - 1));
    EvaluateGetOrder(answer, question);
    return 0;
}
