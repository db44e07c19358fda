/*
 * Keeps the banners on screen in step with those two ad networks say are visible. Sync drives it:
 * it returns early when a cheap stamp, or failing that a list of what is seen, matches the last
 * build. Otherwise Collect turns both networks' banners into one list of contents, and Apply
 * compares that list by key with entries_, removing, keeping or rebuilding each banner through
 * Build. AcornLook and OakLook feed both the comparison and the contents, so the two agree on what
 * a banner looks like. All sizes are in points, which the canvas's scale factor turns into pixels.
 */
#include "platform/sdk/TestBannerView.h"

#include <algorithm>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/render/Screen.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AcornBannerView.h"
#include "platform/sdk/OakSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenCover.h"
#include "platform/ui/Text.h"

namespace sdk {

using engine::Color;
using engine::Vec2;

namespace {

// A function's static is made on first use, so it does not depend on the order in which other
// files' statics are set up.
engine::Ref<TestBannerView>& CurrentRef() {
  static engine::Ref<TestBannerView> current;
  return current;
}

engine::Object* Panel(engine::Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                      Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  engine::Object* o = parent->engine().CreateObject(name, parent);
  auto* rt = o->AddComponent<ui::RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  // The pivot says which point of the panel sits at its position. Build relies on it to hold
  // banners against the screen's edges.
  rt->SetPivot(pivot);
  return o;
}

ui::Image* Fill(engine::Object* o, Color c) {
  auto* img = o->AddComponent<ui::Image>();
  img->color = c;
  return img;
}

ui::Text* Label(engine::Object* o, std::string text, float size, Color c,
                ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
  auto* t = o->AddComponent<ui::Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  return t;
}

// The anchor point of a place on the screen (0, 0.5 or 1 on each axis).
Vec2 AnchorPoint(BannerAnchor a) {
  const int i = int(a);
  const int column = i % 3, row = i / 3;  // the places run row by row from the top left
  // Place 7 is column 1, row 2, which gives {0.5, 0}, the bottom centre; place 0 gives {0, 1}, the
  // top left. The row is subtracted because y grows upwards.
  return {float(column) * 0.5f, 1.0f - float(row) * 0.5f};
}

BannerAnchor FromAcorn(AcornAdPosition p) {
  switch (p) {
    case AcornAdPosition::Top: return BannerAnchor::TopCenter;
    case AcornAdPosition::Bottom: return BannerAnchor::BottomCenter;
    case AcornAdPosition::TopLeft: return BannerAnchor::TopLeft;
    case AcornAdPosition::TopRight: return BannerAnchor::TopRight;
    case AcornAdPosition::BottomLeft: return BannerAnchor::BottomLeft;
    case AcornAdPosition::BottomRight: return BannerAnchor::BottomRight;
    case AcornAdPosition::Center: return BannerAnchor::Center;
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler can
  // warn when a new position is left out.
  return BannerAnchor::TopCenter;
}

// The screen in density-independent points, the units of the banners' canvas.
Vec2 ScreenUnits() {
  // The scale is at least one pixel over kShortSidePoints, so a window of zero size does not
  // divide by zero here.
  const float s = TestBannerView::PixelsPerPoint();
  return {float(render::Screen::width()) / s, float(render::Screen::height()) / s};
}

// What a banner looks like, besides its texts.
struct Look {
  // Whatever changes a banner's drawn shape belongs in here: See and Apply both compare these
  // values, and a change that is not among them does not cause a rebuild by itself. An
  // expandedHeight of 0 means the banner is not expanded.
  std::uint64_t ad = 0;
  BannerAnchor anchor = BannerAnchor::BottomCenter;
  int width = 320, height = 50, expandedHeight = 0;
};

// A first-network banner on a screen `screen` points large.
Look AcornLook(const AcornBannerView& v, Vec2 screen) {
  Look l;
  l.ad = v.serial();
  l.anchor = FromAcorn(v.position());
  // A width of zero or less is treated as full width too. kFullWidth is then a mark that Build
  // tests for, not a size in points.
  const bool fullWidth = v.size().Width == AcornAdSize::FullWidth || v.size().Width <= 0;
  l.width = fullWidth ? TestBannerView::kFullWidth : v.size().WidthOn(screen.x);
  // Stays the collapsed height even while the banner is expanded. A height of 50 expands to 250,
  // while one of 280 keeps 280, since expanding must not shrink it.
  l.height = v.size().HeightOn(screen.x, screen.y);
  // Expanded, a collapsible banner grows away from its edge to a medium rectangle's height.
  if (v.expanded()) l.expandedHeight = std::max(250, l.height);
  return l;
}

void Put(TestBannerContent& c, const Look& l) {
  c.ad = l.ad;
  c.anchor = l.anchor;
  c.width = l.width;
  c.height = l.height;
  c.expandedHeight = l.expandedHeight;
}

std::vector<TestBannerContent> AcornBanners() {
  std::vector<TestBannerContent> out;
  const Vec2 screen = ScreenUnits();
  for (const auto& v : AcornBannerView::Visible()) {
    TestBannerContent c;
    // The view's id makes the key unique, so two views showing the same unit get an entry each.
    c.key = std::string(AcornAds::kNetwork) + " view " + std::to_string(v->id());
    c.network = AcornAds::kNetwork;
    const bool square = v->size().kind == AcornAdSize::Kind::MediumRectangle;
    c.title = square ? "Square banner" : "Banner";
    c.format = std::string(v->format()) + " " + v->size().Name();
    c.unit = v->unitId();
    Put(c, AcornLook(*v, screen));
    // The tap holds the view weakly: a banner still on screen does not keep its view alive, and a
    // tap after the view is gone does nothing.
    std::weak_ptr<AcornBannerView> weak = v;
    c.tapped = [weak] {
      if (auto view = weak.lock()) view->Tap();
    };
    out.push_back(std::move(c));
  }
  return out;
}

// The second network numbers its nine places as this view does.
BannerAnchor FromOak(OakAdPosition p) {
  switch (p) {
    case OakAdPosition::TopLeft: return BannerAnchor::TopLeft;
    case OakAdPosition::TopCenter: return BannerAnchor::TopCenter;
    case OakAdPosition::TopRight: return BannerAnchor::TopRight;
    case OakAdPosition::Centered: return BannerAnchor::Center;
    case OakAdPosition::CenterLeft: return BannerAnchor::CenterLeft;
    case OakAdPosition::CenterRight: return BannerAnchor::CenterRight;
    case OakAdPosition::BottomLeft: return BannerAnchor::BottomLeft;
    case OakAdPosition::BottomCenter: return BannerAnchor::BottomCenter;
    case OakAdPosition::BottomRight: return BannerAnchor::BottomRight;
  }
  return BannerAnchor::BottomCenter;
}

// A second-network banner.
Look OakLook(const OakBannerView& v) {
  Look l;
  l.ad = v.ad;
  l.anchor = FromOak(v.position);
  // An adaptive banner at a centred edge spans the screen.
  const bool square = v.format == OakSdk::kMRec;
  // Only the width follows the adaptive flag; a square banner keeps its own width even when marked
  // adaptive.
  l.width = v.adaptive && !square ? TestBannerView::kFullWidth : v.width;
  l.height = v.height;
  return l;
}

std::vector<TestBannerContent> OakBanners() {
  std::vector<TestBannerContent> out;
  for (const OakBannerView& v : OakSdk::Get().VisibleBanners()) {
    TestBannerContent c;
    // This network's banners are told apart by format and unit, the same pair that ClickBanner
    // takes below.
    c.key = std::string(OakSdk::kNetwork) + " " + v.format + " " + v.unit;
    c.network = OakSdk::kNetwork;
    const bool square = v.format == OakSdk::kMRec;
    c.title = square ? "Square banner" : "Banner";
    c.format = v.format + (v.adaptive ? " adaptive" : "");
    c.unit = v.unit;
    Put(c, OakLook(v));
    // Copies, because the tap runs long after this loop and must not refer to `v`.
    const std::string format = v.format, unit = v.unit;
    c.tapped = [format, unit] { OakSdk::Get().ClickBanner(format, unit); };
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

void TestBannerView::Describe(engine::TypeBuilder<TestBannerView>&) {}
RG_COMPONENT(TestBannerView)

float TestBannerView::PixelsPerPoint() {
  // Taking the shorter side gives the same scale either way up: 1080 x 1920 and 1920 x 1080 both
  // use 1080. The floor of 1 keeps the scale above zero.
  const int shortSide = std::max(1, std::min(render::Screen::width(), render::Screen::height()));
  return float(shortSide) / kShortSidePoints;
}

std::vector<TestBannerContent> TestBannerView::Collect() {
  std::vector<TestBannerContent> out = AcornBanners();
  for (TestBannerContent& c : OakBanners()) out.push_back(std::move(c));
  return out;
}

TestBannerView* TestBannerView::Current() {
  TestBannerView* v = CurrentRef().get();
  engine::Engine* e = engine::Engine::TryGet();
  // The ref is static and can outlast an engine. A view made under another engine counts as none,
  // so Sync makes a new one under the present engine.
  return v && e && &v->engine() == e ? v : nullptr;
}

void TestBannerView::See(std::vector<Seen>& out) {
  // Slots already in `out` are overwritten and reused, so repeated calls need few allocations. `n`
  // counts the slots filled so far.
  std::size_t n = 0;
  // Growing the vector can move its elements, so a returned reference holds only until the next
  // call.
  auto next = [&]() -> Seen& {
    if (n == out.size()) out.emplace_back();
    return out[n++];
  };
  auto shape = [](const Look& l) { return Shape{l.width, l.height, l.expandedHeight, l.anchor, l.ad}; };
  const std::vector<std::shared_ptr<AcornBannerView>> acorn = AcornBannerView::Visible();
  if (!acorn.empty()) {
    const Vec2 screen = ScreenUnits();
    for (const auto& v : acorn) {
      Seen& s = next();
      // The id alone names a view of this network. The strings are cleared because the slot may
      // have held a banner of the other network, and leftovers would spoil the comparison.
      s.view = v->id();
      s.format.clear();
      s.unit.clear();
      s.shape = shape(AcornLook(*v, screen));
    }
  }
  OakSdk::Get().VisibleBanners(oakNow_);
  for (const OakBannerView& v : oakNow_) {
    Seen& s = next();
    // Zero replaces an id left in the slot; format and unit name this banner instead.
    s.view = 0;
    s.format = v.format;
    s.unit = v.unit;
    s.shape = shape(OakLook(v));
  }
  // Drops slots left from a longer list: after three banners, a pass that fills two must not keep
  // the third.
  out.resize(n);
}

TestBannerView::Stamp TestBannerView::StampNow() {
  const render::Screen::Pixels screen = render::Screen::size();
  // The screen's size is part of the stamp because the scale factor, and the size of some banners
  // in points, follow from it even when neither network changes.
  return {AcornBannerView::changes(), OakSdk::Get().bannerStamp(), screen.width, screen.height};
}

bool TestBannerView::AllBuilt() const {
  // With no entries this is true, so an empty view also passes Sync's early checks.
  return std::all_of(entries_.begin(), entries_.end(), [](const auto& e) { return bool(e.second.object); });
}

void TestBannerView::Sync() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return;
  TestBannerView* view = Current();
  if (view) {
    // Nothing changed on the stand-ins' side or the screen's since the banners
    // were last seen, and they are all still built: the same banners are up.
    const Stamp now = StampNow();
    // The cheapest way out, without going through either network's banners. The built check stays
    // because a banner's object can be destroyed without the stamp changing.
    if (view->stamped_ && view->stamp_ == now && view->AllBuilt()) return;
    // The same banners as at the last Apply, all still built: nothing to make.
    view->See(view->seenNow_);
    // Reached when the stamp moved but the look did not, for example after a resize that leaves
    // each banner the same size in points. The lists are compared in order, so a mere reordering
    // goes on to Apply, which finds each entry by key and leaves it alone.
    if (view->seenNow_ == view->seen_ && view->AllBuilt()) {
      view->canvas_->scaleFactor = PixelsPerPoint();
      // Keeping the new stamp lets the next call stop at the first check again.
      view->stamp_ = now;
      view->stamped_ = true;
      return;
    }
  }
  std::vector<TestBannerContent> banners = Collect();
  if (!view) {
    // No canvas is made until there is a first banner. Once made, the view stays, even with no
    // banners left on it.
    if (banners.empty()) return;
    engine::Object* root = e->CreateObject("Test Banners");
    e->DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    view = root->AddComponent<TestBannerView>();
    view->canvas_ = canvas;
    CurrentRef().Reset(view);
  }
  // The window can change shape at any time: the points follow its short side.
  view->canvas_->scaleFactor = PixelsPerPoint();
  view->Apply(banners);
  // The stamp and the seen list are taken after Apply, so that the next Sync compares with what
  // has just been built.
  view->stamp_ = StampNow();
  view->stamped_ = true;
  view->See(view->seen_);
}

std::vector<std::string> TestBannerView::keys() const {
  std::vector<std::string> out;
  for (const auto& [key, entry] : entries_) out.push_back(key);
  return out;
}

std::optional<ui::Rect> TestBannerView::ScreenRect(const std::string& key) {
  TestBannerView* view = Current();
  if (!view) return std::nullopt;
  auto it = view->entries_.find(key);
  // An entry can outlive its object until the next Sync rebuilds it, so the object is checked as
  // well as the key.
  if (it == view->entries_.end() || !it->second.object) return std::nullopt;
  // The layout is brought up to date first; otherwise a banner built or rescaled since the last
  // layout could report an old rectangle.
  view->canvas_->LayoutTree();
  return it->second.object->GetComponent<ui::RectTransform>()->screenRect();
}

void TestBannerView::Apply(const std::vector<TestBannerContent>& banners) {
  // Banners gone from their network leave the screen.
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool up =
        std::any_of(banners.begin(), banners.end(), [&](const TestBannerContent& c) { return c.key == it->first; });
    if (up) {
      ++it;
      continue;
    }
    if (engine::Object* o = it->second.object.get()) engine().Destroy(o);
    // Erasing returns the next entry, so the loop steps forward itself only for entries it keeps.
    it = entries_.erase(it);
  }
  for (const TestBannerContent& c : banners) {
    // Makes an empty entry for a new key, which then fails the check below and gets built. Keys
    // must be unique within `banners`, or two banners would share one entry.
    Entry& entry = entries_[c.key];
    // The ad number is part of the shape, so a new ad of the same size and place is rebuilt and
    // shows its own number.
    const Shape shape{c.width, c.height, c.expandedHeight, c.anchor, c.ad};
    // A banner up as it was built needs nothing: its key names its view, so its
    // tap still reaches the same view.
    if (entry.object && entry.shape == shape) continue;
    if (engine::Object* o = entry.object.get()) engine().Destroy(o);
    entry.shape = shape;
    entry.tapped = c.tapped;
    Build(entry, c);
  }
}

void TestBannerView::Build(Entry& entry, const TestBannerContent& c) {
  const Vec2 a = AnchorPoint(c.anchor);
  const bool fullWidth = c.width == kFullWidth;
  // The height drawn, which also picks the layout below: a banner expanded to 250 gets the block,
  // not the strip.
  const float h = float(c.expandedHeight > 0 ? c.expandedHeight : c.height);
  const float w = fullWidth ? 0 : float(c.width);
  // The anchor point doubles as the pivot, so the banner touches its edge and grows away from it.
  // At the bottom centre, {0.5, 0}, a 320 x 50 banner reaches 160 to each side and 50 up, and at
  // 250 high its lower edge stays put. Full width stretches the anchors from 0 to 1 and adds a
  // width of 0.
  engine::Object* root = Panel(&object(), ("Banner " + c.key).c_str(), {fullWidth ? 0 : a.x, a.y},
                               {fullWidth ? 1 : a.x, a.y}, {0, 0}, {w, h}, a);
  entry.object.Reset(root);
  // The game's controls make room for it.
  root->AddComponent<ui::ScreenCover>();

  // The frame takes the banner's touches; the rest of the screen stays the game's.
  Fill(root, {0.16f, 0.17f, 0.22f, 1})->raycastTarget = true;
  auto* button = root->AddComponent<ui::Button>();
  button->pressedColor = {0.85f, 0.85f, 0.85f, 1};
  const std::string key = c.key;
  // Looks the entry up by key at each press instead of holding a reference, which erasing the
  // entry would leave dangling. A press whose entry is gone does nothing.
  button->AddListener([this, key] {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.tapped) it->second.tapped();
  });
  // Being 4 smaller than its parent each way leaves a border 2 wide on every side, where the dark
  // frame shows.
  engine::Object* inner = Panel(root, "Inside", {0, 0}, {1, 1}, {0, 0}, {-4, -4});
  Fill(inner, c.network == AcornAds::kNetwork ? Color{0.99f, 0.96f, 0.88f, 1} : Color{0.90f, 0.97f, 0.92f, 1});

  const Color ink{0.10f, 0.11f, 0.16f, 1};
  const Color badge{1.0f, 0.80f, 0.10f, 1};
  const std::string size =
      (fullWidth ? std::string("full width") : std::to_string(c.width)) + " x " + std::to_string(c.height);
  if (h < 120) {
    // A strip: the badge on the left, the network, format and unit beside it.
    const float badgeW = std::min(84.0f, h * 1.7f);
    engine::Object* b = Panel(inner, "Badge", {0, 0}, {0, 1}, {4, 0}, {badgeW, -8}, {0, 0.5f});
    Fill(b, badge);
    Label(b, "TEST AD", std::min(18.0f, h * 0.34f), ink);
    const float left = badgeW + 12;
    // The labels stretch with the banner: they start at `left` and the width taken off leaves 6
    // free at the right end.
    Label(Panel(inner, "Network", {0, 0.5f}, {1, 1}, {left, 0}, {-left - 6, 0}, {0, 0.5f}),
          c.network + "  " + c.title + "  " + size, std::min(20.0f, h * 0.34f), ink, ui::TextAnchor::MiddleLeft);
    Label(Panel(inner, "Unit", {0, 0}, {1, 0.5f}, {left, 0}, {-left - 6, 0}, {0, 0.5f}), "unit " + c.unit,
          std::min(16.0f, h * 0.27f), ink, ui::TextAnchor::MiddleLeft);
    return;
  }
  // A block: a badge band on top, then the title, network, format and unit.
  engine::Object* band = Panel(inner, "Badge", {0, 1}, {1, 1}, {0, 0}, {0, 34}, {0.5f, 1});
  Fill(band, badge);
  Label(band, "TEST AD  -  " + c.network, 20, ink);
  Label(Panel(inner, "Title", {0, 0.5f}, {1, 0.5f}, {0, 48}, {0, 36}), c.title, 28, ink);
  Label(Panel(inner, "Size", {0, 0.5f}, {1, 0.5f}, {0, 18}, {0, 24}), size, 18, ink);
  Label(Panel(inner, "Format", {0, 0.5f}, {1, 0.5f}, {0, -8}, {0, 24}), "format " + c.format, 16, ink);
  Label(Panel(inner, "Unit", {0, 0.5f}, {1, 0.5f}, {0, -32}, {0, 24}), "unit " + c.unit, 15, ink);
  Label(Panel(inner, "Ad", {0, 0.5f}, {1, 0.5f}, {0, -54}, {0, 24}), "ad #" + std::to_string(c.ad), 15, ink);
  // The hint is tied to the expanded state, not to the height, so a square banner of the same
  // height does not show it.
  if (c.expandedHeight > 0) {
    engine::Object* hint = Panel(inner, "Collapse", {0, 0}, {1, 0}, {0, 6}, {0, 30}, {0.5f, 0});
    Label(hint, "Tap to collapse", 20, {0.55f, 0.25f, 0.05f, 1});
  }
}

}  // namespace sdk
