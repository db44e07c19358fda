/*
 * Keeps a coin total in the engine's stored preferences and mirrors it in a text. Both test calls
 * hand a rewarded-ad controller a callback that ends in UpdateCurrencyAmount, which writes the new
 * total before ShowTotal reads it back. The total has no copy in memory, so the stored value is
 * the one to change.
 */
#include "ads/CurrencyManager.h"

#include <string>

#include "ads/AcornAdsController.h"
#include "ads/OakMediationController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

void CurrencyManager::Awake() {
  if (Instance && Instance.get() != this) {
    engine().Destroy(&object());
    return;
  }
  Instance.Reset(this);
}

void CurrencyManager::OnDestroy() {
  // A duplicate removed by Awake also gets here, and the comparison keeps it from unpublishing the
  // first component.
  if (Instance.get() == this) Instance.Reset();
}

void CurrencyManager::Start() { ShowTotal(); }

void CurrencyManager::ShowTotal() {
  if (ui::Text* t = CurrencyText.get()) t->text = std::to_string(engine().prefs().GetInt("TotalEarning"));
}

void CurrencyManager::UpdateCurrencyAmount(int Amount) {
  engine().prefs().SetInt("TotalEarning", engine().prefs().GetInt("TotalEarning") + Amount);
  ShowTotal();
}

void CurrencyManager::TestRewardedCallBack() {
  if (CurrencyManager* c = Instance.get()) c->UpdateCurrencyAmount(kTestReward);
}

void CurrencyManager::TestRewardedCallOAK() {
  // The reward can arrive long after this call returns, so the callback holds a Ref and checks it
  // instead of capturing a raw this.
  engine::Ref<CurrencyManager> self(this);
  if (OakMediationController* o = OAKManager.get())
    o->ShowRewardedAd([self] {
      if (CurrencyManager* c = self.get()) c->TestRewardedCallBack();
    });
}

void CurrencyManager::TestRewardedCallAcorn() {
  engine::Ref<CurrencyManager> self(this);
  // The controller keeps one pending action, so a second request before the first is paid replaces
  // it.
  if (AcornAdsController* a = AcornManager.get())
    a->ShowRewardedAd([self] {
      if (CurrencyManager* c = self.get()) c->TestRewardedCallBack();
    });
}

void CurrencyManager::Describe(engine::TypeBuilder<CurrencyManager>& t) {
  t.Field("CurrencyText", &CurrencyManager::CurrencyText)
      .Field("OAKManager", &CurrencyManager::OAKManager)
      .Field("AcornManager", &CurrencyManager::AcornManager)
      .Operation("TestRewardedCallOAK", &CurrencyManager::TestRewardedCallOAK)
      .Operation("TestRewardedCallAcorn", &CurrencyManager::TestRewardedCallAcorn);
}

RG_COMPONENT(CurrencyManager)
