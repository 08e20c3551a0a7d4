/*
 * Fetches a rotation period and a game list, then steps an icon through the listed games on a
 * timer. start() sets off a chain in which each good reply launches the next stage:
 * GetStoreLink(), fetchList(), then the Rotate() routine, which calls ProcessTextData() once per
 * period. The first pass that finds candidates also requests the pictures; they queue in arrived_,
 * become textures in update() and are looked up by store id when showIcon() runs. Shown marks kept
 * in store() let a cycle continue across copies of the component. The promo helpers at the end
 * also serve CrossPromotion.
 */
#include "game/monetization/CrossPromo.h"

#include "engine/ads/ad_settings.h"
#include "engine/anim/state_controller.h"
#include "engine/content/content.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/net/open_address.h"
#include "engine/net/promo_list.h"
#include "engine/net/promo_settings.h"
#include "engine/net/url.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

#include <cctype>
#include <charconv>
#include <set>

namespace sl {

Ref<CrossPromo> CrossPromo::i;

namespace {

const PromoSettings& settings() { return promoSettings(assetsDir()); }

// Accepts one whole decimal number with optional white space around it: "30\n" gives 30, while
// "30s", "+30", an empty text and a number too large for int are refused. `out` may be overwritten
// even on failure ("30s" leaves 30 in it), so callers must go by the return value.
bool parseInt(std::string_view s, int& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

void CrossPromo::describe(Describe<CrossPromo>& d) {
    d.SL_FIELD(cpIcon)
        .SL_FIELD(storeTextLink)
        .SL_FIELD(storeSettingLink)
        .SL_FIELD(storeImagesFolderLink)
        .SL_FIELD(downloadedImagesParent);
    // Handlers are bound by "Class.op" strings, so renaming "OnClickListener" here also means
    // changing the setClick() call in ProcessTextData(). The show and hide functions are static,
    // hence the member wrappers registered for them.
    d.op("ShowCrossPromotionIcon", &CrossPromo::showIconFromScene)
        .op("HideCrossPromotionIcon", &CrossPromo::hideIconFromScene)
        .op("GetStoreLink", &CrossPromo::GetStoreLink)
        .op("ProcessTextData", &CrossPromo::ProcessTextData)
        .op("OnClickListener", &CrossPromo::OnClickListener)
        .op("GetImage", &CrossPromo::GetImage)
        .op("DownloadAllImages", &CrossPromo::DownloadAllImages);
}

// --------------------------------------------------------------------------- lifecycle

void CrossPromo::awake() {
    // Every new copy restarts the position; games already shown this cycle are still skipped.
    store().setInt("GameToShow", 0);
    claimSingleInstance(this, i);
}

void CrossPromo::start() {
    // A copy that does not hold the instance must not fetch and rotate as well.
    if (i.get() != this) return;
    const PromoSettings& s = settings();
    // Addresses set in the scene win; the configuration fills only the empty ones. This has to
    // precede GetStoreLink(), which reads storeSettingLink at once.
    if (storeSettingLink.empty()) storeSettingLink = s.settingUrl();
    if (storeTextLink.empty()) storeTextLink = s.listUrl();
    if (storeImagesFolderLink.empty()) storeImagesFolderLink = s.picturesUrl();
    if (cpIcon) promo::setActive(cpIcon.get(), false);  // no picture yet
    GetStoreLink();
}

// The reply handlers capture `this` and write to its members, so outstanding requests are
// cancelled before those members go away.
void CrossPromo::onDestroy() {
    for (RequestId r : requests_) cancelRequest(r);
    requests_.clear();
    freePictures();
    releaseSingleInstance(this, i);
}

// --------------------------------------------------------------------------- fetching

void CrossPromo::requestFailed(const HttpResponse& r) {
    // Only reports. The calling handler returns right after, so a failed period or list request
    // ends the chain without a retry, and a rotation already running carries on with its old list.
    switch (r.status) {
        case HttpStatus::ConnectionError:
            log::info("Connection Error!");
            break;
        case HttpStatus::ProtocolError:
            log::info("Protocol Error!");
            break;
        default:
            log::info("Data Processing Error!");
            break;
    }
    log::debugf("cross-promotion: {}", r.error);
}

void CrossPromo::GetStoreLink() {
    const PromoSettings& s = settings();
    HttpOptions o;
    o.timeout = s.timeout;
    o.maxBytes = 64;  // one number
    requests_.push_back(httpGet(
        storeSettingLink, o,
        [this](const HttpResponse& r) {
            if (!r.ok()) return requestFailed(r);
            int period = 0;
            const int fallback = settings().defaultRepeatRate;
            // Unusable content is treated more gently than a failed request: "abc", "0" or "-5"
            // selects the default period and the list is still fetched.
            if (!parseInt(r.body, period) || period <= 0) {
                log::warnf("cross-promotion: rotation period '{}' is not a positive number; rotating every {} s",
                           r.body.substr(0, 32), fallback);
                period = fallback;
            }
            repeatRate = period;
            fetchList();
        },
        this));
}

void CrossPromo::fetchList() {
    const PromoSettings& s = settings();
    HttpOptions o;
    o.timeout = s.timeout;
    o.maxBytes = s.maxTextBytes;
    requests_.push_back(httpGet(
        storeTextLink, o,
        [this](const HttpResponse& r) {
            if (!r.ok()) return requestFailed(r);
            downloadedString = r.body;
            // Makes the next ProcessTextData() log skipped lines and tidy the stored keys once for
            // this list instead of on each rotation step.
            listLogged_ = false;
            // A second list would otherwise leave two routines advancing the same position, each
            // at its own pace.
            if (rotation_) stopRoutine(rotation_);
            rotation_ = startRoutine(Rotate());
        },
        this));
    // Finished requests are kept only as ids for cancelling; an old id cancels nothing.
    if (requests_.size() > 16) requests_.erase(requests_.begin(), requests_.end() - 16);
}

// The first game is picked at once, before any waiting. repeatRate is read again on each lap, so a
// newly fetched period applies from the next wait; the lower limit of 1 keeps a zero or negative
// value from spinning the loop.
Routine CrossPromo::Rotate() {
    for (;;) {
        ProcessTextData();
        co_await wait(std::max(1, repeatRate));
    }
}

// --------------------------------------------------------------------------- rotation

bool CrossPromo::isPlausibleStoreId(const std::string& id) { return sl::isPlausibleStoreId(id); }

std::vector<PromoListLine> CrossPromo::parseList(bool logSkips) {
    // Parses the stored text afresh on each call and rebuilds appsText to match, so the returned
    // lines are independent of earlier results.
    auto lines = parsePromoList(downloadedString, static_cast<size_t>(settings().maxGames), logSkips);
    appsText.clear();
    for (const auto& l : lines) appsText.push_back(l.text);
    return lines;
}

// Every promoted game leaves a key in the profile; a server that rotates its games would grow
// the profile without end. The keys of games the list no longer names are removed, so there are
// never more than the list holds. "CrossPromoIds" remembers which keys are the rotation's.
void CrossPromo::forgetGamesNoLongerListed(const std::vector<PromoListLine>& lines) {
    std::set<std::string> listed;
    for (const auto& l : lines) listed.insert(l.id);
    const std::string before = store().getString("CrossPromoIds");
    std::string kept;
    size_t pos = 0;
    while (pos < before.size()) {
        size_t nl = before.find('\n', pos);
        if (nl == std::string::npos) nl = before.size();
        std::string id = before.substr(pos, nl - pos);
        pos = nl + 1;
        if (id.empty()) continue;
        // erase() both tests and consumes: what is left in `listed` afterwards are the games not
        // remembered before. With "a\nb\n" stored and b and c listed, a's key is removed, b is
        // kept, and c is appended below, giving "b\nc\n".
        if (listed.erase(id))
            kept += id + "\n";
        else
            store().remove(id);
    }
    for (const auto& id : listed) kept += id + "\n";
    // Skips the write when the remembered set came out the same.
    if (kept != before) store().setString("CrossPromoIds", kept);
}

// Picks the next game that has no shown mark and puts it into the icon. With three candidates,
// three calls show 0, 1 and 2 and wrap the position to 0. The fourth finds all three marked,
// clears the marks at the last one, and its fourth pass shows 0 again.
void CrossPromo::ProcessTextData() {
    const std::string& self = ads::adSettings().packageId;
    // Bounded: a pass either finds an unshown game or resets the cycle and shows the first.
    for (int guard = 0; guard < 2 * settings().maxGames + 4; ++guard) {
        std::vector<PromoListLine> lines = parseList(!listLogged_);
        if (!listLogged_) forgetGamesNoLongerListed(lines);
        listLogged_ = true;

        for (const PromoListLine& l : lines)
            if (l.id == self) {
                // This game's own line is not only something to skip: its number decides which
                // category is promoted. If the list does not name this game, selectCategory keeps
                // its previous value.
                selectCategory = static_cast<Category>(l.category);
                log::infof("games to show: {}", l.category);
            }

        // These point into `lines`, so they are valid only for this pass and `lines` must not be
        // changed while they are in use.
        std::vector<const PromoListLine*> candidates;
        for (const PromoListLine& l : lines)
            if (selectCategory == Category::Uncategorized ||
                (l.category == static_cast<int>(selectCategory) && l.id != self))
                candidates.push_back(&l);
        if (candidates.empty()) return;
        const int count = static_cast<int>(candidates.size());

        // The position counts within the candidates, not within the whole list, so a change of
        // category can shift which game it means.
        int at = store().getInt("GameToShow");
        if (at < 0 || at >= count) {
            at = 0;  // the list shrank since the position was stored
            store().setInt("GameToShow", 0);
        }
        const PromoListLine& pick = *candidates[static_cast<size_t>(at)];
        app = pick.text;
        appPackage = pick.id;
        category = std::to_string(pick.category);

        // Filled once and never cleared, since picture slots and pending downloads refer to its
        // entries by index. Whole list lines are stored here, not bare ids.
        if (allAppPackages.empty()) {
            for (const PromoListLine* c : candidates) {
                allAppPackages.push_back(c->text);
                log::info(c->text);
            }
            DownloadAllImages();
        }
        log::info("Random App: " + appPackage);
        log::info("App Category: " + category);

        // A missing key is expected to read as not yet shown. The mark is written before the icon
        // is updated, so the next step moves on even if this game's picture has not arrived.
        if (store().getInt(appPackage) <= 0) {
            store().setInt(appPackage, store().getInt(appPackage) + 1);
            imageLink = appPackage;
            buildStoreLink();
            // Runs on each step, which is why the handler is replaced rather than added: a tap
            // must open one store page however long the rotation has run.
            if (cpIcon) promo::setClick(cpIcon.get(), object(), "CrossPromo.OnClickListener");
            GetImage();
            // The position wraps here, but the marks are left alone; they are cleared only when a
            // later pass meets a marked game at the last position.
            store().setInt("GameToShow", (at + 1) % count);
            return;
        }
        log::info("Stopped Showing Game: " + appPackage);
        // End of the cycle: all candidates become unshown and the next pass shows the first. With
        // a single candidate this happens on each step, so the same game simply comes back.
        if (at + 1 >= count) {
            for (const PromoListLine* c : candidates) store().setInt(c->id, 0);
            store().setInt("GameToShow", 0);
        } else {
            store().setInt("GameToShow", at + 1);
        }
    }
    log::once("crosspromo.loop", log::Level::Error, "cross-promotion: rotation found no game to show");
}

// Derives the link from appPackage, so that must already hold the game to be opened.
void CrossPromo::buildStoreLink() {
    switch (ads::currentPlatform()) {
        case ads::Platform::Android:
            appPlayStoreLink = ads::googlePlayDetails(ads::adSettings().googlePlayPrefix, appPackage);
            if (appPlayStoreLink.empty())
                appPlayStoreLink = "https://play.google.com/store/apps/details?id=" + urlEncode(appPackage);
            break;
        case ads::Platform::IOS:
            appPlayStoreLink = "itms-apps://itunes.apple.com/app/id" + urlEncode(appPackage);
            break;
        case ads::Platform::Desktop:
            break;  // no store on this platform: the link stays as it was
    }
}

void CrossPromo::OnClickListener() {
    // The link is opened before ProcessTextData() runs, because that call moves appPackage and
    // appPlayStoreLink on to the next game.
    openAddress(appPlayStoreLink);
    log::info("Opening: " + appPlayStoreLink);
    store().setInt(appPackage, 1);
    ProcessTextData();
}

// --------------------------------------------------------------------------- pictures

void CrossPromo::GetImage() {
    // Starts no download: the picture is looked up under imageLink among those already installed.
    // If it is not there yet, the icon stays hidden until installPicture() tries again.
    log::info("Image Link: " + imageLink);
    showIcon();
}

void CrossPromo::DownloadAllImages() {
    const PromoSettings& s = settings();
    ImageOptions o;
    o.http.timeout = s.timeout;
    o.http.maxBytes = s.maxPictureBytes;
    o.maxSide = s.maxPictureSide;
    o.fitSide = kIconSide;
    // Queued pictures and holders are matched to allAppPackages by index, so both are reset
    // together before new requests go out.
    arrived_.clear();
    downloadedSprites.assign(allAppPackages.size(), ObjectRef{});
    for (size_t n = 0; n < allAppPackages.size(); ++n) {
        // Kept under this object when the scene names no parent, so they live as long as it does.
        Object* parent = downloadedImagesParent ? downloadedImagesParent.get() : &object();
        Object* holder = promo::makeHiddenImage(engine(), "Sprite " + std::to_string(n), parent);
        downloadedSprites[n] = holder;
        // The address uses the whole list line, while the maps use only the part before the first
        // '_': "com.studio.game_3" is requested under that name and stored as "com.studio.game". A
        // line without '_' is its own key.
        const std::string url = storeImagesFolderLink + allAppPackages[n];
        log::info(url);
        const std::string& line = allAppPackages[n];
        imagesDictionary[line.substr(0, line.find('_'))] = holder;
        requests_.push_back(downloadImage(
            url,
            [this, n](const ImageResponse& r) {
                if (!r.ok()) {
                    log::warnf("cross-promotion: picture of '{}' not used: {}",
                               n < allAppPackages.size() ? allAppPackages[n] : "?", r.error);
                    return;
                }
                // Only queued here; creating the texture is left to update(), which spreads the
                // work over frames.
                arrived_.emplace_back(n, r.picture);
            },
            this, o));
    }
    if (requests_.size() > 256) requests_.erase(requests_.begin(), requests_.end() - 256);
}

// Takes at most kUploadsPerFrame pictures, so five arriving together are installed over three
// frames: two, two and one.
void CrossPromo::update() {
    for (int n = 0; n < kUploadsPerFrame && !arrived_.empty(); ++n) {
        // Moved into a local pair before pop_front(), which destroys the queue's element; moving
        // also spares a copy of the pixels.
        auto [index, picture] = std::move(arrived_.front());
        arrived_.pop_front();
        installPicture(index, picture);
    }
}

// By now the picture has left the queue, so each early return drops it for good.
void CrossPromo::installPicture(size_t index, const Picture& picture) {
    if (index >= allAppPackages.size()) return;
    Renderer* r = Renderer::of(engine());
    if (!r) return;
    TextureId t = r->createTexture(picture.width, picture.height, picture.rgba.data());
    if (!t) return;
    // textures_ owns the texture and pictureOf_ only refers to it. If the same game's picture is
    // installed twice, the map points to the newer one and the older is still released by
    // freePictures().
    textures_.push_back(t);
    const std::string& line = allAppPackages[index];
    pictureOf_[line.substr(0, line.find('_'))] = t;
    if (index < downloadedSprites.size() && downloadedSprites[index])
        promo::setPicture(downloadedSprites[index].get(), t);
    showIcon();  // the picture of the game on show may just have arrived
}

// The maps and lists are cleared even without a renderer, so no stale texture id can be used
// afterwards.
void CrossPromo::freePictures() {
    if (Renderer* r = Renderer::of(engine()))
        for (TextureId t : textures_) r->destroyTexture(t);
    textures_.clear();
    pictureOf_.clear();
}

TextureId CrossPromo::iconPicture() const { return cpIcon ? promo::pictureOf(cpIcon.get()) : 0; }

bool CrossPromo::iconVisible() const { return cpIcon && cpIcon->activeSelf() && iconPicture() != 0; }

void CrossPromo::showIcon(TextureId picture) {
    if (!cpIcon) return;
    auto it = pictureOf_.find(imageLink);
    // An explicit picture wins; otherwise the current game's is used, or 0 if it has not been
    // installed.
    const TextureId t = picture ? picture : it == pictureOf_.end() ? 0 : it->second;
    promo::setPicture(cpIcon.get(), t);
    // An icon without a picture would be an empty box the player can tap: keep it hidden.
    promo::setActive(cpIcon.get(), wanted_ && t != 0);
    if (wanted_ && t != 0) promo::setAnimate(cpIcon.get(), true);
}

void CrossPromo::ShowCrossPromotionIcon() {
    CrossPromo* self = i.get();
    if (!self) return;
    // Remembered even when no picture is ready, so that a later installPicture() or rotation step
    // reveals the icon without another call.
    self->wanted_ = true;
    TextureId first = 0;
    if (!self->allAppPackages.empty()) {
        // The first listed game's picture until the next rotation step puts the current one in.
        const std::string& line = self->allAppPackages.front();
        auto it = self->pictureOf_.find(line.substr(0, line.find('_')));
        if (it != self->pictureOf_.end()) {
            first = it->second;
            self->buildStoreLink();
        }
    }
    self->showIcon(first);
}

void CrossPromo::HideCrossPromotionIcon() {
    CrossPromo* self = i.get();
    if (!self) return;
    // Rotation goes on while the icon is hidden; clearing this flag keeps its later showIcon()
    // calls from bringing the icon back.
    self->wanted_ = false;
    if (self->cpIcon) promo::setActive(self->cpIcon.get(), false);
}

// --------------------------------------------------------------------------- widget plumbing

namespace promo {

void setActive(Object* o, bool on) {
    if (o) o->setActive(on);
}

void setPicture(Object* o, TextureId t) {
    if (Image* img = o ? o->getComponent<Image>() : nullptr) img->setTexture(t);
}

TextureId pictureOf(const Object* o) {
    const Image* img = o ? o->getComponent<Image>() : nullptr;
    return img ? img->texture() : 0;
}

// Fills `out` and resolves it. A failure is logged once per call name, since rotation would
// otherwise repeat the message on each step.
static bool bindingTo(Object& target, const std::string& call, Binding& out) {
    out.target = &target;
    out.call = call;
    std::string error;
    if (resolveBinding(out, error)) return true;
    log::once("promo.bind." + call, log::Level::Error, "cross-promotion: cannot bind " + call + ": " + error);
    return false;
}

void setClick(Object* o, Object& target, const std::string& call) {
    Button* b = o ? o->getComponent<Button>() : nullptr;
    Binding bind;
    // The binding is resolved before anything is cleared, so a bad name leaves the button's
    // existing handlers in place.
    if (!b || !bindingTo(target, call, bind)) return;
    b->onClick.clear();
    b->onPointerDown.clear();
    b->onPointerUp.clear();
    b->onClick.push_back(std::move(bind));
}

// Keeps handlers that are already there, unlike setClick(), and adding the same target and call
// again changes nothing.
void addClick(Object* o, Object& target, const std::string& call) {
    Button* b = o ? o->getComponent<Button>() : nullptr;
    Binding bind;
    if (!b || !bindingTo(target, call, bind)) return;
    for (const Binding& existing : b->onClick)
        if (existing.target == &target && existing.call == call) return;  // one tap, one store page
    b->onClick.push_back(std::move(bind));
}
void setAnimate(Object* o, bool on) {
    if (StateController* c = o ? o->getComponent<StateController>() : nullptr) c->setBool("Animate", on);
}

Object* makeHiddenImage(Engine& e, const std::string& name, Object* parent) {
    Object* o = e.createObject(name);
    o->addComponent<Image>();
    if (parent) o->setParent(parent, false);
    o->setActive(false);
    return o;
}

}  // namespace promo

}  // namespace sl
