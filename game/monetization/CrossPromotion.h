// The older one-game promotion: once the device is online, downloads one game id and its picture
// from the promotion server, shows the picture as a pulsing icon and on a promotion panel, and
// sends the player to that game's store page on a tap. One instance, alive across scenes; inert
// while `testingMode` is on.
#pragma once

#include "engine/core/component.h"
#include "engine/net/net.h"
#include "engine/render/draw2d.h"
#include "engine/routine/routine.h"

#include <string>
#include <vector>

namespace sl {

class CrossPromotion final : public Component {
    SL_COMPONENT(CrossPromotion)
public:
    static Ref<CrossPromotion> instance;

    bool imageFetched = false;
    bool connectedToNetwork = false;
    bool imageAvailable = false;
    ObjectRef cpImage;           // the icon (an Image with a Button)
    ObjectRef cpImageContainer;  // holder of the icon: shown, hidden and pulsed
    bool scaleDirection = false;  // true: growing
    ObjectRef interstitialIcon;  // the picture on the promotion panel
    ObjectRef interstitialBG;    // the promotion panel
    ObjectRef downloadButton;    // the panel's button that opens the store
    ObjectRef cancelButton;      // the panel's close button
    std::string gameId;
    bool testingMode = true;

    static void describe(Describe<CrossPromotion>& d);
    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    void showCPIcon();
    void hideCPIcon();
    void showCPInterstatial();
    void hideCPInterstitial();
    void buttonClicked();
    void fetchImage();
    void fetchGameId();

    // The server's files; the host comes from config/promo.json.
    static constexpr const char* kIdPath = "/img_cp/id-android.txt";
    static constexpr const char* kPicturePath = "/img_cp/256-android.png";
    static constexpr const char* kFallbackIdPath = "/img_cp/id-android2.txt";
    static constexpr const char* kFallbackPicturePath = "/img_cp/256-android2.png";

    TextureId picture() const { return texture_; }

private:
    Routine CheckOnline();
    void fetchId(const char* path, bool mayFallBack);
    void fetchPicture(const char* path);
    void pictureArrived(const Picture& p);

    bool pingDone_ = false;
    bool pingOk_ = false;
    TextureId texture_ = 0;
    std::vector<RequestId> requests_;
};

}  // namespace sl
