// Runs the strikeline binary as a player or script would, and reads what it printed.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace sl::e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output; the log goes to stderr and the data folder
};

inline std::string binary() { return std::string(SL_BINARY_DIR) + "/strikeline"; }

inline RunResult run(const std::string& args) {
    RunResult r;
    std::string cmd = binary() + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The last line that starts with '{': the run's summary.
inline std::string summaryLine(const std::string& out) {
    size_t end = out.rfind('}');
    if (end == std::string::npos) return {};
    size_t start = out.rfind('{', end);
    while (start != std::string::npos && start > 0 && out[start - 1] != '\n') start = out.rfind('{', start - 1);
    return start == std::string::npos ? std::string() : out.substr(start, end - start + 1);
}

inline std::filesystem::path tempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("sl-e2e-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace sl::e2e
