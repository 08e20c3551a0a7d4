// The picture decoder the promotion icons go through.
#include "engine/core/log.h"
#include "engine/net/net.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::Picture picture;
    std::string error;
    // Building the string from pointer and length keeps zero bytes inside the picture. A decoding
    // error is an ordinary outcome, so the result is ignored.
    sl::decodePicture(std::string(reinterpret_cast<const char*>(data), size), 1024, picture, error);
    return 0;
}
