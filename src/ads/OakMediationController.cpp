#include "ads/OakMediationController.h"

void OakMediationController::Describe(engine::TypeBuilder<OakMediationController>& t) {
  t.Field("OakSdkKey", &OakMediationController::OakSdkKey)
      .Field("BannerAdUnitId", &OakMediationController::BannerAdUnitId)
      .Field("InterstitialAdUnitId", &OakMediationController::InterstitialAdUnitId)
      .Field("RewardedAdUnitId", &OakMediationController::RewardedAdUnitId)
      .Field("MRecAdUnitId", &OakMediationController::MRecAdUnitId);
}

RG_COMPONENT(OakMediationController)
