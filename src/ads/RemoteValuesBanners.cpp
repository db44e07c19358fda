// RemoteValues: the banner and square-banner placements, the conversion of their
// size and position words for each network, and the ad-break cycle.
#include "ads/AdBreakPanelHandler.h"
#include "ads/DeviceRamCheck.h"
#include "ads/PlacementDecisions.h"
#include "ads/RemoteValues.h"
#include "analytics/JsonEvents.h"
#include "platform/engine/Log.h"
#include "platform/sdk/SdkTrace.h"

namespace {

using OakPosition = OakMediationController::MRECBannerPosition;

// The RAM gate, measured now; false without a gate.
bool RamAllows() {
  // The gate is fetched again on each call, and a missing one counts as a refusal: with no
  // DeviceRamCheck instance no banner, square banner or ad break gets past this test.
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return false;
  // The check has to run before Ram_Ok is read. The other way round, the answer would be left over
  // from an earlier measurement.
  gate->Native_RAM_Check();
  return gate->Ram_Ok;
}

// The first network's seven positions by word; any other word is the top-left corner.
sdk::AcornAdPosition AcornPosition(const std::string& word) {
  // Matching is exact and case-sensitive, so "topcenter" ends at the top-left fallback.
  // "CenterLeft" and "CenterRight", which the second network understands, end there too.
  if (word == "TopCenter") return sdk::AcornAdPosition::Top;
  if (word == "BottomCenter") return sdk::AcornAdPosition::Bottom;
  if (word == "TopLeft") return sdk::AcornAdPosition::TopLeft;
  if (word == "TopRight") return sdk::AcornAdPosition::TopRight;
  if (word == "BottomLeft") return sdk::AcornAdPosition::BottomLeft;
  if (word == "BottomRight") return sdk::AcornAdPosition::BottomRight;
  if (word == "Center") return sdk::AcornAdPosition::Center;
  return sdk::AcornAdPosition::TopLeft;
}

// The second network's nine positions by word; `otherwise` for any other word.
OakPosition OakPositionOf(const std::string& word, OakPosition otherwise) {
  // The caller chooses the fallback because the two formats differ: banners pass TopCenter, square
  // banners pass TopLeft.
  if (word == "TopLeft") return OakPosition::TopLeft;
  if (word == "TopCenter") return OakPosition::TopCenter;
  if (word == "TopRight") return OakPosition::TopRight;
  if (word == "Center") return OakPosition::Centered;
  if (word == "CenterLeft") return OakPosition::CenterLeft;
  if (word == "CenterRight") return OakPosition::CenterRight;
  if (word == "BottomLeft") return OakPosition::BottomLeft;
  if (word == "BottomCenter") return OakPosition::BottomCenter;
  if (word == "BottomRight") return OakPosition::BottomRight;
  return otherwise;
}

}  // namespace

// ---------------------------------------------------------------- banners

#define RG_BANNER_PLACEMENT(Name)                                                       \
  void RemoteValues::Show_##Name##_Banner_Ad() {                                        \
    engine::Log::Debug("RemoteValues.Show_" #Name "_Banner_Ad");                        \
    const remote::BannerPlacement& r = LoadRemoteValues.Banner.Name##_Banner;           \
    const std::uint64_t id = PlacementDecisions::Get().Ask(#Name "_Banner", "banner");  \
    if (!r.AdStatus) return PlacementDecisions::Get().Decide(id, AdOutcome::SwitchOff); \
    PlacementDecisions::Scope decision(id);                                             \
    Call_Banner_Ad(r.AdType, r.AdSize, r.BannerPosition, #Name "_Banner");              \
  }
// Each line defines one Show method. The argument is pasted into the record's field name and also
// turned into the reported placement name, so MainMenuScreen reads MainMenuScreen_Banner and
// reports "MainMenuScreen_Banner"; renaming it changes both. The Scope must outlive
// Call_Banner_Ad, which settles or annotates the decision through DecideCurrent and NoteCurrent
// without being handed an id.
RG_BANNER_PLACEMENT(PrivacyPolicy)
RG_BANNER_PLACEMENT(MainMenuScreen)
RG_BANNER_PLACEMENT(VehicleSelection)
RG_BANNER_PLACEMENT(ModeSelection)
RG_BANNER_PLACEMENT(LevelSelection)
RG_BANNER_PLACEMENT(IAPScreen)
RG_BANNER_PLACEMENT(GamePlay)
RG_BANNER_PLACEMENT(GameComplete)
RG_BANNER_PLACEMENT(GameFail)
RG_BANNER_PLACEMENT(GameTimeUp)
RG_BANNER_PLACEMENT(PauseMenu)
#undef RG_BANNER_PLACEMENT

void RemoteValues::Show_AdBreak_Banner_Ad() {
  engine::Log::Debug("RemoteValues.Show_AdBreak_Banner_Ad");
  // This placement takes its switch, type, size and position from the ad-break record and not from
  // the Banner group. AdBreakBanner alone switches it; the record's AdStatus is not consulted
  // here.
  const remote::AdBreakInterstitial& r = LoadRemoteValues.AdBreak_Interstitial;
  const std::uint64_t id = PlacementDecisions::Get().Ask("AdBreak_Banner", "banner");
  if (!r.AdBreakBanner) return PlacementDecisions::Get().Decide(id, AdOutcome::SwitchOff);
  PlacementDecisions::Scope decision(id);
  Call_Banner_Ad(r.AdBreakBannerType, r.BannerAdSize, r.BannerPosition, "AdBreak_Banner");
}

void RemoteValues::Hide_All_Banner_Ad() {
  engine::Log::Debug("RemoteValues.Hide_All_Banner_Ad");
  // Both networks are cleared because the banner on screen may belong to either one: the second
  // network's placements fall back to the first when nothing is loaded.
  if (AcornManager) AcornManager->DestroyBannerAd();
  if (OAKManager) OAKManager->Hide_OAK_Banner();
}

void RemoteValues::Call_Banner_Ad(const std::string& AdType, const std::string& AdSize,
                                  const std::string& BannerPosition, const std::string& PlacementName) {
  // The RAM test comes before any hide, so a refused request leaves a banner that is already
  // showing where it is.
  if (!RamAllows()) return PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
  sdk::SdkTrace::PlacementScope scope(PlacementName);
  if (AdType == "Acorn") {
    // The old banner goes first, on both networks, so that a new one does not appear beside it.
    Hide_All_Banner_Ad();
    // The two conversions write their results into members, and the request below reads those
    // members. They must therefore run before it, or it would use the previous placement's size
    // and position.
    Acorn_BannerSize(AdSize);
    Acorn_BannerPositon(BannerPosition);
    if (AcornManager) AcornManager->RequestBannerAd(Banner_adSize, Acorn_Banner_adPosition);
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_Banner, PlacementName);
    return;
  }
  // "OAK", "TimerAd" or any other tag: the second network, or the first one while the
  // second has no banner loaded. The flag is read before the hide.
  const bool oakLoaded = OAKManager && OAKManager->BannerLoaded;
  Hide_All_Banner_Ad();
  // oakLoaded can be true only when OAKManager is set, which is why this branch uses the pointer
  // without another test.
  if (oakLoaded) {
    // Only the position is converted on this path; the size word plays no part in the second
    // network's banner.
    Oak_BannerPositon(BannerPosition);
    OAKManager->Show_OAK_Banner(Oak_Banner_Position);
  } else {
    // This adds a remark to the current decision and does not end the call: the first network is
    // still asked for a banner below.
    PlacementDecisions::NoteCurrent("OAK had no banner loaded");
    Acorn_BannerSize(AdSize);
    Acorn_BannerPositon(BannerPosition);
    if (AcornManager) AcornManager->RequestBannerAd(Banner_adSize, Acorn_Banner_adPosition);
    engine::Log::Info("Oak Banner Not Loaded Till Now. Showing Acorn Banner.");
  }
  JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Banner, PlacementName);
}

// Besides "Collapsible", the words "Adaptive" and "Smart" are recognised, and anything else gives
// the standard banner size. The collapsible mark is rewritten on every call, so the next ordinary
// word clears it.
void RemoteValues::Acorn_BannerSize(const std::string& word) {
  // "Collapsible" keeps the size of the previous conversion and marks the request.
  Collapsible_Banner = word == "Collapsible";
  // Leaving here is what preserves the size; further down, the word would reach the last branch
  // and reset it to the standard banner. For example, "Adaptive" followed by "Collapsible" keeps
  // the adaptive size with the mark set.
  if (word == "Collapsible") return;
  if (word == "Adaptive")
    Banner_adSize = sdk::AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(sdk::AcornAdSize::FullWidth);
  else if (word == "Smart") Banner_adSize = sdk::AcornAdSize::SmartBanner();
  else Banner_adSize = sdk::AcornAdSize::Banner();
}

// An unknown word gives top-left here but top-centre in Oak_BannerPositon, so the same bad setting
// lands in different places depending on the network that serves it.
void RemoteValues::Acorn_BannerPositon(const std::string& word) { Acorn_Banner_adPosition = AcornPosition(word); }

void RemoteValues::Oak_BannerPositon(const std::string& word) {
  Oak_Banner_Position = OakPositionOf(word, OakPosition::TopCenter);
}

// ---------------------------------------------------------------- square banners

#define RG_SQUARE_BANNER_PLACEMENT(Operation, Record)                                                 \
  void RemoteValues::Show_##Operation##_SquareBanner_Ad() {                                           \
    engine::Log::Debug("RemoteValues.Show_" #Operation "_SquareBanner_Ad");                           \
    const remote::SquareBannerPlacement& r = LoadRemoteValues.SquareBanner.Record##_SquareBanner;     \
    const std::uint64_t id = PlacementDecisions::Get().Ask(#Record "_SquareBanner", "square_banner"); \
    if (!r.AdStatus) return PlacementDecisions::Get().Decide(id, AdOutcome::SwitchOff);               \
    PlacementDecisions::Scope decision(id);                                                           \
    Call_Square_Banner_Ad(r.AdType, r.SqaureBannerPosition, #Record "_SquareBanner");                 \
  }
// The first argument names the method, the second the settings record and the reported placement.
// They differ only for PauseMenu: Show_PauseMenu_SquareBanner_Ad reads PausePanel_SquareBanner and
// reports "PausePanel_SquareBanner".
RG_SQUARE_BANNER_PLACEMENT(ExitPanel, ExitPanel)
RG_SQUARE_BANNER_PLACEMENT(LoadingScreen, LoadingScreen)
RG_SQUARE_BANNER_PLACEMENT(Gameplay, Gameplay)
RG_SQUARE_BANNER_PLACEMENT(ModeSelection, ModeSelection)
RG_SQUARE_BANNER_PLACEMENT(PauseMenu, PausePanel)
RG_SQUARE_BANNER_PLACEMENT(GameOver, GameOver)
RG_SQUARE_BANNER_PLACEMENT(SettingPanel, SettingPanel)
RG_SQUARE_BANNER_PLACEMENT(DirectControlled, DirectControlled)
#undef RG_SQUARE_BANNER_PLACEMENT

void RemoteValues::Show_AdBreakPanel_SquareBanner_Ad() {
  engine::Log::Debug("RemoteValues.Show_AdBreakPanel_SquareBanner_Ad");
  const remote::AdBreakInterstitial& r = LoadRemoteValues.AdBreak_Interstitial;
  const std::uint64_t id = PlacementDecisions::Get().Ask("AdBreakPanel_SquareBanner", "square_banner");
  // As with the ad-break banner, this format has its own switch inside the ad-break record,
  // separate from AdStatus.
  if (!r.AdBreakSquareBanner) return PlacementDecisions::Get().Decide(id, AdOutcome::SwitchOff);
  PlacementDecisions::Scope decision(id);
  Call_Square_Banner_Ad(r.AdBreakSqaureBannerType, r.SquareBannerPosition, "AdBreakPanel_SquareBanner");
}

void RemoteValues::Hide_All_SquareBanner_Ad() {
  engine::Log::Debug("RemoteValues.Hide_All_SquareBanner_Ad");
  // Only square banners are removed; ordinary banners have their own hide method and stay up.
  if (AcornManager) AcornManager->DestroySquareBannerAd();
  if (OAKManager) OAKManager->HideOakSqaureBanner();
}

void RemoteValues::Call_Square_Banner_Ad(const std::string& AdType, const std::string& SquareBannerPosition,
                                         const std::string& PlacementName) {
  if (!RamAllows()) return PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
  sdk::SdkTrace::PlacementScope scope(PlacementName);
  // One hide before the branches serves every tag. Unlike Call_Banner_Ad, no loaded flag is
  // consulted, so nothing has to be saved before it.
  Hide_All_SquareBanner_Ad();
  if (AdType == "Acorn") {
    Acorn_Square_BannerPositon(SquareBannerPosition);
    if (AcornManager) AcornManager->RequestSquareBannerAd(Acorn_SquareBanner_adPosition);
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_SquareBanner, PlacementName);
    return;
  }
  if (AdType == "OAK") {
    // The result goes through a member, so the conversion has to precede the show call.
    Oak_Square_BannerPositon(SquareBannerPosition);
    if (OAKManager) OAKManager->ShowOakSqaureBanner(Oak_SquareBanner_Position);
  } else {
    // Any other tag shows the second network's square banner at the top-left corner,
    // without converting the word.
    if (OAKManager) OAKManager->ShowOakSqaureBanner(OakPosition::TopLeft);
  }
  JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_MREC, PlacementName);
}

void RemoteValues::Acorn_Square_BannerPositon(const std::string& word) {
  // Square banners keep their position apart from Acorn_Banner_adPosition, so converting one
  // format's word does not move the other.
  Acorn_SquareBanner_adPosition = AcornPosition(word);
}

void RemoteValues::Oak_Square_BannerPositon(const std::string& word) {
  Oak_SquareBanner_Position = OakPositionOf(word, OakPosition::TopLeft);
}

// ---------------------------------------------------------------- ad breaks

void RemoteValues::Start_FreeMode_RandomAdBreak() {
  engine::Log::Debug("RemoteValues.Start_FreeMode_RandomAdBreak");
  // The switch is tested first, so RAM is measured only when ad breaks are enabled. No placement
  // decision is opened, since this only starts the timer and asks for no ad.
  if (!LoadRemoteValues.AdBreak_Interstitial.AdStatus || !RamAllows()) return;
  if (AdBreakPanelHandler* timer = AdBreakPanelHandler::Instance.get()) timer->Start_AdBreak_Timer();
}

void RemoteValues::Stop_FreeMode_RandomAdBreak() {
  engine::Log::Debug("RemoteValues.Stop_FreeMode_RandomAdBreak");
  if (AdBreakPanelHandler* timer = AdBreakPanelHandler::Instance.get()) {
    // Stopping clears the three flags but leaves currentTimeAdBreak as it is;
    // ShowAdBreakInterstitial_Ad is the method here that sets it back to zero.
    timer->AutoAdShow = false;
    timer->CanShowAd = false;
    timer->timerStartedAdBreak = false;
  }
}

void RemoteValues::ShowAdBreakInterstitial_Ad() {
  engine::Log::Debug("RemoteValues.ShowAdBreakInterstitial_Ad");
  const remote::AdBreakInterstitial& r = LoadRemoteValues.AdBreak_Interstitial;
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask("AdBreak_Interstitial", "interstitial");
  // Switched off: no ad, and the wait stays disarmed until a reset or a new start.
  if (!r.AdStatus) return decisions.Decide(id, AdOutcome::SwitchOff);
  // There is no return here, unlike the switch test above: a break refused for RAM still has to
  // reach the timer reset at the end.
  if (!RamAllows()) decisions.Decide(id, AdOutcome::RamGate);
  if (r.AdType == "TimerAd") decisions.Decide(id, AdOutcome::TimerAd);
  if (RamAllows()) {
    PlacementDecisions::Scope decision(id);
    if (r.AdType == "Acorn") {
      if (AcornManager) AcornManager->ShowInterstitialAd();
      JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_Interstitial, "AdBreak_Interstitial");
    } else if (r.AdType != "TimerAd") {
      // Every tag except "Acorn" and "TimerAd" arrives here, so an unrecognised type is served by
      // the second network.
      if (OAKManager) OAKManager->ShowInterstitial();
      JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Interstitial, "AdBreak_Interstitial");
    }
  }
  // Whether or not an ad was asked for, the next wait begins.
  if (AdBreakPanelHandler* timer = AdBreakPanelHandler::Instance.get()) {
    // This raises again the flag that Stop_FreeMode_RandomAdBreak clears, and the elapsed time
    // restarts from zero so the next break waits its full interval.
    timer->AutoAdShow = true;
    timer->currentTimeAdBreak = 0;
  }
}
