/*
 * Collects name and value pairs from whichever objects exist at the moment of the call and appends
 * them to the caller's list. An absent source leaves its key out, so a reader must treat every key
 * as optional. The timer, view, weapon and ammunition entries also depend on a GameLogic instance.
 * Texts pass through quoted() to become JSON strings, while numbers are written bare.
 */
#include "game/frontend/ScreenReport.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_nav.h"
#include "engine/ui/ui_system.h"
#include "game/mission/GameLogic.h"
#include "game/mission/MainGameUIManager.h"
#include "game/mission/MissionSummary.h"
#include "game/player/Autopilot.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

#include <algorithm>
#include <cmath>

namespace sl {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped, so a line break in a label vanishes. Without the cast,
        // bytes from 0x80 up would be negative where char is signed, and UTF-8 text would lose
        // them.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

}  // namespace

void addScreenReport(Engine& engine, std::vector<std::pair<std::string, std::string>>& f) {
    if (const Autopilot* bot = Autopilot::of(engine))
        f.push_back({"autopilot_longest_stall", std::to_string(bot->longestStall())});
    if (GameLogic* logic = GameLogic::instance.get()) {
        if (logic->timeerText) f.push_back({"timer", quoted(logic->timeerText->text())});
        if (const Object* view = engine.findWithTag("MainCamera")) {
            const Vec3 fwd = view->forward();
            // 57.29578 turns radians into degrees. Yaw is 0 along +z and grows toward +x: a
            // forward of (1, 0, 0) gives atan2(1, 0), which is 90.
            f.push_back({"view_yaw", std::to_string(std::atan2(fwd.x, fwd.z) * 57.29578f)});
            // Rounding can push y just past 1, where asin gives NaN; the clamp prevents that. A y
            // of 1 gives 90.
            f.push_back({"view_pitch", std::to_string(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)) * 57.29578f)});
        }
        // The gun in hand and its readout, as the player sees them.
        if (const PlayerWeapons* rack = engine.findOfType<PlayerWeapons>())
            if (const WeaponBehavior* w = rack->weaponAt(rack->currentWeapon))
                f.push_back({"weapon", quoted(w->object().name())});
        if (const MainGameUIManager* hud = MainGameUIManager::instance.get(); hud && hud->ammoText2)
            f.push_back({"ammo_readout", quoted(hud->ammoText2->text())});
    }
    if (UiSystem* ui = UiSystem::of(engine))
        if (const Button* b = ui->focus().focused()) f.push_back({"focus", quoted(b->object().path())});
    if (const auto* s = engine.findOfType<MissionSummary>()) {
        std::string texts = "[";
        // The size test adds a comma only once a text has been written, so an unset one leaves no
        // stray separator; with none set the value is "[]".
        for (const Ref<Text>* t : {&s->killsText, &s->coinsText, &s->balanceText})
            if (*t) texts += (texts.size() > 1 ? ", " : "") + quoted((*t)->text());
        f.push_back({"figures", texts + "]"});
    }
}

}  // namespace sl
