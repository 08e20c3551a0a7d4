/*
 * Checks an address against a short list of schemes, then passes it to an installed hook, to the
 * log in a headless run, or to launch, which starts the desktop's opener or, in a browser build,
 * only warns. openAddress runs the check first, so a refused address reaches none of the three.
 * The hook is tested before the headless flag and so still receives addresses in a headless run.
 * The hook sits behind a mutex and the flag is atomic, so another thread may change either one
 * while an address is being opened.
 */
#include "engine/net/open_address.h"

#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sl {

namespace {

std::atomic<bool> g_headless{false};
std::mutex g_hookMutex;
OpenAddressHook g_hook;

constexpr size_t kMaxLength = 2048;

bool startsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

#ifdef __EMSCRIPTEN__
// A page has no programs to start: the browser build opens addresses through the hook the
// page installs (engine/app/web_page.cpp).
bool launch(const std::string&) {
    log::warn("open address: no browser hook installed");
    return false;
}
#else
#if defined(__APPLE__)
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

// True means that the opener process started, not that it managed to show the address; its exit
// status is dropped.
bool launch(const std::string& url) {
    // argv entries are the opener and the address, nothing else: no shell ever sees the text.
    std::string opener = kOpener;
    // posix_spawnp takes mutable char pointers, hence the writable copies, which must stay alive
    // until the call returns.
    std::string arg = url;
    char* argv[] = {opener.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    int rc = posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::warnf("open address: could not start {} ({})", kOpener, rc);
        return false;
    }
    // Reap the opener when it ends so it never lingers as a zombie; it usually exits at once.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt waitpid before the opener has ended, so EINTR means wait again;
        // another error ends the loop.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
#endif

}  // namespace

bool isOpenableAddress(const std::string& url, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return refuse("empty address");
    if (url.size() > kMaxLength) return refuse("address too long");
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return refuse("address contains spaces or control characters");
    }
    std::string rest;
    if (startsWithNoCase(url, "https://")) {
        rest = url.substr(8);
        size_t hostEnd = rest.find_first_of("/?#");
        std::string host = rest.substr(0, hostEnd);
        if (host.empty() || host.find('@') != std::string::npos) return refuse("https address without a plain host");
        return true;
    }
    if (startsWithNoCase(url, "market://"))
        rest = url.substr(9);
    else if (startsWithNoCase(url, "itms-apps://"))
        rest = url.substr(12);
    else
        return refuse("scheme not allowed (https, market and itms-apps only)");
    if (rest.empty()) return refuse("address has nothing after the scheme");
    return true;
}

bool openAddress(const std::string& url) {
    std::string why;
    if (!isOpenableAddress(url, &why)) {
        log::warnf("open address refused: {}: '{}'", why, url.substr(0, 200));
        return false;
    }
    OpenAddressHook hook;
    {
        // Copy under the lock and call after releasing it, so a hook may itself call
        // setOpenAddressHook without deadlock.
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook) {
        log::infof("open address: {}", url);
        hook(url);
        return true;
    }
    if (g_headless) {
        log::infof("open address (headless, not opened): {}", url);
        return true;
    }
    log::infof("open address: {}", url);
    return launch(url);
}

void setOpenAddressHeadless(bool headless) { g_headless = headless; }
bool openAddressHeadless() { return g_headless; }

void setOpenAddressHook(OpenAddressHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

}  // namespace sl
