#pragma once
// The first network's banner view: a banner or a medium rectangle at one of the
// network's seven screen positions. Created for a unit identifier, a size and a
// position, then loaded with an ad request through the ad exchange. A view shows
// itself once its ad has loaded and stays on screen until it is released; the
// caller never shows or hides it.
//
// Events of one view, in order: loaded (or load failed), then impression and paid
// for the loaded ad; every later tap on the view is a click (clicked, opened full
// screen, closed full screen: the landing page the click opens and leaves). A
// load of a view released in between raises nothing.
//
// Collapsible banners: a request with the extra parameter "collapsible" set to
// "top" or "bottom" loads a banner that starts expanded (a taller panel growing
// away from that edge) and collapses to its size on the first tap; that tap is no
// click.
//
// Every call and event is written to the trace with the network "Acorn" and the
// format "banner" (banner sizes) or "medium_rectangle".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/AcornAdRequest.h"
#include "platform/sdk/AcornAdTypes.h"

namespace sdk {

// The network's seven banner positions, with the numbers its SDK uses.
enum class AcornAdPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};
const char* AcornAdPositionName(AcornAdPosition p);

// A banner size in density-independent units (the UI units of a 720-unit-tall screen).
struct AcornAdSize {
  enum class Kind { Standard, Smart, AnchoredAdaptive, MediumRectangle };
  // A width meaning "the full width of the screen".
  static constexpr int FullWidth = -1;

  Kind kind = Kind::Standard;
  int Width = 320;
  int Height = 50;

  // 320 x 50.
  static AcornAdSize Banner();
  // The full screen width, 32, 50 or 90 tall by the screen's height.
  static AcornAdSize SmartBanner();
  // 300 x 250.
  static AcornAdSize MediumRectangle();
  // The anchored adaptive banner for landscape screens at `width` (FullWidth: the screen's).
  static AcornAdSize GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width);

  // The size on a screen `screenWidth` x `screenHeight` units large.
  int WidthOn(float screenWidth) const;
  int HeightOn(float screenWidth, float screenHeight) const;
  // "BANNER", "SMART_BANNER", "ADAPTIVE_LANDSCAPE", "MEDIUM_RECTANGLE".
  const char* Name() const;
  bool operator==(const AcornAdSize&) const = default;
};

class AcornBannerView : public std::enable_shared_from_this<AcornBannerView> {
 public:
  static constexpr const char* kBannerFormat = "banner";
  static constexpr const char* kMediumRectangleFormat = "medium_rectangle";

  // A new view (hidden, nothing loaded) for `unit` of `size` at `position`.
  static std::shared_ptr<AcornBannerView> Create(const std::string& unit, AcornAdSize size, AcornAdPosition position);
  ~AcornBannerView();
  AcornBannerView(const AcornBannerView&) = delete;
  AcornBannerView& operator=(const AcornBannerView&) = delete;

  // --- Events (each optional). ---
  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AcornAdError&)> OnBannerAdLoadFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AcornAdValue&)> OnAdPaid;

  // Loads an ad into the view; the answer comes later under the SDK's event rule.
  void LoadAd(const AcornAdRequest& request);
  // Releases the view: it leaves the screen and raises nothing more. Once.
  void Destroy();
  // A player's tap on the view (what the drawn view calls): collapses an expanded
  // collapsible banner, otherwise a click. Nothing while the view is not on screen.
  void Tap();

  const std::string& unitId() const { return unit_; }
  AcornAdSize size() const { return size_; }
  AcornAdPosition position() const { return position_; }
  const std::string& format() const { return format_; }
  // "top", "bottom" or empty: the edge of the collapsible request last loaded.
  const std::string& collapsible() const { return collapsible_; }
  // A collapsible banner that was not tapped yet.
  bool expanded() const { return visible() && !collapsible_.empty() && !collapsed_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  // Loaded and not released: on screen.
  bool visible() const { return loaded_ && !destroyed_; }
  // The number of this view (unique for the process) and the exchange's serial of its ad.
  std::uint64_t id() const { return id_; }
  std::uint64_t serial() const { return ad_; }

  // The views on screen now, oldest first.
  static std::vector<std::shared_ptr<AcornBannerView>> Visible();
  // Increases whenever a view is created, loaded, collapsed, released or
  // freed: while it stands, Visible() lists the same views in the same states.
  static std::uint64_t changes();

 private:
  AcornBannerView(std::string unit, AcornAdSize size, AcornAdPosition position);
  void Raise(const char* event, nlohmann::json fields, std::function<void()> call);

  std::string unit_;
  AcornAdSize size_;
  AcornAdPosition position_;
  std::string format_;
  std::string placement_;  // the placement that asked for the last load
  std::string collapsible_;
  bool collapsed_ = false;
  bool loaded_ = false;
  bool destroyed_ = false;
  std::uint64_t id_ = 0;
  std::uint64_t ad_ = 0;
  std::uint64_t loads_ = 0;  // loads asked for; only the last one's answer counts
  double revenue_ = 0;
  std::string currency_ = "USD";
  AdPrecision precision_ = AdPrecision::Estimated;
};

}  // namespace sdk
