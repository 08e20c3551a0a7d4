/*
 * Drives a mission through routines and button operations. start() picks the level from the store,
 * resets the mission's reward, reads the enemy count and starting time, and launches pop(), whose
 * delayed end turns the countdown on through tim. update() then ticks the timer until it runs out,
 * which opens the extra-time popup or starts LoseGame(), while RobotKilled() raises the kill count
 * and, on a match, leads to WinGame(). Both endings leave by a scene fade. The setup and the level
 * 33 rules share selected_, so it must be settled before anything else in start() uses it.
 */
#include "game/mission/GameLogic.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/frontend/AnnouncementSound.h"
#include "game/frontend/Initiate.h"
#include "game/frontend/SoundManager.h"
#include "game/monetization/AdsInappManager.h"

#include <string>

namespace sl {

Ref<GameLogic> GameLogic::instance;

namespace {

constexpr int kCountingOnlyLevel = 33;
const Color kFadeBlack{0, 0, 0, 1};
constexpr float kFadeDamp = 2.0f;

void show(const Ref<Text>& t, const std::string& s) {
    if (t) t->setText(s);
}

// The rewarded-video side of the ad manager lives on the scene object "AdsInAppManager".
AdsInappManager* adManagerByName(Engine& e) {
    Object* o = e.find("AdsInAppManager");
    return o ? o->getComponent<AdsInappManager>() : nullptr;
}

}  // namespace

void GameLogic::describe(Describe<GameLogic>& d) {
    // SoundManager and AnnouncementSoundManager are not listed, because onEnable() and start()
    // look them up at run time.
    d.SL_FIELD(player)
        .SL_FIELD(levels)
        .SL_FIELD(currentLevelGameObject)
        .SL_FIELD(LevelCamera)
        .SL_FIELD(level)
        .SL_FIELD(killCounter_txt)
        .SL_FIELD(enemyToKill)
        .SL_FIELD(enemyKilled)
        .SL_FIELD(EnemyAlive)
        .SL_FIELD(Enemy)
        .SL_FIELD(EnemySpawn)
        .SL_FIELD(timeerText)
        .SL_FIELD(Timer)
        .SL_FIELD(Minutes)
        .SL_FIELD(Seconds)
        .SL_FIELD(tim)
        .SL_FIELD(TypeWriterPanel)
        .SL_FIELD(AutoTypeText1)
        .SL_FIELD(AutoTypeText2)
        .SL_FIELD(Objectives)
        .SL_FIELD(MainGameUI)
        .SL_FIELD(MiniMap)
        .SL_FIELD(minimapoff)
        .SL_FIELD(Popup)
        .SL_FIELD(ExtrapopUp);
    d.op("TypeTextSetter", &GameLogic::TypeTextSetter)
        .op("OffMainGameUI", &GameLogic::OffMainGameUI)
        .op("OnMainGameUI", &GameLogic::OnMainGameUI)
        .op("MinimapVisible", &GameLogic::MinimapVisible)
        .op("AcceptBtn", &GameLogic::AcceptBtn)
        .op("Yes", &GameLogic::Yes)
        .op("No", &GameLogic::No)
        .op("VideoEnd", &GameLogic::VideoEnd)
        .op("pop", &GameLogic::pop)
        .op("WinGame", &GameLogic::WinGame)
        .op("LoseGame", &GameLogic::LoseGame)
        .op("RobotKilled", &GameLogic::RobotKilled)
        .op("CheckIfGameWon", &GameLogic::CheckIfGameWon)
        .op("TruckFail", &GameLogic::TruckFail)
        .op("Respawn", &GameLogic::Respawn);
}

void GameLogic::onEnable() { SoundManager = engine().findOfType<sl::SoundManager>(); }

void GameLogic::start() {
    // The first controller keeps the slot; a second one would still run its own setup below
    // without replacing it.
    if (!instance) instance = this;
    TypeTextSetter();

    if (AdsInappManager::instance)
        AdsInappManager::instance->HideBanner();
    else
        log::warn("GameLogic: no ad manager in the mission scene; the banner stays as it is");
    if (SoundManager) SoundManager->PlayOkey();

    const int stored = store().getInt("levelSelected");
    const int count = static_cast<int>(levels.size());
    selected_ = stored;
    if (stored < 1 || stored > count) {
        // A bad value would index past the level list; play the first level rather than crash.
        log::errorf("GameLogic: \"levelSelected\" is {}, outside 1..{}; playing level 1", stored, count);
        selected_ = 1;
    }
    // Levels are numbered from 1 and the list from 0, so a stored 3 picks levels[2]. With an empty
    // list root stays null, which skips the camera, spawn point and enemy count below.
    Object* root = count > 0 ? levels[selected_ - 1].get() : nullptr;
    if (!root) log::errorf("GameLogic: level {} has no root object in 'levels'", selected_);
    // The camera is the first child of the root's second child; AcceptBtn() later switches off
    // that second child as a whole.
    if (root && root->child(1)) LevelCamera = root->child(1)->child(0);

    OffMainGameUI();
    AnnouncementSoundManager = engine().findOfType<AnnouncementSound>();

    // RobotKilled() adds to this value, so without the reset the coins of the previous mission
    // would be paid out again.
    store().setInt("RewardForThisLevel", 0);
    store().flush();
    EnemyAlive = true;
    // pop() waits two seconds before it sets tim, so the countdown cannot begin before Timer is
    // loaded further down.
    startRoutine(pop());

    if (Object* all = engine().find("Levels")) {
        // The children of "Levels" must be in the same order as the levels list, since both are
        // indexed by selected_ - 1. Otherwise one level would be shown while another supplies the
        // spawn point and the enemies.
        if (Object* on = all->child(static_cast<size_t>(selected_ - 1)))
            on->setActive(true);
        else
            log::errorf("GameLogic: \"Levels\" has no child for level {}", selected_);
    } else {
        log::error("GameLogic: the scene has no \"Levels\" object");
    }

    Timer = store().getFloat("Level" + std::to_string(level) + "Time");

    if (root) {
        for (Object* c : root->children()) {
            if (c->name() == "SpawnPoint") {
                if (player) player->setPosition(c->position());
            } else if (c->name() == "Enemies") {
                // Direct children are counted once, at the start; Respawn() does not raise this
                // target.
                enemyToKill = static_cast<int>(c->childCount());
            }
        }
    }
    showKillCounter();
}

void GameLogic::update() {
    if (tim) countdown();
}

GameLogic::Tally GameLogic::lastTally;

void GameLogic::onDestroy() {
    // A controller that goes with its scene leaves the slot free for the next mission.
    if (instance.get() == this) instance = nullptr;
    // The counts go away with the component, so they are copied into the static tally here.
    lastTally = tally();
}

std::string GameLogic::countdownText(int minutes, int seconds) {
    // "1:4" reads as a glitch; a clock shows two-digit seconds.
    return std::to_string(minutes) + (seconds >= 0 && seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

void GameLogic::countdown() {
    Timer -= engine().time().deltaTime();
    // The cast drops the fraction: 64.9 becomes 64, which splits into 1 minute and 4 seconds.
    const int s = static_cast<int>(Timer);
    const int minutes = s / 60;
    const int seconds = s % 60;
    // The text only changes once a second; rewriting it every frame would allocate for nothing.
    if (minutes != Minutes || seconds != Seconds || !timerShown_) {
        // timerShown_ forces the first write even when the time already equals the values in
        // Minutes and Seconds.
        Minutes = minutes;
        Seconds = seconds;
        timerShown_ = true;
        show(timeerText, countdownText(Minutes, Seconds));
    }
    // Minutes and Seconds are both 0 while up to a second is still left, so Timer itself has to
    // reach zero too.
    if (Timer <= 0 && Minutes == 0 && Seconds == 0) {
        AdsInappManager* ads = adManagerByName(engine());
        const bool video = ads && ads->IsRewardedAvailable();
        // Stopping the clock makes this branch run once per expiry. VideoEnd() starts it again, so
        // the popup can be offered more than once in a mission.
        tim = false;
        if (video && ExtrapopUp)
            ExtrapopUp->setActive(true);
        else
            startRoutine(LoseGame());
    }
}

void GameLogic::TypeTextSetter() {
    show(AutoTypeText1, "Objective");
    if (!Objectives.empty()) show(AutoTypeText2, Objectives[engine().random().index(Objectives.size())]);
}

// Leaves just the typing panel visible and records the map as hidden; AcceptBtn() reverses this
// through OnMainGameUI().
void GameLogic::OffMainGameUI() {
    if (!MainGameUI) return;
    for (Object* c : MainGameUI->children()) {
        if (c->name() == "TyperWriterPanel") {
            c->setActive(true);
        } else {
            c->setActive(false);
            minimapoff = true;
        }
    }
}

void GameLogic::OnMainGameUI() {
    if (!MainGameUI) return;
    // Children with these names stay off when the HUD comes up; a new panel that should start
    // hidden needs its exact name here.
    static const char* const kHidden[] = {"TyperWriterPanel", "PauseContainer", "Slider",
                                          "Objective",        "VideoPopUp",     "SniperScope"};
    for (Object* c : MainGameUI->children()) {
        bool hide = false;
        for (const char* n : kHidden) hide = hide || c->name() == n;
        if (hide) {
            c->setActive(false);
        } else {
            c->setActive(true);
            minimapoff = false;
        }
    }
}

bool GameLogic::MinimapVisible() {
    // The flag returned below tells whether the map is hidden, so true means it was just switched
    // off.
    if (MiniMap) MiniMap->setActive(!minimapoff);
    return minimapoff;
}

void GameLogic::AcceptBtn() {
    OnMainGameUI();
    if (LevelCamera && LevelCamera->parent()) LevelCamera->parent()->setActive(false);
}

void GameLogic::Yes() {
    // The world is frozen before the video is requested. VideoEnd() is what lifts the freeze, so
    // it is started even when no ad manager was found.
    engine().time().timeScale = 0;
    if (AdsInappManager* ads = adManagerByName(engine())) ads->ShowRewardedAd();
    if (ExtrapopUp) ExtrapopUp->setActive(false);
    startRoutine(VideoEnd());
}

void GameLogic::No() { Initiate::Fade("LevelFailed", kFadeBlack, kFadeDamp); }

Routine GameLogic::VideoEnd() {
    // Real time: the world is frozen while the video plays.
    co_await waitReal(1.0);
    tim = true;
    // Replaces the spent time instead of adding to it, so the player gets 20 seconds however far
    // below zero Timer had run.
    Timer = 20.0f;
    engine().time().timeScale = 1;
}

Routine GameLogic::pop() {
    co_await wait(2.0);
    if (Popup) Popup->setActive(false);
    tim = true;
}

Routine GameLogic::WinGame() {
    co_await wait(4.0);
    Initiate::Fade("LevelCompleted", kFadeBlack, kFadeDamp);
}

Routine GameLogic::LoseGame() {
    co_await wait(3.0);
    Initiate::Fade("LevelFailed", kFadeBlack, kFadeDamp);
}

void GameLogic::RobotKilled() {
    ++enemyKilled;
    // Each kill is worth 3 coins, so five kills store 15. The result screens read this key when
    // they grant the bonus.
    store().setInt("RewardForThisLevel", store().getInt("RewardForThisLevel") + 3);
    store().flush();
    // Level 33 has no target: the label shows a bare count, and the return keeps the win check
    // from being reached.
    if (selected_ == kCountingOnlyLevel) {
        show(killCounter_txt, std::to_string(enemyKilled));
        return;
    }
    showKillCounter();
    CheckIfGameWon();
}

void GameLogic::CheckIfGameWon() {
    // With 8 enemies the win starts on the eighth kill; because the test is for equality, a ninth
    // kill does not start it again.
    if (enemyToKill == enemyKilled) startRoutine(WinGame());
}

void GameLogic::TruckFail() { log::info("Truck is at Destination"); }

Routine GameLogic::Respawn() {
    // start() sets EnemyAlive, so it has to be cleared before a call here has any effect.
    if (selected_ != kCountingOnlyLevel || EnemyAlive) co_return;
    // Set before the wait, so a second call during the ten seconds stops at the guard above and
    // does not spawn another enemy.
    EnemyAlive = true;
    co_await wait(10.0);
    if (!spawn(Enemy, object().position(), identityQuat()))
        log::warn("GameLogic: no enemy template to respawn on level 33");
}

void GameLogic::showKillCounter() {
    show(killCounter_txt, std::to_string(enemyKilled) + "/" + std::to_string(enemyToKill));
}

}  // namespace sl
