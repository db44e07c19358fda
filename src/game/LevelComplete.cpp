/*
 * Offers one random character after a win and leaves for the next scene once the player decides.
 * Start hides the showcase copies and draws the offer; NoThanks and the reward callback each write
 * "CurrentCharacter" before calling Leave. Leave sets leaving_, which the exits test first, so
 * only the first decision is stored.
 */
#include "game/LevelComplete.h"

#include <string>

#include "ads/RemoteValues.h"
#include "game/LoadingManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/host/DeviceNetwork.h"

namespace {
constexpr const char* kNextScene = "GamePlay";
}

void LevelComplete::Describe(engine::TypeBuilder<LevelComplete>& t) {
  t.Field("characters", &LevelComplete::characters)
      .Field("Loading", &LevelComplete::Loading)
      .Field("characterObj", &LevelComplete::characterObj)
      .Field("levelCompleteCamera", &LevelComplete::levelCompleteCamera)
      .Operation("NoThanks", &LevelComplete::NoThanks)
      .Operation("ClaiNow", &LevelComplete::ClaiNow);
}

void LevelComplete::Start() {
  oldCharacterIndex = engine().prefs().GetInt("CurrentCharacter");
  for (auto& c : characters)
    if (c) c->SetActive(false);
  GetRandomCharacter();
}

void LevelComplete::GetRandomCharacter() {
  // Character 0 is never offered, nor the one in use. Drawing among the
  // candidates themselves keeps the draw bounded however few there are.
  std::vector<int> candidates;
  // With four copies and character 2 in use, the candidates are 1 and 3.
  for (int i = 1; i < int(characters.size()); ++i)
    if (i != oldCharacterIndex) candidates.push_back(i);
  if (candidates.empty()) {
    engine::Log::Info("LevelComplete: no character to offer besides " + std::to_string(oldCharacterIndex) + " (" +
                      std::to_string(characters.size()) + " showcase copies); leaving as declined");
    // With -1 in place a claim is refused, and NoThanks takes the normal way out, so the player is
    // not left on an empty screen.
    newCharacterIndex = -1;
    NoThanks();
    return;
  }
  // The upper bound is exclusive, so the draw is a valid position in candidates; the value found
  // there is the character index.
  newCharacterIndex = candidates[std::size_t(engine::Random::Range(0, int(candidates.size())))];
  if (auto& c = characters[std::size_t(newCharacterIndex)]) c->SetActive(true);
  if (levelCompleteCamera) levelCompleteCamera->SetActive(true);
  if (characterObj) characterObj->SetActive(true);
}

void LevelComplete::NoThanks() {
  if (leaving_) return;
  engine::Prefs& prefs = engine().prefs();
  prefs.SetInt("CurrentCharacter", prefs.GetInt("DefaultCharacter"));
  Leave();
}

void LevelComplete::ClaiNow() {
  if (leaving_ || newCharacterIndex < 0) return;
  // Tested before the ad is requested. Being offline leaves the screen as it was, and the player
  // can try again or decline.
  if (host::DeviceNetwork::Reachability() == host::NetworkReachability::NotReachable) return;
  RemoteValues* rv = RemoteValues::Instance.get();
  if (!rv) {
    engine::Log::Error("LevelComplete: no RemoteValues is running; the claim ad cannot be asked for");
    return;
  }
  // A reward that arrives after this screen is gone changes nothing.
  engine::Ref<LevelComplete> self(this);
  rv->TryCarVideo_Rewarded_Ad([self] {
    if (LevelComplete* s = self.get()) s->CallBackToClaimNow();
  });
}

void LevelComplete::CallBackToClaimNow() {
  // The player may have declined while the ad was pending; a reward that comes after that must not
  // overwrite the default character just stored.
  if (leaving_) return;
  engine().prefs().SetInt("CurrentCharacter", newCharacterIndex);
  Leave();
}

void LevelComplete::Leave() {
  // Set before anything is loaded, so a further press or a late reward cannot start a second load.
  leaving_ = true;
  if (RemoteValues* rv = RemoteValues::Instance.get()) rv->Hide_All_Banner_Ad();
  // Without the panel the scene is loaded directly, so the exit still works.
  if (!Loading) {
    engine::Log::Error("LevelComplete: no loading panel; loading \"GamePlay\" at once");
    engine().LoadSceneAsync(kNextScene);
    return;
  }
  Loading->SetActive(true);
  if (auto* lm = Loading->GetComponent<LoadingManager>()) lm->LoadScene(2, kNextScene);
  else engine::Log::Error("LevelComplete: the loading panel has no LoadingManager");
}

RG_COMPONENT(LevelComplete)
