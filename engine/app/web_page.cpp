#ifdef __EMSCRIPTEN__
#include "engine/app/web_page.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/net.h"
#include "engine/net/open_address.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <string>

// The copy itself lives in web/pre.js, which mounted the profile folder on IndexedDB before
// the game started and read the last copy back.
// clang-format off
EM_JS(void, sl_js_sync_profile, (), {
    if (Module.slSyncProfile) Module.slSyncProfile();
});

EM_JS(double, sl_js_late_progress, (), {
    return Module.slLateProgress === undefined ? 1 : Module.slLateProgress;
});

EM_JS(void, sl_js_open, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

EM_JS(void, sl_js_watch_page, (), {
    function leave() {
        Module._sl_web_flush();
        if (Module.slSyncProfile) Module.slSyncProfile();
    }
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState == "hidden") leave();
    });
    window.addEventListener("pagehide", leave);
});
// clang-format on

namespace sl::web {

void installPage(Store& profile) {
    // The store commits on the calling thread in this build, so the copy starts right here.
    profile.setCommitHook([](uint64_t) { sl_js_sync_profile(); });
    // The address was checked by openAddress() before it reaches the hook.
    setOpenAddressHook([](const std::string& url) { sl_js_open(url.c_str()); });
    sl_js_watch_page();
}

float lateContentProgress() { return static_cast<float>(sl_js_late_progress()); }

}  // namespace sl::web

// Pending writes go to disk now: the page may be frozen or gone in a moment.
extern "C" EMSCRIPTEN_KEEPALIVE void sl_web_flush() {
    if (!sl::store().flush()) sl::log::warn("web: the profile could not be written as the page left");
}

// Where a finger would touch a widget: its centre as fractions of the screen, so a test can tap
// it with real touch events at any page size. Empty when the widget at that path (from a
// scene root, e.g. "MenuCanvas/MainMenu/PlayButton") is missing, hidden or off screen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_widget_centre(const char* path) {
    static std::string answer;
    answer.clear();
    sl::Engine* engine = sl::Engine::currentOrNull();
    sl::UiSystem* ui = engine ? sl::UiSystem::of(*engine) : nullptr;
    if (!ui || !path) return answer.c_str();
    ui->layout();
    const sl::Vec2 screen = ui->screenSize();
    for (sl::UiElement* w : engine->findAllOfType<sl::UiElement>(false)) {
        if (w->object().path() != path || !w->isActiveAndEnabled() || !w->onScreen()) continue;
        const sl::Rect& r = w->screenRect();
        if (r.w <= 0 || r.h <= 0 || screen.x <= 0 || screen.y <= 0) continue;
        answer = fmt::format("{:.4f},{:.4f}", (r.x + r.w * 0.5f) / screen.x, (r.y + r.h * 0.5f) / screen.y);
        break;
    }
    return answer.c_str();
}

// One request through the web layer with the given limits, for the in-browser test of those
// limits; the answer ("<status> <HTTP code> <body or error>") is read with sl_web_probe_result.
namespace {
std::string g_probe;
}
extern "C" EMSCRIPTEN_KEEPALIVE void sl_web_probe(const char* url, int maxBytes, double timeout) {
    g_probe.clear();
    sl::HttpOptions o;
    o.maxBytes = static_cast<size_t>(maxBytes);
    o.timeout = timeout;
    o.connectTimeout = timeout;
    sl::httpGet(url ? url : "", o, [](const sl::HttpResponse& r) {
        g_probe = fmt::format("{} {} {}", sl::toString(r.status), r.httpCode, r.ok() ? r.body : r.error);
    });
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_probe_result() { return g_probe.c_str(); }
#endif
