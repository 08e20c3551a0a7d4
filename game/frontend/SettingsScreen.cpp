/*
 * Carries a GameSettings value between the stored settings, the engine and the widgets of the
 * panel. The handlers build a changed value and pass it to commit, which makes it current, saves
 * it, applies it and calls show to rewrite the widgets. Since that rewriting can make widgets
 * report again, show raises showing_ and Changed ignores reports while it is up. Opening the panel
 * hides the one in returnTo, and closing brings it back.
 */
#include "game/frontend/SettingsScreen.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/HudLayout.h"
#include "game/frontend/PopUpManager.h"
#include "game/mission/LevelCompleted.h"

#include <fmt/format.h>

#include <cmath>

namespace sl {

namespace {

void setText(const Ref<Text>& t, const std::string& s) {
    if (Text* x = t.get()) x->setText(s);
}

std::string times(float v) { return fmt::format("{:.1f}x", v); }
// Rounds instead of cutting off: 0.456 gives 46%, not 45%.
std::string percent(float v) { return fmt::format("{}%", int(std::lround(v * 100))); }

// Shows the element at index chosen and hides the others; an index past the end hides them all.
void mark(const std::vector<ObjectRef>& marks, size_t chosen) {
    for (size_t i = 0; i < marks.size(); ++i)
        if (Object* o = marks[i].get()) o->setActive(i == chosen);
}

}  // namespace

void SettingsScreen::describe(Describe<SettingsScreen>& d) {
    d.SL_FIELD(panel).SL_FIELD(returnTo).SL_FIELD(look).SL_FIELD(aim).SL_FIELD(fov).SL_FIELD(music).SL_FIELD(sound);
    d.SL_FIELD(invertY).SL_FIELD(leftHanded).SL_FIELD(lookValue).SL_FIELD(aimValue).SL_FIELD(fovValue);
    d.SL_FIELD(musicValue).SL_FIELD(soundValue).SL_FIELD(qualityText).SL_FIELD(frameCapText);
    d.SL_FIELD(qualityMarks).SL_FIELD(frameCapMarks).SL_FIELD(editControls).SL_FIELD(editHint);
    d.op("OpenPressed", &SettingsScreen::OpenPressed)
        .op("ClosePressed", &SettingsScreen::ClosePressed)
        .op("Changed", &SettingsScreen::Changed)
        .op("InvertYToggled", &SettingsScreen::InvertYToggled)
        .op("LeftHandedToggled", &SettingsScreen::LeftHandedToggled)
        .op("QualityPressed", &SettingsScreen::QualityPressed)
        .op("FrameCapPressed", &SettingsScreen::FrameCapPressed)
        .op("ResetPressed", &SettingsScreen::ResetPressed);
}

void SettingsScreen::start() { show(GameSettings::current()); }

// Looks at the whole hierarchy, so a panel under a hidden parent counts as closed and update
// ignores Back.
bool SettingsScreen::isOpen() const { return panel && panel->activeInHierarchy(); }

void SettingsScreen::update() {
    if (!isOpen()) return;
    Input* in = Input::of(engine());
    if (!in || !in->menuBackDown()) return;
    // An open popup comes first: without this, the Back press meant for it would close the
    // settings too.
    if (PopUpManager* p = PopUpManager::instance.get(); p && p->isOpen()) return;
    ClosePressed();
}

void SettingsScreen::OpenPressed() {
    LevelCompleted::clickSound();
    show(GameSettings::current());
    // Looked up at each opening, because the same screen serves scenes with and without a
    // HudLayout.
    const bool hud = engine().findOfType<HudLayout>() != nullptr;
    if (Object* o = editControls.get()) o->setActive(hud);
    if (Object* o = editHint.get()) o->setActive(!hud);
    if (Object* o = returnTo.get()) o->setActive(false);
    if (Object* o = panel.get()) o->setActive(true);
}

void SettingsScreen::ClosePressed() {
    LevelCompleted::clickSound();
    if (Object* o = panel.get()) o->setActive(false);
    if (Object* o = returnTo.get()) o->setActive(true);
}

void SettingsScreen::Changed() {
    // A report arriving halfway through show would otherwise read widgets not yet rewritten and
    // commit their old values over the new settings.
    if (showing_) return;
    // Starting from the current settings keeps quality and frame cap, which are not read here, and
    // any value whose widget is not set.
    GameSettings g = GameSettings::current();
    if (Slider* s = look.get()) g.lookSensitivity = s->value;
    if (Slider* s = aim.get()) g.aimSensitivity = s->value;
    if (Slider* s = fov.get()) g.fieldOfView = s->value;
    if (Slider* s = music.get()) g.musicVolume = s->value;
    if (Slider* s = sound.get()) g.soundVolume = s->value;
    if (Toggle* t = invertY.get()) g.invertY = t->isOn;
    if (Toggle* t = leftHanded.get()) g.leftHanded = t->isOn;
    commit(g);
}

void SettingsScreen::QualityPressed(int level) {
    LevelCompleted::clickSound();
    GameSettings g = GameSettings::current();
    // Clamps to 0..2, so -1 becomes 0 and 7 becomes 2.
    g.quality = level < 0 ? 0 : level > 2 ? 2 : level;
    commit(g);
}

void SettingsScreen::FrameCapPressed(int fps) {
    LevelCompleted::clickSound();
    // Other caps are ignored after the click: 90 leaves the setting as it was.
    if (fps != 30 && fps != 60 && fps != 120) return;
    GameSettings g = GameSettings::current();
    g.frameCap = fps;
    commit(g);
}

void SettingsScreen::ResetPressed() {
    LevelCompleted::clickSound();
    commit(GameSettings{});
}

void SettingsScreen::commit(const GameSettings& g) {
    GameSettings::current() = g;
    g.save(store());
    g.apply(engine());
    show(g);
}

void SettingsScreen::show(const GameSettings& g) {
    showing_ = true;
    if (Slider* s = look.get()) s->setValue(g.lookSensitivity, false);
    if (Slider* s = aim.get()) s->setValue(g.aimSensitivity, false);
    if (Slider* s = fov.get()) s->setValue(g.fieldOfView, false);
    if (Slider* s = music.get()) s->setValue(g.musicVolume, false);
    if (Slider* s = sound.get()) s->setValue(g.soundVolume, false);
    if (Toggle* t = invertY.get()) t->setOn(g.invertY);
    if (Toggle* t = leftHanded.get()) t->setOn(g.leftHanded);
    setText(lookValue, times(g.lookSensitivity));
    setText(aimValue, times(g.aimSensitivity));
    setText(fovValue, fmt::format("{}°", int(std::lround(g.fieldOfView))));
    setText(musicValue, percent(g.musicVolume));
    setText(soundValue, percent(g.soundVolume));
    setText(qualityText, GameSettings::qualityDescription(g.quality));
    setText(frameCapText, fmt::format("At most {} frames a second", g.frameCap));
    mark(qualityMarks, size_t(g.quality));
    // Turns the cap into an index into frameCapMarks: 30 gives 0, 60 gives 1, anything else gives
    // 2.
    mark(frameCapMarks, g.frameCap == 30 ? 0 : g.frameCap == 60 ? 1 : 2);
    // Lowered only after the last widget is written; from here on a report counts as the player's
    // change.
    showing_ = false;
}

}  // namespace sl
