/*
 * Fakes both ad networks for tests: each request is written to a call log, its result is taken
 * from a per-unit script, and its events go into one shared queue. Nothing reaches a handler
 * during the request itself; events run when the queue is delivered, at the start of a frame or on
 * demand. A successful show parks a closing callback in ScriptedAds, and closeShown later runs it
 * to queue the reward and closing events. The fakes have to be owned by a shared_ptr, because
 * every ad object takes a reference to them when it is built.
 */
#include "engine/ads/scripted_network.h"

#include "engine/ads/ads.h"

#include <fmt/format.h>

namespace sl::ads {

namespace {

// A scripted full-screen ad or banner. Its token dies with it, so queued events are dropped.
class ScriptedAd final : public Ad {
public:
    ScriptedAd(ScriptedAds& net, std::string format, std::string unit, bool loaded = false)
        : keep_(net.shared_from_this()), net_(net), format_(std::move(format)), unit_(std::move(unit)), loaded_(loaded) {
        net_.adCreated();
    }
    ~ScriptedAd() override {
        // net_ is still usable here, because keep_ is released only after the destructor body has
        // run.
        net_.record(fmt::format("destroy {} {}", format_, unit_));
        net_.adDestroyed();
    }
    const std::string& unitId() const override { return unit_; }
    void load() override {
        net_.record(fmt::format("load {} {}", format_, unit_));
        // The result is drawn at the request, not at delivery, so script entries are used up in
        // the order the loads were made.
        bool ok = net_.nextOutcome(unit_);
        // Tied to the token, so the captured this is not touched once the ad is gone. A failed
        // load also clears an ad that an earlier load had brought.
        net_.queue().postFor(token_, [this, ok] {
            loaded_ = ok;
            if (ok) fire(events.loaded);
            else fire(events.failedToLoad, std::string("no fill"));
        });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        net_.record(fmt::format("show {} {}", format_, unit_));
        if (!loaded_) {
            net_.queue().postFor(token_, [this] { fire(events.failedToShow, std::string("not loaded")); });
            return;
        }
        // Cleared at once, before any event arrives: a second show needs a new load first.
        loaded_ = false;
        net_.queue().postFor(token_, [this] { fire(events.opened); });
        std::weak_ptr<void> alive = token_;
        net_.setShown(format_ + " " + unit_, [this, alive](bool watched) {
            net_.queue().post(
                [this, watched] {
                    if (watched && format_ == "rewarded") fire(events.earnedReward, Reward{"coins", 1});
                    fire(events.closed);
                },
                alive, true);
        });
    }

private:
    std::shared_ptr<ScriptedAds> keep_;  // the network outlives every ad it made
    ScriptedAds& net_;
    std::string format_, unit_;
    bool loaded_;
    // Only its lifetime counts, never its value: queued events watch it through a weak pointer.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// A banner that takes no part in the on-screen slot of the full-screen ads. hidden_ starts false,
// so a filled banner is visible without any show call; hide before the fill keeps it out of sight
// until show is called.
class ScriptedBanner final : public Banner {
public:
    ScriptedBanner(ScriptedAds& net, std::string unit, BannerSize size, BannerPosition pos)
        : keep_(net.shared_from_this()), net_(net), unit_(std::move(unit)), size_(size), pos_(pos) {
        net_.adCreated();
    }
    ~ScriptedBanner() override {
        net_.record("destroy banner " + unit_);
        net_.adDestroyed();
    }
    const std::string& unitId() const override { return unit_; }
    void load() override {
        net_.record("load banner " + unit_);
        bool ok = net_.nextOutcome(unit_);
        net_.queue().postFor(token_, [this, ok] {
            loaded_ = ok;
            if (ok) fire(events.loaded);
            else fire(events.failedToLoad, std::string("no fill"));
        });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        net_.record("show banner " + unit_);
        hidden_ = false;
    }
    void hide() override {
        net_.record("hide banner " + unit_);
        hidden_ = true;
    }
    bool visible() const override { return loaded_ && !hidden_; }
    BannerSize size() const override { return size_; }
    BannerPosition position() const override { return pos_; }

private:
    std::shared_ptr<ScriptedAds> keep_;  // the network outlives every ad it made
    ScriptedAds& net_;
    std::string unit_;
    BannerSize size_;
    BannerPosition pos_;
    bool loaded_ = false, hidden_ = false;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace

// ---------------------------------------------------------------- primary

void ScriptedPrimary::initialize(InitDone done) {
    owner_.record("init primary");
    // Stored before completeInit, whose queued event reads initDone_ only when it is delivered.
    initDone_ = std::move(done);
    if (!owner_.holdInit) owner_.completeInit();
}

std::unique_ptr<Ad> ScriptedPrimary::createInterstitial(const std::string& unitId) {
    owner_.record("create interstitial " + unitId);
    return std::make_unique<ScriptedAd>(owner_, "interstitial", unitId);
}

std::unique_ptr<Ad> ScriptedPrimary::createRewarded(const std::string& unitId) {
    owner_.record("create rewarded " + unitId);
    return std::make_unique<ScriptedAd>(owner_, "rewarded", unitId);
}

std::unique_ptr<Banner> ScriptedPrimary::createBanner(const std::string& unitId, BannerSize size,
                                                      BannerPosition position) {
    owner_.record(fmt::format("create banner {} {}x{}{} {}", unitId, size.width, size.height,
                              size.adaptive ? " adaptive" : "", toString(position)));
    return std::make_unique<ScriptedBanner>(owner_, unitId, size, position);
}

void ScriptedPrimary::loadAppOpen(const std::string& unitId, ScreenOrientation orientation, AppOpenDone done) {
    owner_.record(fmt::format("load app-open {} {}", unitId, toString(orientation)));
    bool ok = owner_.nextOutcome(unitId);
    ScriptedAds* net = &owner_;
    // No ad object exists yet, so the event is not tied to one. On success the ad is created at
    // delivery, already loaded, and the callback takes ownership; on failure it gets null and a
    // reason. The callback is called unchecked, so it must not be empty.
    owner_.queue().post([net, unitId, ok, done = std::move(done)] {
        if (ok) done(std::make_unique<ScriptedAd>(*net, "app-open", unitId, true), "");
        else done(nullptr, "no fill");
    });
}

// ---------------------------------------------------------------- second

void ScriptedSecond::setSdkKey(const std::string& key) {
    // The log gets the length of the key and not its text, for example "second key 86".
    owner_.record("second key " + std::to_string(key.size()));
    key_ = key;
}

void ScriptedSecond::initialize() {
    owner_.record("init second");
    if (!isValidSdkKey(key_)) return;  // never initialises without its key
    owner_.queue().post([this] { fire(initHandler_); });
}

// Works without initialize having been called. The event may hold readyMap by reference, since the
// maps and the queue both belong to the same ScriptedAds. Handlers are looked up at delivery, so
// ones set after the load still get its event.
void ScriptedSecond::load(const char* format, const std::string& unit, std::map<std::string, bool>& readyMap) {
    owner_.record(fmt::format("second load {} {}", format, unit));
    bool ok = owner_.nextOutcome(unit);
    std::string f = format;
    owner_.queue().post([this, f, unit, ok, &readyMap] {
        readyMap[unit] = ok;
        const UnitEvents& ev = eventsFor(f);
        if (ok) fire(ev.loaded, unit);
        else fire(ev.loadFailed, unit, std::string("no fill"));
    });
}

void ScriptedSecond::show(const char* format, const std::string& unit, std::map<std::string, bool>& readyMap) {
    owner_.record(fmt::format("second show {} {}", format, unit));
    std::string f = format;
    if (!ready(readyMap, unit)) {
        owner_.queue().post([this, f, unit] { fire(eventsFor(f).displayFailed, unit, std::string("not ready")); });
        return;
    }
    // The ad is used up as soon as it is shown, so the unit reads as not ready before the
    // displayed event arrives.
    readyMap[unit] = false;
    owner_.queue().post([this, f, unit] { fire(eventsFor(f).displayed, unit); });
    owner_.setShown("second " + f + " " + unit, [this, f, unit](bool watched) {
        owner_.queue().post([this, f, unit, watched] {
            const UnitEvents& ev = eventsFor(f);
            // The reward goes out before hidden, so a game that moves on at hidden already knows
            // about it.
            if (watched && f == "rewarded") fire(ev.receivedReward, unit, Reward{"coins", 1});
            fire(ev.hidden, unit);
        });
    });
}

bool ScriptedSecond::ready(const std::map<std::string, bool>& m, const std::string& unit) {
    auto it = m.find(unit);
    return it != m.end() && it->second;
}

const UnitEvents& ScriptedSecond::eventsFor(std::string_view format) const {
    // Any format other than "rewarded" falls to the interstitial handlers.
    return format == "rewarded" ? rewardedEvents_ : interstitialEvents_;
}

// ---------------------------------------------------------------- the fake pair

ScriptedAds::ScriptedAds(Engine& engine) : engine_(engine) {}
ScriptedAds::~ScriptedAds() = default;

void ScriptedAds::script(const std::string& unit, std::vector<bool> outcomes) {
    auto& q = outcomes_[unit];
    // Appends to what is still unused: script {false} followed by {true, false} makes the next
    // three loads fail, fill and fail, and after them fillByDefault decides.
    q.insert(q.end(), outcomes.begin(), outcomes.end());
}

bool ScriptedAds::nextOutcome(const std::string& unit) {
    auto it = outcomes_.find(unit);
    if (it == outcomes_.end() || it->second.empty()) return fillByDefault;
    bool ok = it->second.front();
    it->second.pop_front();
    return ok;
}

void ScriptedAds::completeInit() {
    // Adapters are copied now, so later edits to the list do not change this report. The handler
    // stays stored, so a second call reports again.
    auto list = adapters;
    queue_.post([this, list] { fire(primary.initDone_, list); });
}

void ScriptedAds::setShown(std::string label, std::function<void(bool)> close) {
    // One slot for both networks: a later show replaces the label and callback of the earlier one.
    shownLabel_ = std::move(label);
    shown_ = std::move(close);
}

void ScriptedAds::closeShown(bool watched) {
    if (!shown_) return;
    auto close = std::move(shown_);
    // A moved-from std::function has no guaranteed state, so the slot is emptied explicitly. This
    // happens before the callback runs, so adOnScreen is already false by then.
    shown_ = nullptr;
    shownLabel_.clear();
    record("close shown");
    close(watched);
}

void ScriptedAds::record(std::string what) { calls_.push_back({engine_.time().time, std::move(what)}); }

// Plain prefix match: "load interstitial int-1" also counts calls for int-10. A call shorter than
// the prefix simply does not match.
size_t ScriptedAds::countCalls(std::string_view prefix) const {
    size_t n = 0;
    for (const auto& c : calls_)
        if (std::string_view(c.what).substr(0, prefix.size()) == prefix) ++n;
    return n;
}

std::vector<double> ScriptedAds::callTimes(std::string_view prefix) const {
    std::vector<double> out;
    for (const auto& c : calls_)
        if (std::string_view(c.what).substr(0, prefix.size()) == prefix) out.push_back(c.at);
    return out;
}

// The returned pointer does not own the fakes: the installed service does, along with any ad
// objects still alive.
ScriptedAds* installScripted(Engine& engine) {
    auto fake = std::make_shared<ScriptedAds>(engine);
    ScriptedAds* raw = fake.get();
    AdNetworks n;
    n.primary = std::shared_ptr<ObjectAdNetwork>(fake, &fake->primary);
    n.second = std::shared_ptr<UnitAdNetwork>(fake, &fake->second);
    n.system = fake;
    installAdNetworks(engine, std::move(n));
    return raw;
}

}  // namespace sl::ads
