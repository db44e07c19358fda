/*
 * Shows one test ad at a time and runs it from opening to closing on unscaled time. Open makes a
 * canvas that outlives scene loads, hands the view its content and callbacks, and has Build draw
 * everything with the close button hidden. Update then adds up elapsed_, rewrites the countdown,
 * grants the reward and reveals the button when their time comes. Both the button and the headless
 * timer end in Close, which reports to the caller last.
 */
#include "platform/sdk/TestAdView.h"

#include <cmath>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/sdk/TableOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sdk {

using engine::Color;
using engine::Vec2;

namespace {

// With these numbers the button spans 20 to 92 units from the top and right edges.
// CloseButtonCentre uses the same inset, so scripts keep hitting the button if it moves.
constexpr float kCloseSize = 72, kCloseInset = 56;  // the close button's size and its centre's distance from the corner

engine::Ref<TestAdView>& CurrentRef() {
  static engine::Ref<TestAdView> current;
  return current;
}

ui::Image* Fill(engine::Object* o, Color c) {
  auto* img = o->AddComponent<ui::Image>();
  img->color = c;
  return img;
}

ui::Text* Label(engine::Object* o, std::string text, float size, Color c) {
  auto* t = o->AddComponent<ui::Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = c;
  return t;
}

std::string Title(const TestAdContent& s) {
  // The app-open flag is tested first, as in Build's choice of colours, so it wins if both flags
  // are set. A format not named here is shown by its own word: "banner" gives "banner ad".
  if (s.appOpen) return "App open ad";
  if (s.rewarded) return "Rewarded ad";
  if (s.format == "interstitial") return "Interstitial ad";
  return s.format + " ad";
}

bool Headless() {
  // No renderer at all counts as headless too, so Update closes the ad by itself in that case.
  render::Renderer* r = render::Renderer::Get();
  return !r || r->headless();
}

}  // namespace

void TestAdView::Describe(engine::TypeBuilder<TestAdView>&) {}
RG_COMPONENT(TestAdView)

TestAdView* TestAdView::Current() {
  TestAdView* v = CurrentRef().get();
  // A closed ad counts as gone even if its ref still resolves, so a new ad can be opened from
  // inside the closed callback.
  return v && !v->closed_ ? v : nullptr;
}

Vec2 TestAdView::CloseButtonCentre() {
  // Turns layout units into pixels by the screen's height, as the canvas does. At 1920 x 1080 the
  // scale is 1.5 and the inset 84 pixels, so the centre is (1836, 996).
  const float s = float(render::Screen::height()) / kReferenceHeight;
  return {float(render::Screen::width()) - kCloseInset * s, float(render::Screen::height()) - kCloseInset * s};
}

TestAdView* TestAdView::Open(const TestAdContent& content, TestAdCallbacks callbacks) {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e || Current()) return nullptr;
  engine::Object* root = e->CreateObject("Test Ad");
  e->DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->referenceHeight = kReferenceHeight;
  auto* view = root->AddComponent<TestAdView>();
  // Build reads content_ for its colours and texts, so the content has to be in place before it
  // runs.
  view->content_ = content;
  view->callbacks_ = std::move(callbacks);
  view->Build();
  CurrentRef().Reset(view);
  return view;
}

void TestAdView::Build() {
  engine::Object* root = &object();
  const bool light = content_.appOpen;
  const Color backdrop = light               ? Color{0.90f, 0.95f, 0.97f, 1}
                         : content_.rewarded ? Color{0.20f, 0.10f, 0.30f, 1}
                                             : Color{0.08f, 0.12f, 0.22f, 1};
  const Color ink = light ? Color{0.08f, 0.20f, 0.28f, 1} : Color{0.95f, 0.96f, 1.0f, 1};
  const Color badge = light ? Color{0.10f, 0.62f, 0.66f, 1} : Color{1.0f, 0.80f, 0.10f, 1};

  // The backdrop covers the screen and takes every press: the game gets none.
  engine::Object* back = AddRectChild(root, "Backdrop", {0, 0}, {1, 1}, {}, {0, 0});
  Fill(back, backdrop)->raycastTarget = true;
  auto* body = back->AddComponent<ui::Button>();
  body->pressedColor = {0.92f, 0.92f, 0.92f, 1};
  // The callback is looked up at the press, and a press that arrives after Close is not reported
  // as a click.
  body->AddListener([this] {
    if (!closed_ && callbacks_.clicked) callbacks_.clicked();
  });

  engine::Object* band = AddRectChild(root, "Badge", {0, 1}, {1, 1}, {0, -30}, {0, 60});
  Fill(band, badge);
  Label(band, "TEST AD  -  " + content_.network + "  -  not a real advertiser", 30,
        light ? Color::White() : Color{0.1f, 0.1f, 0.1f, 1});

  if (light) {
    // App-open ads: a welcome card in the middle of a light screen.
    engine::Object* card = AddRectChild(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 460});
    Fill(card, Color::White());
    engine::Object* stripe = AddRectChild(card, "Stripe", {0, 1}, {1, 1}, {0, -8}, {0, 16});
    Fill(stripe, badge);
    Label(AddRectChild(card, "Welcome", {0, 1}, {1, 1}, {0, -50}, {0, 50}), "Welcome back!", 36, ink);
  }
  Label(AddRectChild(root, "Title", {0, 0.5f}, {1, 0.5f}, {0, 90}, {0, 80}), Title(content_), 64, ink);
  Label(AddRectChild(root, "Network", {0, 0.5f}, {1, 0.5f}, {0, 20}, {0, 40}),
        content_.network + "  |  format " + content_.format, 30, ink);
  Label(AddRectChild(root, "Unit", {0, 0.5f}, {1, 0.5f}, {0, -30}, {0, 40}),
        "unit " + content_.unit + "  |  ad #" + std::to_string(content_.ad), 24, ink);
  status_.Reset(Label(AddRectChild(root, "Status", {0, 0.5f}, {1, 0.5f}, {0, -100}, {0, 50}), "", 34, badge));

  engine::Object* close =
      AddRectChild(root, "Close", {1, 1}, {1, 1}, {-kCloseInset, -kCloseInset}, {kCloseSize, kCloseSize});
  Fill(close, light ? Color{0.15f, 0.30f, 0.36f, 1} : Color{0.85f, 0.85f, 0.88f, 1});
  close->AddComponent<ui::Button>()->AddListener([this] { Close(); });
  Label(AddRectChild(close, "X", {0, 0}, {1, 1}, {}, {0, 0}), "X", 44,
        light ? Color::White() : Color{0.1f, 0.1f, 0.12f, 1});
  // The wait is kept by hiding the button: Close itself does not look at closable_.
  close->SetActive(false);
  closeButton_.Reset(close);
}

void TestAdView::ShowCloseButton() {
  if (closable_) return;
  closable_ = true;
  if (engine::Object* c = closeButton_.get()) c->SetActive(true);
}

void TestAdView::Update() {
  if (closed_) return;
  elapsed_ += engine().unscaledDeltaTime();
  ui::Text* status = status_.get();
  if (content_.rewarded) {
    // The small margin lets a sum of frame times that lands a hair under the duration still count
    // as having reached it.
    if (!granted_ && elapsed_ + 1e-6 >= content_.duration) {
      // Set before the callback, so the reward is granted once and rewardGranted() already answers
      // true inside it.
      granted_ = true;
      if (status) status->text = "Reward granted";
      if (callbacks_.rewarded) callbacks_.rewarded();
      ShowCloseButton();
    } else if (!granted_ && status) {
      // Rounds up, so the count never shows 0 while time is left: with 5 seconds in all, 0.5
      // elapsed shows 5 and 2.0 elapsed shows 3. The margin keeps 3.0000001 seconds left from
      // showing as 4.
      status->text = "Reward in " + std::to_string(int(std::ceil(content_.duration - elapsed_ - 1e-6))) + " s";
    }
  } else {
    // Comes before the text is chosen, so the button and "Tap X to close" appear in the same
    // frame.
    if (elapsed_ + 1e-6 >= content_.closeAfter) ShowCloseButton();
    if (status)
      status->text = closable_ ? "Tap X to close"
                               : "You can close this ad in " +
                                     std::to_string(int(std::ceil(content_.closeAfter - elapsed_ - 1e-6))) + " s";
  }
  // Stays after the grant above, so a rewarded ad reports its reward before it reports closing,
  // even when both fall in one frame.
  if (Headless() && elapsed_ + 1e-6 >= content_.duration && (!content_.rewarded || granted_)) Close();
}

void TestAdView::Close() {
  if (closed_) return;
  // Set first, so a second Close, from the button or from within the callback, does nothing and
  // closed is reported once.
  closed_ = true;
  engine().Destroy(&object());
  if (callbacks_.closed) callbacks_.closed();
}

}  // namespace sdk
