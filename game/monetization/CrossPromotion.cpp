/*
 * Checks for a connection, then fetches one promoted game id and its picture for an icon and a
 * panel. start() launches CheckOnline(), which calls fetchGameId() on success; the id decides
 * whether the primary or the fallback picture is loaded. pictureArrived() creates the texture and
 * sets imageAvailable, which the show functions and the pulse in lateUpdate() depend on. Id and
 * picture come in separate replies, so either can be present without the other. Widget changes go
 * through the promo helpers of CrossPromo.
 */
#include "game/monetization/CrossPromotion.h"

#include "engine/ads/ad_settings.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/net/open_address.h"
#include "engine/net/promo_settings.h"
#include "engine/net/url.h"
#include "engine/render/renderer.h"
#include "game/monetization/CrossPromo.h"

#include <cctype>

namespace sl {

Ref<CrossPromotion> CrossPromotion::instance;

namespace {

const PromoSettings& settings() { return promoSettings(assetsDir()); }

// Strips white space at both ends, such as the line break after an id in a text file. A text of
// nothing but white space gives an empty string, since the second loop stops at `a`.
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

void CrossPromotion::describe(Describe<CrossPromotion>& d) {
    d.SL_FIELD(cpImage)
        .SL_FIELD(cpImageContainer)
        .SL_FIELD(scaleDirection)
        .SL_FIELD(interstitialIcon)
        .SL_FIELD(interstitialBG)
        .SL_FIELD(downloadButton)
        .SL_FIELD(cancelButton)
        .SL_FIELD(testingMode);
    // buttonClicked and hideCPInterstitial are also bound by name from start() and
    // pictureArrived(), so those strings must match the names registered here.
    d.op("showCPIcon", &CrossPromotion::showCPIcon)
        .op("hideCPIcon", &CrossPromotion::hideCPIcon)
        .op("showCPInterstatial", &CrossPromotion::showCPInterstatial)
        .op("hideCPInterstitial", &CrossPromotion::hideCPInterstitial)
        .op("buttonClicked", &CrossPromotion::buttonClicked)
        .op("fetchImage", &CrossPromotion::fetchImage)
        .op("fetchGameId", &CrossPromotion::fetchGameId);
}

void CrossPromotion::awake() { claimSingleInstance(this, instance); }

void CrossPromotion::start() {
    // testingMode is on by default, so unless it is switched off nothing is fetched and no button
    // is bound.
    if (instance.get() != this || testingMode) return;
    startRoutine(CheckOnline());
    if (downloadButton) promo::setClick(downloadButton.get(), object(), "CrossPromotion.buttonClicked");
    if (cancelButton) promo::setClick(cancelButton.get(), object(), "CrossPromotion.hideCPInterstitial");
}

void CrossPromotion::onDestroy() {
    // The handlers capture `this`; pending replies are cancelled before the texture and the other
    // members are given up.
    for (RequestId r : requests_) cancelRequest(r);
    requests_.clear();
    if (texture_)
        if (Renderer* r = Renderer::of(engine())) r->destroyTexture(texture_);
    texture_ = 0;
    releaseSingleInstance(this, instance);
}

// A raw ping needs privileges a game does not have; a TCP connection to a well-known host
// answers the same question.
Routine CrossPromotion::CheckOnline() {
    const PromoSettings& s = settings();
    const double began = engine().time().realTime;
    requests_.push_back(checkReachable(
        s.reachHost, s.reachPort, s.reachTimeout,
        [this](bool ok) {
            pingDone_ = true;
            pingOk_ = ok;
        },
        this));
    // The reply handler only sets flags; this loop reads them once per frame. The answer is tested
    // before the deadline, so one that arrives in the final frame still counts. After the deadline
    // the routine has ended, and a late answer starts nothing.
    for (;;) {
        co_await endOfFrame();
        if (pingDone_) {
            connectedToNetwork = pingOk_;
            if (pingOk_) fetchGameId();
            co_return;
        }
        if (engine().time().realTime - began > s.reachTimeout) {
            connectedToNetwork = false;
            co_return;
        }
    }
}

void CrossPromotion::fetchGameId() { fetchId(kIdPath, true); }

// mayFallBack is true for the primary id only. The fallback request passes false, which limits the
// chain to two id requests even if the second file names this game too.
void CrossPromotion::fetchId(const char* path, bool mayFallBack) {
    const PromoSettings& s = settings();
    HttpOptions o;
    o.timeout = s.timeout;
    o.maxBytes = 256;  // one store id
    requests_.push_back(httpGet(
        s.legacyHost + path, o,
        [this, mayFallBack](const HttpResponse& r) {
            if (!r.ok()) {
                log::info("Error .. " + r.error);
                return;
            }
            log::info("Found ... ==>" + r.body + "<==");
            const std::string id = trimmed(r.body);
            // The id goes into a store address: anything but a package name stops here.
            if (!CrossPromo::isPlausibleStoreId(id)) {
                log::warnf("cross-promotion: '{}' is not a store id; nothing promoted", id.substr(0, 80));
                return;
            }
            // Stored before the mayFallBack test, so the fallback reply replaces the primary id
            // and then stops: its picture has already been requested.
            gameId = id;
            if (!mayFallBack) return;
            // The server is promoting the very game that is running, so the second id and its
            // picture are requested side by side.
            if (id == ads::adSettings().packageId) {
                imageFetched = true;
                fetchId(kFallbackIdPath, false);
                // Must stay paired with kFallbackIdPath, or the picture would show one game and
                // the tap open another.
                fetchPicture(kFallbackPicturePath);
            } else if (!imageFetched) {
                // Set when the request goes out, not when the picture arrives, so a repeated
                // fetchGameId() does not load the primary picture again.
                imageFetched = true;
                fetchImage();
            }
        },
        this));
}

void CrossPromotion::fetchImage() { fetchPicture(kPicturePath); }

void CrossPromotion::fetchPicture(const char* path) {
    const PromoSettings& s = settings();
    ImageOptions o;
    o.http.timeout = s.timeout;
    o.http.maxBytes = s.maxPictureBytes;
    o.maxSide = s.maxPictureSide;
    requests_.push_back(downloadImage(
        s.legacyHost + path,
        [this](const ImageResponse& r) {
            if (!r.ok()) {
                log::warnf("cross-promotion: picture not used: {}", r.error);
                return;
            }
            pictureArrived(r.picture);
        },
        this, o));
}

void CrossPromotion::pictureArrived(const Picture& p) {
    Renderer* r = Renderer::of(engine());
    if (!r) return;
    // Only one texture is held at a time: the previous one is released before its id is
    // overwritten.
    if (texture_) r->destroyTexture(texture_);
    texture_ = r->createTexture(p.width, p.height, p.rgba.data());
    if (!texture_) return;
    imageAvailable = true;
    if (cpImage) {
        promo::setPicture(cpImage.get(), texture_);
        promo::setActive(cpImage.get(), true);
        // May run once per arriving picture; addClick() ignores the repeat and leaves handlers set
        // up in the scene alone.
        promo::addClick(cpImage.get(), object(), "CrossPromotion.buttonClicked");
    }
    if (interstitialIcon) promo::setPicture(interstitialIcon.get(), texture_);
}

void CrossPromotion::buttonClicked() {
    // Serves both the icon and the panel's button. The panel closes first, even when there is no
    // id to open.
    if (interstitialBG) promo::setActive(interstitialBG.get(), false);
    if (gameId.empty()) {
        log::warn("cross-promotion: no game id yet; store not opened");
        return;
    }
    openAddress("market://details?id=" + urlEncode(gameId));
}

void CrossPromotion::showCPIcon() {
    // A call made before the picture has arrived is not remembered; the caller has to ask again
    // later.
    if (imageAvailable && cpImageContainer) promo::setActive(cpImageContainer.get(), true);
}

void CrossPromotion::hideCPIcon() {
    if (cpImageContainer) promo::setActive(cpImageContainer.get(), false);
}

void CrossPromotion::showCPInterstatial() {
    if (imageAvailable && interstitialBG) promo::setActive(interstitialBG.get(), true);
}

void CrossPromotion::hideCPInterstitial() {
    if (interstitialBG) promo::setActive(interstitialBG.get(), false);
}

// Pulses the holder between 0.85 and 1.0. The step of 0.0025 is per frame, not per second, so one
// way takes about 60 frames (0.15 / 0.0025) and the speed follows the frame rate. Only the x scale
// is read and then applied to all three axes.
void CrossPromotion::lateUpdate() {
    if (testingMode || !connectedToNetwork || !imageAvailable || !cpImageContainer || !cpImage) return;
    float s = cpImageContainer->localScale().x;
    if (scaleDirection) {
        if (s < 1.0f) s += 0.0025f;
        // Tested after the step, so the direction turns in the same frame in which the limit is
        // reached.
        if (s >= 1.0f) scaleDirection = false;
    } else {
        if (s > 0.85f) s -= 0.0025f;
        if (s <= 0.85f) scaleDirection = true;
    }
    cpImageContainer->setLocalScale(Vec3(s, s, s));
}

}  // namespace sl
