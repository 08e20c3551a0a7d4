// Shows a fill bar's fill amount as a whole percentage ("45%") on a text widget, every frame.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace sl {

class Image;
class Text;

class LoadingPercentage final : public Component {
    SL_COMPONENT(LoadingPercentage)
public:
    Ref<Image> fill;     // animated by the scene
    Ref<Text> counter;
    float final = 0;     // not read by any operation

    static void describe(Describe<LoadingPercentage>& d);
    void update() override;

    // The integer part of amount x 100, then "%": 0.456 -> "45%", 0.999 -> "99%", 1 -> "100%".
    static std::string percentText(float amount);

private:
    int shown_ = -1;
    const Text* shownOn_ = nullptr;
};

}  // namespace sl
