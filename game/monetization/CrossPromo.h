// The rotating promotion icon: fetches the publisher's rotation period and game list, downloads
// one picture per listed game and, every few seconds, puts the next game of this game's category
// into the icon; a tap opens that game's store page. One instance, alive across scenes.
#pragma once

#include "engine/core/component.h"
#include "engine/net/net.h"
#include "engine/net/promo_list.h"
#include "engine/render/draw2d.h"
#include "engine/routine/routine.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace sl {

class CrossPromo final : public Component {
    SL_COMPONENT(CrossPromo)
public:
    // The number after the `_` of a list line.
    enum class Category { Uncategorized = 0, Action, Beauty, Parking, Simulation, Doctor, HyperCasual, Sports, Horror };

    static Ref<CrossPromo> i;

    ObjectRef cpIcon;  // the icon: an Image with a Button and, optionally, a StateController
    std::string imageLink;
    std::string storeTextLink;          // empty: the feed host + list path of config/promo.json
    std::string storeSettingLink;       // empty: the feed host + setting path
    std::string storeImagesFolderLink;  // empty: the feed host + pictures folder
    std::string appPlayStoreLink;
    std::string app;
    std::string appPackage;
    std::string category;
    std::vector<std::string> appsText;
    int repeatRate = 0;
    Category selectCategory = Category::Uncategorized;
    std::vector<std::string> allAppPackages;
    std::vector<ObjectRef> downloadedSprites;
    std::map<std::string, ObjectRef> imagesDictionary;
    ObjectRef downloadedImagesParent;
    std::string downloadedString;

    static void describe(Describe<CrossPromo>& d);
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void ShowCrossPromotionIcon();
    static void HideCrossPromotionIcon();
    // The two above as operations a scene can bind (buttons, timed events).
    void showIconFromScene() { ShowCrossPromotionIcon(); }
    void hideIconFromScene() { HideCrossPromotionIcon(); }
    void GetStoreLink();
    void ProcessTextData();
    void OnClickListener();
    void GetImage();
    void DownloadAllImages();

    // The store id of a list line is used as a store key, in an address and in a picture path,
    // so only package names ("com.studio.game") and numeric store ids get that far.
    static bool isPlausibleStoreId(const std::string& id);
    // The state of the icon as the player sees it (tests, diagnostics).
    bool iconVisible() const;
    TextureId iconPicture() const;

private:
    std::vector<PromoListLine> parseList(bool logSkips);
    void fetchList();
    void requestFailed(const HttpResponse& r);
    Routine Rotate();
    void installPicture(size_t index, const Picture& picture);
    // Puts `picture` (the current game's when 0) into the icon; shown only if wanted and pictured.
    void showIcon(TextureId picture = 0);
    void buildStoreLink();
    void freePictures();
    // Pictures larger than the icon shows are shrunk to this many pixels a side, and at most this
    // many become textures in one frame: fifty arriving together must not stall a frame.
    static constexpr int kIconSide = 256;
    static constexpr int kUploadsPerFrame = 2;
    void forgetGamesNoLongerListed(const std::vector<PromoListLine>& lines);

    bool wanted_ = false;  // Show/HideCrossPromotionIcon
    bool listLogged_ = false;
    RoutineId rotation_;
    std::vector<RequestId> requests_;
    std::vector<TextureId> textures_;  // owned, one per downloaded picture
    // Decoded and shrunk on the web worker, waiting for their turn to become textures.
    std::deque<std::pair<size_t, Picture>> arrived_;
    std::map<std::string, TextureId> pictureOf_;
};

// The few widget operations the promotion components need, in one place.
namespace promo {
void setActive(Object* o, bool on);
void setPicture(Object* o, TextureId t);
TextureId pictureOf(const Object* o);
// Replaces every tap handler of the object's button by `call` ("Class.op") on `target`.
void setClick(Object* o, Object& target, const std::string& call);
// Adds `call` on `target` to the object's button's tap handlers.
void addClick(Object* o, Object& target, const std::string& call);
// The animator bool "Animate" of the icon (when it has a controller).
void setAnimate(Object* o, bool on);
// A hidden object carrying an empty image, under `parent` (a root when null).
Object* makeHiddenImage(Engine& e, const std::string& name, Object* parent);
}  // namespace promo

}  // namespace sl
