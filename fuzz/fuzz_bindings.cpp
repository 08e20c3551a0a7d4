// The input bindings file.
#include "engine/core/log.h"
#include "engine/input/input.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::InputBindings bindings;
    std::string error;
    // The view covers exactly size bytes with no terminator after them, so the parser has to stop
    // at its length. A rejected input still returns 0.
    sl::InputBindings::parse(std::string_view(reinterpret_cast<const char*>(data), size), "bindings.json", bindings,
                             error);
    return 0;
}
