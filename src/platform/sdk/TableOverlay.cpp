/*
 * Makes a fixed grid of text cells once, then rewrites their text and colour on a timer, so a new
 * table needs no new objects. Build keeps the style, makes the backdrop, title band, cells and
 * close button, and ends with a first Refresh. Refresh asks the subclass's Lines for the table and
 * pours it into the texts held in cells_. Update counts unscaled time towards the next Refresh
 * until Close sets closed_ and destroys the object.
 */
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
constexpr float kLineHeight = 20;
constexpr Color kLight{0.88f, 0.92f, 0.96f, 1};
constexpr Color kGold{1.0f, 0.82f, 0.25f, 1};
}  // namespace

engine::Object* AddRectChild(engine::Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                             Vec2 size) {
  engine::Object* o = parent->engine().CreateObject(name, parent);
  auto* rt = o->AddComponent<ui::RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return o;
}

void AddOverlayCanvas(engine::Object* root, int sortingOrder) {
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = sortingOrder;
  canvas->referenceHeight = TableOverlay::kReferenceHeight;
}

// A lone cell that starts with a space is no heading: it stays light, though Refresh still gives
// it the full width.
Color TableOverlay::CellColor(const Cells& line, std::size_t) const { return IsHeading(line) ? kGold : kLight; }

void TableOverlay::Build(const Style& style) {
  style_ = style;
  engine::Object* root = &object();
  // The backdrop takes every press, so the game and any ad under it get none.
  auto* fill = AddRectChild(root, "Backdrop", {0, 0}, {1, 1}, {}, {0, 0})->AddComponent<ui::Image>();
  fill->color = style.backdrop;
  fill->raycastTarget = true;

  engine::Object* band = AddRectChild(root, "Title", {0, 1}, {1, 1}, {0, -24}, {0, 48});
  band->AddComponent<ui::Image>()->color = style.band;
  auto* title = AddRectChild(band, "Text", {0, 0}, {1, 1}, {}, {0, 0})->AddComponent<ui::Text>();
  title->text = style.title;
  title->fontSize = 26;
  title->color = Color::White();

  const std::vector<float>& cols = style.columns;
  for (int i = 0; i < style.lines; ++i) {
    std::vector<engine::Ref<ui::Text>> row;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const float left = cols[c];
      // A column ends 8 before the next one starts. With columns at 24 and 300 and right at 1240,
      // the first is 300 - 8 - 24 = 268 wide, centred at 158, and the last 940 wide, centred at
      // 770.
      const float width = (c + 1 < cols.size() ? cols[c + 1] - 8 : style.right) - left;
      engine::Object* o = AddRectChild(root, "Cell", {0, 1}, {0, 1}, {left + width / 2, -64 - kLineHeight * float(i)},
                                       {width, kLineHeight});
      auto* t = o->AddComponent<ui::Text>();
      t->fontSize = 15;
      t->alignment = ui::TextAnchor::MiddleLeft;
      t->color = kLight;
      row.emplace_back(t);
    }
    cells_.push_back(std::move(row));
  }

  engine::Object* close = AddRectChild(root, "Close", {1, 1}, {1, 1}, {-24, -24}, {44, 44});
  close->AddComponent<ui::Image>()->color = {0.85f, 0.85f, 0.88f, 1};
  close->AddComponent<ui::Button>()->AddListener([this] { Close(); });
  auto* x = AddRectChild(close, "X", {0, 0}, {1, 1}, {}, {0, 0})->AddComponent<ui::Text>();
  x->text.assign(1, 'X');
  x->fontSize = 30;
  x->color = {0.1f, 0.1f, 0.12f, 1};
  Refresh();
}

void TableOverlay::Refresh() {
  const std::vector<Cells> table = Lines();
  const std::vector<float>& cols = style_.columns;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cells none;
    // Grid lines past the table's end read an empty line, which blanks what a longer table left
    // there. Table lines past the grid's end are not shown.
    const Cells& line = i < table.size() ? table[i] : none;
    for (std::size_t c = 0; c < cells_[i].size(); ++c)
      if (ui::Text* t = cells_[i][c].get()) {
        t->text = c < line.size() ? line[c] : "";
        t->color = CellColor(line, c);
      }
    // A line of one cell needs the whole width from the first column.
    if (ui::Text* first = cells_[i][0].get())
      if (auto* rt = first->object().GetComponent<ui::RectTransform>()) {
        // Worked out on every refresh, since the same grid line can hold a heading now and a row
        // next time. With columns at 24 and 300 and right at 1240 the width is 1216 for a heading
        // and 268 for a row.
        const float width = line.size() == 1 || cols.size() < 2 ? style_.right - cols[0] : cols[1] - cols[0] - 8;
        rt->SetSizeDelta({width, kLineHeight});
        rt->SetAnchoredPosition({cols[0] + width / 2, rt->anchoredPosition().y});
      }
  }
}

void TableOverlay::Update() {
  if (closed_) return;
  sinceRefresh_ += engine().unscaledDeltaTime();
  if (sinceRefresh_ >= style_.refreshSeconds) {
    // Starting again from zero gives one refresh after a long frame, not several to catch up.
    sinceRefresh_ = 0;
    Refresh();
  }
}

void TableOverlay::Close() {
  if (closed_) return;
  // Set before the destroy, so OpenOnce already takes this overlay for gone and makes a new one.
  closed_ = true;
  engine().Destroy(&object());
}

}  // namespace sdk
