// The promotion server's game list.
#include "engine/core/log.h"
#include "engine/net/promo_list.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parsed list is dropped at once; the two extra arguments stay the same, so only the bytes
    // vary between runs.
    sl::parsePromoList(std::string(reinterpret_cast<const char*>(data), size), 50, true);
    return 0;
}
