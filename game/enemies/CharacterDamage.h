// An enemy's hit points: takes damage from every source, widens the enemy's sight with each hit,
// and at zero reports the kill once, plays the death cry and swaps the soldier for a dead body
// that starts in the soldier's pose and is thrown by the killing shot.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

namespace sl {

class AI;
class RemoveBody;
class GameLogic;

class CharacterDamage final : public Component {
    SL_COMPONENT(CharacterDamage)
public:
    Ref<AI> AIComponent;
    Ref<RemoveBody> RemoveBodyComponent;
    float hitPoints = 100.0f;
    TemplateRef deadReplacement;
    AudioClipRef dieSound;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15.0f;
    Vec3 attackerPos2{0};
    Vec3 attackDir2{0};
    ObjectRef myTransform;
    int raymask = 512;  // layer 9
    Ref<sl::GameLogic> GameLogic;

    static void describe(Describe<CharacterDamage>& d);
    void start() override;

    // The receiver every weapon, explosion and damage zone calls; a zero direction is area damage.
    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos);
    void Die();
    Routine EnemyDeath();
    // Puts every node of `dst` in the world pose of the namesake node of `src`, recursively.
    static void CopyTransformsRecurse(Object* src, Object* dst);

    bool dead() const { return dead_; }
    // The dead body spawned at death, while it lasts.
    Object* body() const { return body_.get(); }

private:
    void findParts();
    void deathImpulse(Object* copy);
    bool dead_ = false;
    ObjectRef body_;
};

}  // namespace sl
