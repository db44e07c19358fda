#pragma once
// A test component with a coins display: it asks either network for a rewarded
// ad and, when the reward is earned, adds 10 coins to the stored total
// "TotalEarning" and shows it. The first one created publishes itself; a later
// one removes its whole object.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class AcornAdsController;
class OakMediationController;
namespace ui {
class Text;
}

class CurrencyManager : public engine::Component {
 public:
  static constexpr int kTestReward = 10;

  static inline engine::Ref<CurrencyManager> Instance;  // the published component
  engine::Ref<ui::Text> CurrencyText;                   // shows the stored coin total (scene)
  engine::Ref<OakMediationController> OAKManager;       // the second network's controller (scene)
  engine::Ref<AcornAdsController> AcornManager;         // the first network's controller (scene)

  // Publishes this component, or removes this object when one is published already.
  void Awake() override;
  void OnDestroy() override;
  // Shows the stored total.
  void Start() override;

  // Adds `Amount` to the stored "TotalEarning" and shows the new total.
  void UpdateCurrencyAmount(int Amount);
  // A rewarded ad of the second network; its reward adds kTestReward coins. No event is logged.
  void TestRewardedCallOAK();
  // The same with the first network.
  void TestRewardedCallAcorn();

  static void Describe(engine::TypeBuilder<CurrencyManager>& t);

 private:
  void TestRewardedCallBack();
  void ShowTotal();
};
