/*
 * Turns the bar's fill amount into a truncated percentage and writes it to the counter only when
 * the number or the text widget has changed.
 */
#include "game/frontend/LoadingPercentage.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <cmath>

namespace sl {

void LoadingPercentage::describe(Describe<LoadingPercentage>& d) {
    d.SL_FIELD(fill);
    d.SL_FIELD(counter);
    d.SL_FIELD(final);
}

std::string LoadingPercentage::percentText(float amount) {
    return std::to_string(static_cast<int>(std::trunc(amount * 100.0f))) + "%";
}

void LoadingPercentage::update() {
    if (!fill || !counter) {
        log::once("LoadingPercentage.refs", log::Level::Warn, "LoadingPercentage: 'fill' or 'counter' not set");
        return;
    }
    // Only a changed number is written, so a steady bar costs no text work.
    const int percent = static_cast<int>(std::trunc(fill->fillAmount * 100.0f));
    // The widget is compared too, so a counter swapped at run time gets its text even at an
    // unchanged percentage. shown_ starts at -1, so an empty bar still gets its first "0%".
    if (percent == shown_ && counter.get() == shownOn_) return;
    shown_ = percent;
    shownOn_ = counter.get();
    counter->setText(percentText(fill->fillAmount));
}

}  // namespace sl
