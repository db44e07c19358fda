#include "platform/ui/KeepClear.h"

#include <cmath>

#include "platform/engine/ComponentType.h"

namespace ui {

using engine::Vec2;

void KeepClear::Describe(engine::TypeBuilder<KeepClear>& t) { t.Field("margin", &KeepClear::margin); }
RG_COMPONENT(KeepClear)

KeepClear::Edge KeepClear::EdgeOf(const RectTransform& rt) {
  const float y = (rt.anchorMin().y + rt.anchorMax().y) * 0.5f;
  if (rt.anchorMax().y - rt.anchorMin().y > 0.5f) return Edge::Middle;  // stretched along the height
  if (y >= 0.75f) return Edge::Top;
  if (y <= 0.25f) return Edge::Bottom;
  return Edge::Middle;
}

namespace {

// Touching edges are no overlap; half a pixel absorbs rounding.
constexpr float kSlack = 0.5f;

bool OverlapX(const Rect& a, const Rect& b) { return a.x + a.width > b.x + kSlack && b.x + b.width > a.x + kSlack; }
bool OverlapY(const Rect& a, const Rect& b) { return a.y + a.height > b.y + kSlack && b.y + b.height > a.y + kSlack; }

Rect Moved(Rect r, Vec2 d) {
  r.x += d.x;
  r.y += d.y;
  return r;
}

bool Fits(float lo, float hi, float screen) { return lo >= -kSlack && hi <= screen + kSlack; }

}  // namespace

Vec2 KeepClear::Shift(const Rect& control, Edge edge, const std::vector<Rect>& covers, Vec2 screen, float margin) {
  Vec2 d;
  // The lane: covers on the control's own edge over its horizontal span.
  for (const Rect& c : covers) {
    if (!OverlapX(control, c)) continue;
    if (edge == Edge::Top && c.y + c.height >= screen.y - 1) d.y = std::min(d.y, c.y - screen.y);
    if (edge == Edge::Bottom && c.y <= 1) d.y = std::max(d.y, c.y + c.height);
  }
  // What still overlaps: the shortest way out, covers one after another (a few
  // rounds, so two covers cannot push a control back and forth for ever).
  for (std::size_t round = 0; round < 2 * covers.size() + 1; ++round) {
    const Rect r = Moved(control, d);
    const Rect* hit = nullptr;
    for (const Rect& c : covers)
      if (OverlapX(r, c) && OverlapY(r, c)) {
        hit = &c;
        break;
      }
    if (!hit) break;
    const Rect& c = *hit;
    const float up = c.y + c.height + margin - r.y, down = c.y - margin - (r.y + r.height);
    const float right = c.x + c.width + margin - r.x, left = c.x - margin - (r.x + r.width);
    const bool upFits = Fits(r.y + up, r.y + r.height + up, screen.y);
    const bool downFits = Fits(r.y + down, r.y + r.height + down, screen.y);
    if (upFits || downFits) {
      d.y += upFits && (!downFits || up <= -down) ? up : down;
      continue;
    }
    const bool rightFits = Fits(r.x + right, r.x + r.width + right, screen.x);
    const bool leftFits = Fits(r.x + left, r.x + r.width + left, screen.x);
    if (!rightFits && !leftFits) break;  // no room anywhere: it stays
    d.x += rightFits && (!leftFits || right <= -left) ? right : left;
  }
  return d;
}

}  // namespace ui
