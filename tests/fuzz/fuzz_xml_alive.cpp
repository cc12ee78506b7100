// The XML web service's AliveTest answer: verdict and outcome text.
#include "AliveTest.h"
#include "FuzzEnv.h"
#include "XmlAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool passed = false;
    TAliveTest::Evaluate(TXmlAnswer::DecodeBody(Bytes(data, size)), &passed);
    return 0;
}
