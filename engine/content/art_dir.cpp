/*
 * Keeps one art folder path for the whole process and finds files beneath it.
 */
#include "engine/content/art_dir.h"

#include <cstdlib>
#include <filesystem>

#ifndef SL_DEFAULT_ART_DIR
#define SL_DEFAULT_ART_DIR "art"
#endif

namespace sl {

namespace {

std::string& artDirRef() {
    // The environment is read once, on first use, and a variable that is set but empty counts as
    // unset. setArtDir replaces the result.
    static std::string dir = [] {
        const char* env = std::getenv("SL_ART_DIR");
        return std::string(env && *env ? env : SL_DEFAULT_ART_DIR);
    }();
    return dir;
}

}  // namespace

const std::string& artDir() { return artDirRef(); }
void setArtDir(std::string dir) { artDirRef() = std::move(dir); }

std::string artFile(const std::string& relative) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(artDir()) / relative;
    // With ec passed, a file system error yields false here instead of an exception.
    if (!std::filesystem::is_regular_file(p, ec)) return {};
    return std::filesystem::absolute(p, ec).string();
}

}  // namespace sl
