/*
 * Hands each libFuzzer input's bytes and size to checkRewrite, always returning 0.
 */
#include "fuzzchecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    aethrian::fuzz::checkRewrite(data, size);
    return 0;
}
