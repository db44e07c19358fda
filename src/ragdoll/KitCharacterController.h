#pragma once
// The character controller of the game's active-ragdoll characters: the kit's
// controller (limbs, limp state, recovery, fall measurement) plus the game's own
// death handling and the mission flow that follows a win in the scene "GamePlay".
//
// GoLimpAfterDestruction is the death of the character: once per character it
// makes every limb limp for good, plays the death effects and reports the death
// to GameManager.Instance by the same steps as GameManager::OnLevelComplete. The
// death that meets the mission's quota schedules this controller's own delayed
// completion, which cycles the stored mission index over kMissionCount missions
// and reloads "GamePlay" (no review prompt).
#include <vector>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/kit/RagdollCharacterController.h"

namespace render {
class ParticleSystem;
}
class GameManager;
class RemoteValues;

class KitCharacterController : public kit::RagdollCharacterController {
 public:
  static constexpr int kMissionCount = 40;
  static constexpr const char* kSceneName = "GamePlay";

  bool isFinish = false;                                              // the character has died; never cleared
  bool isElectricSpark = false;                                       // play the electric effects at death
  std::vector<engine::Ref<render::ParticleSystem>> electricParticle;  // the electric effects
  engine::Ref<engine::Object> explosiveparticle;                      // activated at death; may be empty

  static void Describe(engine::TypeBuilder<KitCharacterController>& t);

  // A dead character never recovers.
  bool IsDead() const override { return isDead || isFinish; }

  // --- Operations. ---
  // The death of this character; only the first call has an effect.
  void GoLimpAfterDestruction();
  // The delayed completion after the winning death (delayed call "LevelComplete").
  void LevelComplete();
  // Hides the banners and loads "GamePlay" after 0.25 s of real time.
  void LoadScene();
  // Next mission (up to the 12th win) or a random one; reloads the scene.
  void ResetScene();
  // A random mission 1..39 (never the stored one), then LoadScene.
  void GetRandomMissionNo();

 private:
  engine::Routine StartLoadScene();
  RemoteValues* Facade() const;
};
