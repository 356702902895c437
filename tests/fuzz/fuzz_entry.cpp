// libFuzzer's entry for the target this program was built for (TAVIX_FUZZ_SELECT).
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::Entry entry = fuzz::Find(TAVIX_FUZZ_SELECT);
    if (!entry)
        fuzz::Fail("unknown target", QStringLiteral(TAVIX_FUZZ_SELECT));
    return fuzz::Run(entry, data, size);
}
