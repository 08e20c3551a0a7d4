// The --script reader.
#include "engine/core/log.h"
#include "engine/ui/script_runner.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    // The parser gets its own copy of the bytes, zeros included; 0 is returned whether or not they
    // form a script.
    sl::ScriptRunner::parse(std::string(reinterpret_cast<const char*>(data), size), "script.json", error);
    return 0;
}
