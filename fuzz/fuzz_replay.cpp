// The --replay reader: the bytes as a recording file.
#include "engine/core/log.h"
#include "engine/input/input.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    // The process id in the name keeps fuzzers running side by side from overwriting each other's
    // recording.
    g_path =
        (std::filesystem::temp_directory_path() / ("sl-fuzz-replay-" + std::to_string(getpid()) + ".json")).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before loadReplay opens the path.
    std::ofstream(g_path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    sl::Input input;
    std::string error;
    input.loadReplay(g_path, error);
    return 0;
}
