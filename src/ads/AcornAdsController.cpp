#include "ads/AcornAdsController.h"

void AcornAdsController::Describe(engine::TypeBuilder<AcornAdsController>& t) {
  t.Field("Acorn_App_Id", &AcornAdsController::Acorn_App_Id)
      .Field("Acorn_Banner_Ids", &AcornAdsController::Acorn_Banner_Ids)
      .Field("currentBanner", &AcornAdsController::currentBanner)
      .Field("Acorn_SquareBanner_Ids", &AcornAdsController::Acorn_SquareBanner_Ids)
      .Field("currentSquareBanner", &AcornAdsController::currentSquareBanner)
      .Field("Acorn_Interstitial_Id", &AcornAdsController::Acorn_Interstitial_Id)
      .Field("currentInterstitialId", &AcornAdsController::currentInterstitialId)
      .Field("Acorn_Rewarded_Id", &AcornAdsController::Acorn_Rewarded_Id)
      .Field("currentRewardedId", &AcornAdsController::currentRewardedId)
      .Field("Acorn_AppOpen_Id", &AcornAdsController::Acorn_AppOpen_Id)
      .Field("currentAppOpenId", &AcornAdsController::currentAppOpenId);
}

RG_COMPONENT(AcornAdsController)
