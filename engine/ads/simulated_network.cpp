/*
 * Simulates both ad networks with configurable delays, fill rates and failures. A request decides
 * its outcome at once and posts a timer; beginFrame runs the due timers, and these fire the game's
 * handlers, so no handler runs inside the request. Full-screen ads of both networks compete for
 * one slot, taken by present and freed by finishShowing, which posts the closing callback as
 * another timer. The drawing code reads that slot and the list of live banners. The rest reads the
 * settings from JSON, or builds a set that never fills.
 */
#include "engine/ads/simulated_network.h"

#include "engine/ads/ad_placeholder.h"
#include "engine/content/json_util.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <fmt/format.h>

#include <algorithm>

namespace sl::ads {

namespace {

// The order must match kFormatNames, and the values also index the load counters in decide. The
// second network has entries of its own because its formats have separate settings and counts.
enum FormatIndex { FInterstitial, FBanner, FRewarded, FAppOpen, FSecondInterstitial, FSecondRewarded };
constexpr const char* kFormatNames[] = {"interstitial", "banner", "rewarded", "appOpen", "interstitial", "rewarded"};

// A full-screen ad of the primary network. Its timers are tied to token_, so they are skipped once
// the ad is destroyed.
class SimAd final : public Ad {
public:
    SimAd(SimulatedAds& net, int format, std::string unit, bool loaded = false)
        : keep_(net.shared_from_this()), net_(net), format_(format), unit_(std::move(unit)), loaded_(loaded) {}
    const std::string& unitId() const override { return unit_; }
    void load() override {
        // Ignored without any event while a load is running or an ad is waiting. After a failure
        // both flags are false, so a retry goes through.
        if (loading_ || loaded_) return;
        loading_ = true;
        bool ok = net_.decide(format_);
        net_.after(
            net_.format(format_).loadSeconds,
            [this, ok] {
                // Both flags are set before the handlers run, so a failedToLoad handler can call
                // load again straight away.
                loading_ = false;
                loaded_ = ok;
                if (ok)
                    fire(events.loaded);
                else
                    fire(events.failedToLoad, std::string("no fill"));
            },
            token_, true);
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) {
            net_.after(
                0, [this] { fire(events.failedToShow, std::string("not loaded")); }, token_, true);
            return;
        }
        bool rewarded = format_ == FRewarded;
        double seconds = rewarded ? net_.config().rewardedShowSeconds : net_.config().showSeconds;
        std::weak_ptr<void> alive = token_;
        // The closing callback is held by the network and may run after the ad is gone, so it
        // checks the token before touching this. It checks again after the reward, because that
        // handler may destroy the ad.
        bool ok = net_.present(fmt::format("{} {}", kFormatNames[format_], unit_), seconds, rewarded,
                               [this, alive](bool watched) {
                                   if (alive.expired()) return;
                                   if (watched && format_ == FRewarded) fire(events.earnedReward, Reward{"reward", 1});
                                   if (alive.expired()) return;
                                   fire(events.closed);
                               });
        // A refused show leaves loaded_ set, so the same ad can be shown once the screen is free.
        if (!ok) {
            net_.after(
                0, [this] { fire(events.failedToShow, std::string("another ad is on screen")); }, token_, true);
            return;
        }
        loaded_ = false;  // an ad is shown once
        net_.after(
            0, [this] { fire(events.opened); }, token_, true);
    }

private:
    std::shared_ptr<SimulatedAds> keep_;  // the network outlives every ad it made
    SimulatedAds& net_;
    int format_;
    std::string unit_;
    bool loaded_ = false, loading_ = false;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace

// Registers itself with the network when built and unregisters when destroyed, because the
// network's list holds plain pointers that draw and visibleBanners follow.
class SimBanner final : public Banner {
public:
    SimBanner(SimulatedAds& net, std::string unit, BannerSize size, BannerPosition pos)
        : keep_(net.shared_from_this()), net_(net), unit_(std::move(unit)), size_(size), pos_(pos) {
        net_.addBanner(this);
    }
    ~SimBanner() override { net_.removeBanner(this); }
    const std::string& unitId() const override { return unit_; }
    void load() override {
        // Unlike SimAd there is no guard against repeated loads: each call makes its own decision,
        // and the one that lands last sets loaded_. A failed refresh therefore takes a visible
        // banner off the screen until a later load fills.
        bool ok = net_.decide(FBanner);
        net_.after(
            net_.format(FBanner).loadSeconds,
            [this, ok] {
                loaded_ = ok;
                if (ok)
                    fire(events.loaded);
                else
                    fire(events.failedToLoad, std::string("no fill"));
            },
            token_, true);
    }
    bool isLoaded() const override { return loaded_; }
    void show() override { hidden_ = false; }
    void hide() override { hidden_ = true; }
    bool visible() const override { return loaded_ && !hidden_; }
    BannerSize size() const override { return size_; }
    BannerPosition position() const override { return pos_; }

private:
    std::shared_ptr<SimulatedAds> keep_;
    SimulatedAds& net_;
    std::string unit_;
    BannerSize size_;
    BannerPosition pos_;
    bool loaded_ = false, hidden_ = false;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// ---------------------------------------------------------------- primary

void SimPrimary::initialize(InitDone done) {
    // Copied into the timer, so the report does not depend on the config when it fires.
    auto adapters = owner_.config().adapters;
    owner_.after(owner_.config().primaryInitSeconds, [adapters, done = std::move(done)] {
        if (done) done(adapters);
    });
}

std::unique_ptr<Ad> SimPrimary::createInterstitial(const std::string& unitId) {
    return std::make_unique<SimAd>(owner_, FInterstitial, unitId);
}

std::unique_ptr<Ad> SimPrimary::createRewarded(const std::string& unitId) {
    return std::make_unique<SimAd>(owner_, FRewarded, unitId);
}

std::unique_ptr<Banner> SimPrimary::createBanner(const std::string& unitId, BannerSize size, BannerPosition position) {
    return std::make_unique<SimBanner>(owner_, unitId, size, position);
}

// The orientation makes no difference here. The ad is created only when the timer lands, already
// marked as loaded, and the callback becomes its owner; no ad object exists before that, so the
// timer is not tied to one.
void SimPrimary::loadAppOpen(const std::string& unitId, ScreenOrientation, AppOpenDone done) {
    bool ok = owner_.decide(FAppOpen);
    SimulatedAds* net = &owner_;
    owner_.after(owner_.format(FAppOpen).loadSeconds, [net, unitId, ok, done = std::move(done)] {
        if (!done) return;
        if (ok)
            done(std::make_unique<SimAd>(*net, FAppOpen, unitId, true), "");
        else
            done(nullptr, "no fill");
    });
}

// ---------------------------------------------------------------- second

void SimSecond::initialize() {
    if (!isValidSdkKey(key_)) {
        log::error("simulated second ad network: no valid key, not initialising");
        return;
    }
    owner_.after(owner_.config().secondInitSeconds, [this] {
        // Set before the handler runs, so loads started from inside it are accepted. Until then,
        // or for good when the key is invalid, every load ends in 'not initialised'.
        initialized_ = true;
        fire(initHandler_);
    });
}

// Here f is 0 for interstitial and 1 for rewarded, and it indexes the per-format arrays; it is not
// a FormatIndex, hence the translation below.
void SimSecond::load(int f, const std::string& unit) {
    const int format = f == 0 ? FSecondInterstitial : FSecondRewarded;
    if (!initialized_) {
        owner_.after(0, [this, f, unit] { fire(events_[f].loadFailed, unit, std::string("not initialised")); });
        return;
    }
    // Returns without an event when this unit is already waiting or any unit of the format is
    // loading. An empty unit matches an empty ready slot and ends here too. A different unit may
    // load while one is ready: a fill replaces the ready one, a failure leaves it.
    if (ready_[f] == unit || loading_[f]) return;  // one ad per format at a time
    bool ok = owner_.decide(format);
    uint64_t ticket = ++tickets_;
    loading_[f] = ticket;
    loadingUnit_[f] = unit;
    ready_[f].reserve(unit.size());  // now, not when the fill lands mid-game
    // Two words of capture fit the callback's own storage: a retried load allocates nothing.
    const uint64_t packed = ticket << 2 | uint64_t(f) << 1 | uint64_t(ok);
    owner_.after(owner_.format(format).loadSeconds, [this, packed] {
        const int f = int(packed >> 1 & 1);
        const bool ok = (packed & 1) != 0;
        // Only the load that still owns the slot may finish it; a timer with another ticket is
        // ignored.
        if (loading_[f] != packed >> 2) return;
        // Zero marks the slot as idle. It is cleared before the handlers run, so a loadFailed
        // handler can start the next load at once.
        loading_[f] = 0;
        const std::string& unit = loadingUnit_[f];
        if (ok) {
            ready_[f] = unit;
            fire(events_[f].loaded, unit);
        } else {
            fire(events_[f].loadFailed, unit, std::string("no fill"));
        }
    });
}

void SimSecond::show(int f, const std::string& unit) {
    // The check for an empty unit is needed because an idle slot holds an empty string, which
    // would otherwise compare equal and count as ready.
    if (ready_[f] != unit || unit.empty()) {
        owner_.after(0, [this, f, unit] { fire(events_[f].displayFailed, unit, std::string("not ready")); });
        return;
    }
    const bool rewarded = f == 1;
    double seconds = rewarded ? owner_.config().rewardedShowSeconds : owner_.config().showSeconds;
    // A refusal leaves ready_ as it was, so the ad can still be shown later. The slot is cleared
    // only once present has accepted.
    bool ok = owner_.present(fmt::format("second {} {}", rewarded ? "rewarded" : "interstitial", unit), seconds,
                             rewarded, [this, f, unit, rewarded](bool watched) {
                                 // No token check as in SimAd: the handlers belong to the network,
                                 // which also holds this callback.
                                 if (watched && rewarded) fire(events_[f].receivedReward, unit, Reward{"reward", 1});
                                 fire(events_[f].hidden, unit);
                             });
    if (!ok) {
        owner_.after(0,
                     [this, f, unit] { fire(events_[f].displayFailed, unit, std::string("another ad is on screen")); });
        return;
    }
    ready_[f].clear();
    owner_.after(0, [this, f, unit] { fire(events_[f].displayed, unit); });
}

// ---------------------------------------------------------------- the simulation

SimulatedAds::SimulatedAds(Engine& engine, SimConfig config, bool headless)
    : engine_(engine), config_(std::move(config)), headless_(headless), rng_(config_.seed) {}

SimulatedAds::~SimulatedAds() = default;

// The one clock for load delays, start-up delays and the countdown, so they can be compared with
// each other.
double SimulatedAds::now() const { return engine_.time().realTime; }

// Never calls fn directly: even a delay of zero, or a negative one taken as zero, waits for
// beginFrame to run it. The sequence number keeps timers due at the same moment in posting order.
// With tied set, the timer is skipped once its token has expired; otherwise the token is ignored.
void SimulatedAds::after(double seconds, std::function<void()> fn, std::weak_ptr<void> token, bool tied) {
    timers_.push_back({now() + std::max(0.0, seconds), ++seq_, std::move(fn), std::move(token), tied});
}

const SimFormat& SimulatedAds::format(int f) const {
    switch (f) {
        case FInterstitial:
            return config_.interstitial;
        case FBanner:
            return config_.banner;
        case FRewarded:
            return config_.rewarded;
        case FAppOpen:
            return config_.appOpen;
        case FSecondInterstitial:
            return config_.secondInterstitial;
        default:
            return config_.secondRewarded;
    }
}

bool SimulatedAds::decide(int f) {
    const SimFormat& sf = format(f);
    // Counts per format, over all units. With failFirst 2 the first two loads fail whatever the
    // fill rate, and the third is the first to follow it.
    int n = ++loads_[f];
    if (n <= sf.failFirst) return false;
    // Rates of 1 and 0 are settled without drawing a random number, so only formats with a rate in
    // between advance the seeded sequence.
    if (sf.fillRate >= 1.0) return true;
    if (sf.fillRate <= 0.0) return false;
    // The draw lies in 0 up to but not including 1, so a rate of 0.25 fills about one load in
    // four.
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < sf.fillRate;
}

// Takes the single screen slot shared by both networks. On false nothing is kept and close will
// not be called, so the caller has to report the failure itself. On true close is called later,
// through a timer posted by finishShowing.
bool SimulatedAds::present(std::string label, double seconds, bool rewarded, std::function<void(bool)> close) {
    if (showing_) return false;
    showing_ = Showing{std::move(label), now(), std::max(0.0, seconds), rewarded, std::move(close)};
    log::infof("simulated ad on screen: {}", showing_->label);
    ensurePlaceholder();
    return true;
}

const std::string& SimulatedAds::shownLabel() const {
    static const std::string none;
    return showing_ ? showing_->label : none;
}

double SimulatedAds::countdownLeft() const {
    if (!showing_) return 0;
    // Started at 10 with 5 seconds, the countdown reads 3 at time 12 and stays at 0 from 15 on. It
    // is also 0 with nothing on screen, so callers test showing_ as well.
    return std::max(0.0, showing_->started + showing_->seconds - now());
}

bool SimulatedAds::pressClose() {
    // A press during the countdown is refused and the ad stays up.
    if (!showing_ || countdownLeft() > 0) return false;
    finishShowing();
    return true;
}

// Needs an ad on screen. The slot is emptied before the closing callback is posted, so a handler
// reacting to the close can show the next ad.
void SimulatedAds::finishShowing() {
    auto s = std::move(*showing_);
    showing_.reset();
    log::infof("simulated ad closed: {}", s.label);
    // A video closed after its countdown counts as watched.
    after(0, [close = std::move(s.close)] {
        if (close) close(true);
    });
}

int SimulatedAds::visibleBanners() const {
    return static_cast<int>(std::count_if(banners_.begin(), banners_.end(), [](SimBanner* b) { return b->visible(); }));
}

void SimulatedAds::ensurePlaceholder() {
    // Built for the first ad shown with a screen and reused afterwards; headless runs never create
    // it.
    if (headless_ || placeholder_) return;
    Object* o = engine_.createObject("AdPlaceholder");
    engine_.keepAcrossScenes(o);
    o->addComponent<AdPlaceholder>();
    placeholder_ = o;
}

void SimulatedAds::beginFrame(Engine&) {
    // Headless: nobody can press the button, so the ad closes when its countdown ends.
    if (showing_ && headless_ && countdownLeft() <= 0) finishShowing();
    if (timers_.empty()) return;
    const double t = now();
    // Due timers move out in order, the rest stay in order; both lists keep their storage.
    due_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < timers_.size(); ++i) {
        // The small tolerance lets a timer count as due when rounding in the time sum puts it a
        // hair past now.
        if (timers_[i].at > t + 1e-9) {
            // Closes the gaps in place. With A and C due, B and D waiting: A and C move to due_, B
            // goes to slot 0, D to slot 1, and the erase below drops the rest. The index test
            // avoids moving an element onto itself.
            if (keep != i) timers_[keep] = std::move(timers_[i]);
            ++keep;
        } else {
            due_.push_back(std::move(timers_[i]));
        }
    }
    timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(keep), timers_.end());
    if (due_.empty()) return;
    // Sequence numbers differ, so ties have a fixed order even though std::sort is not stable.
    std::sort(due_.begin(), due_.end(),
              [](const Timer& a, const Timer& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
    // Handlers may post new timers while this loop runs. Those go into timers_, not due_, so the
    // iteration stays valid and they wait for a later frame.
    for (auto& tm : due_) {
        // Tested just before each call and not when the batch is gathered, since an earlier
        // callback in the batch may have destroyed the ad.
        if (tm.tied && tm.token.expired()) continue;
        tm.fn();
    }
    // Releases whatever the callbacks captured now and not at some later frame.
    due_.clear();
}

static Rect bannerRect(BannerSize size, BannerPosition pos, Vec2 screen) {
    // Density-independent pixels to pixels, taking a phone-like 2x density on a 1080-line screen.
    float scale = std::max(1.0f, screen.y / 540.0f);
    // A 320x50 banner on a 1920x1080 screen has scale 2 and becomes 640x100; at Bottom it sits at
    // x 640, y 980. Screens up to 540 high keep scale 1, and the width never exceeds the screen.
    float w = std::min(screen.x, size.width * scale), h = size.height * scale;
    float x = (screen.x - w) * 0.5f, y = 0;
    switch (pos) {
        case BannerPosition::Top:
            break;
        case BannerPosition::Bottom:
            y = screen.y - h;
            break;
        case BannerPosition::TopLeft:
            x = 0;
            break;
        case BannerPosition::TopRight:
            x = screen.x - w;
            break;
        case BannerPosition::BottomLeft:
            x = 0, y = screen.y - h;
            break;
        case BannerPosition::BottomRight:
            x = screen.x - w, y = screen.y - h;
            break;
        case BannerPosition::Center:
            y = (screen.y - h) * 0.5f;
            break;
    }
    return {x, y, w, h};
}

// Banners are drawn first, so a full-screen ad covers them. closeButton is optional; it is reset
// to an empty rectangle and filled in only when the button is drawn, so a caller can tell that
// there is nothing to press.
void SimulatedAds::draw(DrawList2D& list, Vec2 screen, Rect* closeButton) const {
    for (SimBanner* b : banners_) {
        if (!b->visible()) continue;
        Rect r = bannerRect(b->size(), b->position(), screen);
        list.rect(r, Color(0.95f, 0.75f, 0.15f, 1));
        list.rect({r.x + 4, r.y + 4, r.w - 8, r.h - 8}, Color(0.15f, 0.12f, 0.05f, 1));
    }
    if (closeButton) *closeButton = {};
    if (!showing_) return;
    list.rect({0, 0, screen.x, screen.y}, Color(0.08f, 0.09f, 0.12f, 1));
    float pw = screen.x * 0.6f, ph = screen.y * 0.5f;
    Color accent = showing_->rewarded ? Color(0.2f, 0.75f, 0.35f, 1) : Color(0.25f, 0.5f, 0.95f, 1);
    list.rect({(screen.x - pw) * 0.5f, (screen.y - ph) * 0.5f, pw, ph}, accent);
    // Countdown bar along the bottom, emptying as the ad plays.
    double left = countdownLeft();
    // An ad with no duration would divide by zero, so its bar is simply empty.
    float frac = showing_->seconds > 0 ? static_cast<float>(left / showing_->seconds) : 0.0f;
    list.rect({0, screen.y - 16, screen.x * frac, 16}, Color(1, 1, 1, 0.8f));
    // The same condition that pressClose tests, so the button appears only once a press will be
    // accepted.
    if (left <= 0) {
        // Eight percent of the height but at least 48 pixels: 86.4 on a 1080-line screen, 48 on a
        // 500-line one.
        float s = std::max(48.0f, screen.y * 0.08f);
        Rect r{screen.x - s - 24, 24, s, s};
        list.rect(r, Color(0.9f, 0.2f, 0.2f, 1));
        if (closeButton) *closeButton = r;
    }
}

// ---------------------------------------------------------------- configuration

namespace {

using content::Json;

// A missing key is fine and keeps the defaults. Inside the object an unknown name is an error like
// a bad value, so a misspelt setting does not pass unnoticed. On failure f may be partly changed,
// which does no harm because loadSimConfig throws its copy away.
bool readFormat(const Json& j, const char* key, SimFormat& f, const std::string& where, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_object()) {
        error = fmt::format("{}: '{}' must be an object", where, key);
        return false;
    }
    std::string at = where + "." + key;
    for (auto& [k, v] : it->items()) {
        if (k == "loadSeconds" && v.is_number() && v.get<double>() >= 0)
            f.loadSeconds = v.get<double>();
        else if (k == "fillRate" && v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1)
            f.fillRate = v.get<double>();
        else if (k == "failFirst" && v.is_number_integer() && v.get<int>() >= 0)
            f.failFirst = v.get<int>();
        else {
            error = fmt::format("{}: '{}' is unknown or out of range (loadSeconds >= 0, fillRate 0..1, failFirst >= 0)",
                                at, k);
            return false;
        }
    }
    return true;
}

// A missing key keeps the value already in out; a negative or non-numeric one is an error and
// leaves it unchanged.
bool readSeconds(const Json& j, const char* key, double& out, const std::string& where, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number() || it->get<double>() < 0) {
        error = fmt::format("{}: '{}' must be a number of seconds, 0 or more", where, key);
        return false;
    }
    out = it->get<double>();
    return true;
}

}  // namespace

bool loadSimConfig(const std::string& path, SimConfig& out, std::string& error) {
    std::string shown = "config/ads.json";
    auto j = content::readJsonFile(path, shown, error);
    if (!j) return false;
    if (!j->is_object()) {
        error = shown + ": expected an object";
        return false;
    }
    // Everything is read into this local copy, which starts with the defaults, and reaches out
    // only at the end. A failure at any step therefore leaves the caller's config as it was.
    // Unknown names outside the format objects are ignored.
    SimConfig c;
    if (auto p = j->find("primary"); p != j->end()) {
        std::string where = shown + ": primary";
        // The comma expression stores the message and then returns false; the checks below use the
        // same form.
        if (!p->is_object()) return error = where + " must be an object", false;
        if (!readSeconds(*p, "initSeconds", c.primaryInitSeconds, where, error)) return false;
        if (auto a = p->find("adapters"); a != p->end()) {
            if (!a->is_array()) return error = where + ": 'adapters' must be a list", false;
            // A list in the file replaces the default adapters instead of adding to them, so an
            // empty list means none are reported.
            c.adapters.clear();
            for (auto& e : *a) {
                if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("ready") ||
                    !e["ready"].is_boolean())
                    return error = where + ": each adapter needs a 'name' (text) and 'ready' (true/false)", false;
                c.adapters.push_back({e["name"].get<std::string>(), e["ready"].get<bool>(), ""});
            }
        }
        auto f = p->find("formats");
        if (f != p->end()) {
            if (!f->is_object()) return error = where + ": 'formats' must be an object", false;
            if (!readFormat(*f, "interstitial", c.interstitial, where, error) ||
                !readFormat(*f, "banner", c.banner, where, error) ||
                !readFormat(*f, "rewarded", c.rewarded, where, error) ||
                !readFormat(*f, "appOpen", c.appOpen, where, error))
                return false;
        }
    }
    if (auto s = j->find("second"); s != j->end()) {
        std::string where = shown + ": second";
        if (!s->is_object()) return error = where + " must be an object", false;
        if (!readSeconds(*s, "initSeconds", c.secondInitSeconds, where, error)) return false;
        auto f = s->find("formats");
        if (f != s->end()) {
            if (!f->is_object()) return error = where + ": 'formats' must be an object", false;
            if (!readFormat(*f, "interstitial", c.secondInterstitial, where, error) ||
                !readFormat(*f, "rewarded", c.secondRewarded, where, error))
                return false;
        }
    }
    if (!readSeconds(*j, "showSeconds", c.showSeconds, shown, error)) return false;
    if (!readSeconds(*j, "rewardedShowSeconds", c.rewardedShowSeconds, shown, error)) return false;
    if (auto s = j->find("seed"); s != j->end()) {
        // Rejects negative numbers, and fractions too, even one written as 3.0.
        if (!s->is_number_unsigned()) return error = shown + ": 'seed' must be a whole number, 0 or more", false;
        c.seed = s->get<uint64_t>();
    }
    out = std::move(c);
    return true;
}

// Both networks still initialise and every load still answers, with a failure after half a second,
// so the game's retry paths run as usual. A fill rate of 0 makes decide return false without
// touching the random sequence.
SimConfig noFillConfig() {
    SimConfig c;
    c.primaryInitSeconds = 0.2;
    c.secondInitSeconds = 0.2;
    for (SimFormat* f :
         {&c.interstitial, &c.banner, &c.rewarded, &c.appOpen, &c.secondInterstitial, &c.secondRewarded}) {
        f->loadSeconds = 0.5;
        f->fillRate = 0.0;
    }
    return c;
}

// The simulation has to live in a shared_ptr, because ads and banners call shared_from_this on it
// when they are built.
std::shared_ptr<SimulatedAds> makeSimulatedAds(Engine& engine, SimConfig config, bool headless) {
    return std::make_shared<SimulatedAds>(engine, std::move(config), headless);
}

}  // namespace sl::ads
