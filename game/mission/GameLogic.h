// Runs one mission from start to result: switches on the chosen level, places the player, counts
// the enemies and the kills, runs the countdown with its extra-time offer, and fades to the
// success or failure scene.
#pragma once

#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/routine/routine.h"

#include <string>
#include <vector>

namespace sl {

class Text;
class SoundManager;
class AnnouncementSound;

class GameLogic final : public Component {
    SL_COMPONENT(GameLogic)
public:
    // The controller of the running mission scene.
    static Ref<GameLogic> instance;

    ObjectRef player;
    std::vector<ObjectRef> levels;
    ObjectRef currentLevelGameObject;
    ObjectRef LevelCamera;
    int level = 0;
    Ref<Text> killCounter_txt;
    int enemyToKill = 0;
    int enemyKilled = 0;
    bool EnemyAlive = false;
    TemplateRef Enemy;
    std::vector<ObjectRef> EnemySpawn;
    Ref<Text> timeerText;
    float Timer = 0;
    int Minutes = 0;
    int Seconds = 0;
    bool tim = false;
    ObjectRef TypeWriterPanel;
    Ref<Text> AutoTypeText1;
    Ref<Text> AutoTypeText2;
    std::vector<std::string> Objectives;
    ObjectRef MainGameUI;
    ObjectRef MiniMap;
    bool minimapoff = false;
    ObjectRef Popup;
    ObjectRef ExtrapopUp;
    Ref<AnnouncementSound> AnnouncementSoundManager;
    Ref<sl::SoundManager> SoundManager;

    static void describe(Describe<GameLogic>& d);
    void onEnable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void TypeTextSetter();
    void OffMainGameUI();
    void OnMainGameUI();
    bool MinimapVisible();
    void AcceptBtn();
    void Yes();
    void No();
    Routine VideoEnd();
    Routine pop();
    Routine WinGame();
    Routine LoseGame();
    void RobotKilled();
    void CheckIfGameWon();
    void TruckFail();
    Routine Respawn();

    // The level being played, 1-based, after the out-of-range guard (see start()).
    int selectedLevel() const { return selected_; }

    // How the last mission scene ended its count, kept after the scene is gone (run summaries).
    struct Tally {
        int level = 0, kills = 0, enemies = 0;
    };
    static Tally lastTally;
    Tally tally() const { return {selected_, enemyKilled, enemyToKill}; }
    // "M:SS", seconds always two digits.
    static std::string countdownText(int minutes, int seconds);

private:
    void showKillCounter();
    void countdown();
    int selected_ = 1;
    bool timerShown_ = false;
};

}  // namespace sl
