#pragma once
// The root record of the remote settings document. `RemoteValues` owns one for
// the whole run; parses overwrite its fields (RemoteValuesParser), they never
// replace its records.
#include "ads/RemoteRecords.h"

struct RemoteValuesLoad {
  remote::AdIds AdIds;                                         // unit identifiers of both networks
  remote::AppOpen AppOpen;                                     // 5 app-open placements
  remote::Banner Banner;                                       // 11 banner placements
  remote::SquareBanner SquareBanner;                           // 8 square-banner placements
  remote::Interstitial Interstitial;                           // 17 interstitial placements
  remote::Rewarded Rewarded;                                   // 19 rewarded records (3 drive restart interstitials)
  remote::AdBreakInterstitial AdBreak_Interstitial;            // ad-break settings
  remote::DelayAdsWork DelayAds_Work;                          // delay-ad timer
  remote::InitialGearUpTimerWork Initial_GearUpTimerWork;      // initial gear-up timer
  remote::InterstitialLoadingPanel Interstitial_LoadingPanel;  // panel before interstitials
  remote::OtherVaribles Other_Varibles;                        // internet switch, loop flags, RAM thresholds

  // The field table, in declared order (the JSON key is the field name).
  template <class V>
  static void Fields(V& v) {
    using Self = ::RemoteValuesLoad;
    v(RG_FIELD(AdIds));
    v(RG_FIELD(AppOpen));
    v(RG_FIELD(Banner));
    v(RG_FIELD(SquareBanner));
    v(RG_FIELD(Interstitial));
    v(RG_FIELD(Rewarded));
    v(RG_FIELD(AdBreak_Interstitial));
    v(RG_FIELD(DelayAds_Work));
    v(RG_FIELD(Initial_GearUpTimerWork));
    v(RG_FIELD(Interstitial_LoadingPanel));
    v(RG_FIELD(Other_Varibles));
  }
};
