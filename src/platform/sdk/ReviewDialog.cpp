/*
 * Builds a rating card from plain UI objects and reports a single answer. Open makes a root object
 * that carries the canvas and the ReviewDialog component, hangs the shade and the card under it,
 * and wires the stars and the "Not now" button to Answer. Answer marks the dialog done, destroys
 * the root and calls the callback. CurrentRef remembers the latest dialog, which is how Open
 * refuses a second card while one is unanswered.
 */
#include "platform/sdk/ReviewDialog.h"

#include <string>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sdk {

using engine::Color;
using engine::Vec2;

namespace {

engine::Ref<ReviewDialog>& CurrentRef() {
  static engine::Ref<ReviewDialog> current;
  return current;
}

// One point serves as both anchors, so the panel keeps `size` and sits at `position` from that
// point; Caption stretches over its parent instead.
engine::Object* Panel(engine::Object* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Color color) {
  engine::Object* o = parent->engine().CreateObject(name, parent);
  auto* rt = o->AddComponent<ui::RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  o->AddComponent<ui::Image>()->color = color;
  return o;
}

void Caption(engine::Object* o, const std::string& text, float size, Color color) {
  engine::Object* l = o->engine().CreateObject("Label", o);
  auto* rt = l->AddComponent<ui::RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* t = l->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
}

}  // namespace

void ReviewDialog::Describe(engine::TypeBuilder<ReviewDialog>&) {}
RG_COMPONENT(ReviewDialog)

ReviewDialog* ReviewDialog::Current() {
  // An answered card no longer counts even if its object still exists, so the callback in Answer
  // may open the next one.
  ReviewDialog* d = CurrentRef().get();
  return d && !d->done_ ? d : nullptr;
}

bool ReviewDialog::Open(std::function<void(int)> answered) {
  engine::Engine* e = engine::Engine::TryGet();
  // On false `answered` is dropped without a call, so the caller has to finish its own work, as
  // ReviewService::Launch does.
  if (!e || Current()) return false;
  engine::Object* root = e->CreateObject("Review Dialog");
  e->DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->referenceHeight = 720;
  auto* dialog = root->AddComponent<ReviewDialog>();
  dialog->answered_ = std::move(answered);

  engine::Object* dim = e->CreateObject("Dim", root);
  auto* rt = dim->AddComponent<ui::RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* shade = dim->AddComponent<ui::Image>();
  shade->color = {0, 0, 0, 0.55f};
  shade->raycastTarget = true;

  const Color ink{0.15f, 0.15f, 0.2f, 1};
  engine::Object* card = Panel(root, "Card", {0.5f, 0.5f}, {0, 0}, {520, 300}, Color::White());
  engine::Object* title = Panel(card, "Title", {0.5f, 1}, {0, -60}, {480, 50}, Color::White());
  Caption(title, "How do you like this app?", 32, ink);
  engine::Object* hint = Panel(card, "Hint", {0.5f, 1}, {0, -105}, {480, 30}, Color::White());
  Caption(hint, "Tap a star to rate it (test review)", 22, {0.4f, 0.4f, 0.45f, 1});
  // The x offsets are -168, -84, 0, 84 and 168: centred on star 3, with 12 units between the
  // 72-wide stars.
  for (int s = 1; s <= 5; ++s) {
    engine::Object* star =
        Panel(card, "Star", {0.5f, 0.5f}, {float(s - 3) * 84, -10}, {72, 72}, {1.0f, 0.78f, 0.15f, 1});
    Caption(star, std::to_string(s), 34, Color::White());
    star->AddComponent<ui::Button>()->AddListener([dialog, s] { dialog->Answer(s); });
  }
  engine::Object* later = Panel(card, "Not now", {0.5f, 0}, {0, 45}, {200, 50}, {0.85f, 0.87f, 0.9f, 1});
  Caption(later, "Not now", 26, ink);
  later->AddComponent<ui::Button>()->AddListener([dialog] { dialog->Answer(0); });
  CurrentRef().Reset(dialog);
  return true;
}

// done_ is set first, so a second tap cannot report twice. answered_ is read after Destroy, so
// this counts on the component outliving that call.
void ReviewDialog::Answer(int stars) {
  if (done_) return;
  done_ = true;
  engine().Destroy(&object());
  if (answered_) answered_(stars);
}

}  // namespace sdk
