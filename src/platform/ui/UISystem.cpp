#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <type_traits>

#include "platform/input/Input.h"
#include "platform/render/SceneQuery.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FingerMarker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeepClear.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenCover.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"

namespace ui {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// A canvas is drawn on its own unless it sits inside another canvas; a stage's
// own controls can so live in the stage, shown only while the stage is active.
bool InsideCanvas(const engine::Object& o) {
  for (const engine::Object* p = o.parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void Quad(std::vector<render::Vertex>& v, const Vec2 c[4], Vec2 uv0, Vec2 uv1, Color col) {
  // c: bottom-left, top-left, top-right, bottom-right.
  const Vec3 n{0, 0, 1};
  render::Vertex a{{c[0].x, c[0].y, 0}, n, {uv0.x, uv0.y}, col}, b{{c[1].x, c[1].y, 0}, n, {uv0.x, uv1.y}, col},
      cc{{c[2].x, c[2].y, 0}, n, {uv1.x, uv1.y}, col}, d{{c[3].x, c[3].y, 0}, n, {uv1.x, uv0.y}, col};
  v.insert(v.end(), {a, b, cc, a, cc, d});
}

Vec2 Lerp2(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

void Emit(render::RenderBackend& backend, std::vector<render::Vertex>& v, const render::Texture* tex) {
  if (v.empty()) return;
  render::DrawItem item;
  item.vertices = &v;
  item.texture = tex;
  item.lit = false;
  item.depthTest = false;
  backend.Draw(item);
  v.clear();
}

// The outline of `r` with corners rounded by `radius` (clamped to half the
// shorter side), counter-clockwise, in the rectangle's own space.
void RoundedOutline(const Rect& r, float radius, std::vector<Vec2>& out) {
  out.clear();
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
  if (radius <= 0) {
    out = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    return;
  }
  // Eight steps a quarter keep the arc smooth at button sizes.
  constexpr int kSteps = 8;
  const Vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                           {r.x + r.width - radius, r.y + r.height - radius},
                           {r.x + radius, r.y + r.height - radius},
                           {r.x + radius, r.y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    // Bottom-right starts at -90 degrees, each next corner a quarter further.
    const float start = -0.5f * engine::kPi + 0.5f * engine::kPi * float(corner);
    for (int i = 0; i <= kSteps; ++i) {
      const float a = start + 0.5f * engine::kPi * float(i) / kSteps;
      out.push_back({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
    }
  }
}

// Fills an outline (convex, around `centre`) as a fan of triangles through the
// transform `m`; texture coordinates run 0..1 over `uvRect` (the full image).
void Fan(std::vector<render::Vertex>& v, const std::vector<Vec2>& outline, Vec2 centre, Vec2 offset,
         const engine::Mat4& m, const Rect& uvRect, Color col) {
  const Vec3 n{0, 0, 1};
  auto vertex = [&](Vec2 p) {
    const Vec3 s = m.MultiplyPoint({p.x + offset.x, p.y + offset.y, 0});
    const Vec2 uv{uvRect.width > 0 ? (p.x - uvRect.x) / uvRect.width : 0,
                  uvRect.height > 0 ? (p.y - uvRect.y) / uvRect.height : 0};
    return render::Vertex{{s.x, s.y, 0}, n, uv, col};
  };
  const render::Vertex c = vertex(centre);
  for (std::size_t i = 0; i < outline.size(); ++i)
    v.insert(v.end(), {c, vertex(outline[i]), vertex(outline[(i + 1) % outline.size()])});
}

void DrawImage(render::RenderBackend& backend, Image& img, RectTransform& rt, Color tint) {
  float fill = img.filled ? engine::Clamp01(img.fillAmount) : 1.0f;
  if (fill <= 0) return;
  std::vector<render::Vertex> v;
  if (img.cornerRadius <= 0 && img.shadowColor.a <= 0) {
    Vec2 c[4];
    rt.GetWorldCorners(c);
    // Horizontal fill from the left: the right edge moves in.
    c[2] = Lerp2(c[1], c[2], fill);
    c[3] = Lerp2(c[0], c[3], fill);
    Quad(v, c, {0, 0}, {fill, 1}, Mul(img.color, tint));
    Emit(backend, v, img.sprite && img.sprite->texture ? img.sprite->texture.get() : nullptr);
    return;
  }
  const Rect full = rt.rect();
  Rect shown = full;
  shown.width *= fill;
  std::vector<Vec2> outline;
  RoundedOutline(shown, img.cornerRadius, outline);
  const engine::Mat4 m = rt.object().localToWorld();
  if (img.shadowColor.a > 0) {
    Fan(v, outline, shown.center(), img.shadowOffset, m, full,
        {img.shadowColor.r, img.shadowColor.g, img.shadowColor.b, img.shadowColor.a * tint.a});
    Emit(backend, v, nullptr);
  }
  Fan(v, outline, shown.center(), {0, 0}, m, full, Mul(img.color, tint));
  Emit(backend, v, img.sprite && img.sprite->texture ? img.sprite->texture.get() : nullptr);
}

// Adds the glyph quads of `t` moved by `offset` (the rectangle's own units).
void TextQuads(std::vector<render::Vertex>& v, const Text& t, const RectTransform& rt, const Font& font, Vec2 offset,
               Color color) {
  const float scale = t.fontSize / Font::kAtlasSize;
  const Rect r = rt.rect();
  std::vector<std::string> lines;
  std::stringstream ss(t.text);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  const float lineH = font.lineHeight() * scale;
  const float blockH = lineH * float(lines.size());
  const int col = int(t.alignment) % 3, row = int(t.alignment) / 3;
  // Baseline of the first line, in the rect's own space.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH;
  const engine::Mat4 m = rt.object().localToWorld();
  float baseline = top - font.ascent() * scale + offset.y;
  for (const std::string& line : lines) {
    const float w = font.MeasureWidth(line, t.fontSize);
    float x = (col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w) + offset.x;
    for (unsigned cp : Font::Decode(line)) {
      const Glyph& g = font.glyph(cp);
      if (g.x1 > g.x0) {
        Vec2 c[4];
        const Vec3 p[4] = {{x + g.x0 * scale, baseline + g.y0 * scale, 0},
                           {x + g.x0 * scale, baseline + g.y1 * scale, 0},
                           {x + g.x1 * scale, baseline + g.y1 * scale, 0},
                           {x + g.x1 * scale, baseline + g.y0 * scale, 0}};
        for (int k = 0; k < 4; ++k) {
          const Vec3 s = m.MultiplyPoint(p[k]);
          c[k] = {s.x, s.y};
        }
        Quad(v, c, {g.u0, g.v0}, {g.u1, g.v1}, color);
      }
      x += g.advance * scale;
    }
    baseline -= lineH;
  }
}

void DrawText(render::RenderBackend& backend, Text& t, RectTransform& rt) {
  if (t.text.empty()) return;
  FontRef font = t.font.empty() ? Font::Default() : Font::Load(t.font);
  std::vector<render::Vertex> v;
  if (t.shadowColor.a > 0) TextQuads(v, t, rt, *font, t.shadowOffset, t.shadowColor);
  TextQuads(v, t, rt, *font, {0, 0}, t.color);
  Emit(backend, v, font->atlas().get());
}

}  // namespace

UISystem::UISystem(render::Renderer* renderer) : renderer_(renderer) {
  if (renderer_) renderer_->AddOverlay(this);
}

UISystem::~UISystem() {
  if (renderer_ && render::Renderer::Get() == renderer_) renderer_->RemoveOverlay(this);
}

unsigned UISystem::KindsOf(const engine::Component& c) {
  // Every component of one type descriptor has the same C++ type.
  const engine::ComponentType* type = &c.type();
  if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
  unsigned k = 0;
  if (dynamic_cast<const RectTransform*>(&c)) k |= kRect;
  if (dynamic_cast<const Scrollbar*>(&c)) k |= kBar;
  if (dynamic_cast<const Button*>(&c)) k |= kButton;
  if (dynamic_cast<const ScrollRect*>(&c)) k |= kView;
  if (dynamic_cast<const Image*>(&c)) k |= kImage;
  if (dynamic_cast<const Text*>(&c)) k |= kText;
  if (dynamic_cast<const FingerMarker*>(&c)) k |= kMarker;
  if (dynamic_cast<const KeepClear*>(&c)) k |= kKeep;
  if (dynamic_cast<const ScreenCover*>(&c)) k |= kCover;
  kinds_.emplace(type, k);
  return k;
}

void UISystem::Refresh() {
  const std::uint64_t now = engine::Object::structureVersion();
  if (built_ && now == builtAt_) return;
  built_ = true;
  builtAt_ = now;
  ++orderBuilds_;
  nodes_.clear();
  canvases_.clear();
  catchers_.clear();
  for (Canvas* c : render::detail::ActiveComponents<Canvas>()) {
    if (!c->enabled() || InsideCanvas(c->object())) continue;
    const std::size_t first = nodes_.size();
    // Active objects of the canvas, parents before children.
    auto walk = [this](auto& self, engine::Object& o, int parent) -> void {
      if (!o.activeSelf()) return;
      const int index = int(nodes_.size());
      Node n;
      n.object = &o;
      n.parent = parent;
      // The first of each kind, as GetComponent finds it, in one look at the components.
      for (const auto& owned : o.components()) {
        engine::Component* comp = owned.get();
        if (!comp->alive()) continue;
        const unsigned kinds = KindsOf(*comp);
        if (!kinds) continue;
        auto take = [&](auto*& slot, unsigned kind) {
          using T = std::remove_reference_t<decltype(*slot)>;
          if ((kinds & kind) && !slot) slot = static_cast<T*>(comp);
        };
        take(n.rect, kRect);
        take(n.bar, kBar);
        take(n.button, kButton);
        take(n.view, kView);
        take(n.image, kImage);
        take(n.text, kText);
        take(n.marker, kMarker);
        take(n.keep, kKeep);
        take(n.cover, kCover);
      }
      nodes_.push_back(n);
      for (engine::Object* child : o.children()) self(self, *child, index);
    };
    walk(walk, c->object(), -1);
    CanvasNodes nodes{c, first, nodes_.size()};
    nodes.catchFirst = catchers_.size();
    for (std::size_t i = first; i < nodes_.size(); ++i) {
      const Node& n = nodes_[i];
      nodes.holdsCover = nodes.holdsCover || n.cover;
      nodes.holdsKeep = nodes.holdsKeep || n.keep;
      if (n.rect && (n.button || n.bar || n.view || n.image)) catchers_.push_back(i);
    }
    nodes.catchEnd = catchers_.size();
    canvases_.push_back(nodes);
  }
  // The covers as ScreenCover::ScreenRects lists them: each with a rectangle.
  coverNodes_.clear();
  coversFromNodes_ = true;
  for (ScreenCover* cover : render::detail::ActiveComponents<ScreenCover>()) {
    if (!cover->GetComponent<RectTransform>()) continue;
    const auto node = std::find_if(nodes_.begin(), nodes_.end(),
                                   [&](const Node& n) { return n.object == &cover->object() && n.rect; });
    if (node == nodes_.end()) {
      coversFromNodes_ = false;
      break;
    }
    CoverNode c;
    c.node = std::size_t(node - nodes_.begin());
    coverNodes_.push_back(c);
  }
  for (const CanvasNodes& c : canvases_)
    if (c.holdsCover && c.holdsKeep) coversFromNodes_ = false;
  // What each canvas's layout reads of the new list, taken afresh at the next pass.
  watched_.clear();
  watchedGroup_.clear();
  bars_.clear();
  groups_.clear();
  std::vector<bool> rectBelow(nodes_.size(), false);
  for (std::size_t k = 0; k < canvases_.size(); ++k) {
    CanvasNodes& c = canvases_[k];
    c.index = k;
    for (std::size_t i = c.end; i-- > c.first + 1;)
      if (nodes_[i].rect || rectBelow[i]) rectBelow[std::size_t(nodes_[i].parent)] = true;
    c.watchFirst = watched_.size();
    c.barFirst = bars_.size();
    c.groupFirst = groups_.size();
    // The canvas's own object, when no rectangle under it shows its moves (a
    // transform version covers the ancestors): a move of it concerns the whole canvas.
    if (!rectBelow[c.first]) {
      watched_.push_back(nodes_[c.first].object);
      watchedGroup_.push_back(kWholeCanvas);
    }
    if (nodes_[c.first].bar) bars_.push_back({nodes_[c.first].bar, 0, 0, nullptr});
    for (std::size_t i = c.first + 1; i < c.end; ++i) {
      const Node& n = nodes_[i];
      // A child of the canvas starts a group; nodes come parents first, so the
      // group's nodes follow it up to the next child of the canvas.
      if (n.parent == int(c.first)) {
        if (groups_.size() > c.groupFirst) groups_.back().end = i;
        Group g;
        g.first = i;
        groups_.push_back(g);
      }
      if (n.rect && !rectBelow[i]) {
        watched_.push_back(n.object);
        watchedGroup_.push_back(groups_.size() - 1);
      }
      if (n.bar) bars_.push_back({n.bar, 0, 0, nullptr});
    }
    if (groups_.size() > c.groupFirst) groups_.back().end = c.end;
    c.watchEnd = watched_.size();
    c.barEnd = bars_.size();
    c.groupEnd = groups_.size();
    // A scroll bar places a handle that may sit in any group.
    c.whole = c.barEnd != c.barFirst;
  }
  watchedAt_.assign(watched_.size(), 0);
  canvasState_.assign(canvases_.size(), {});
  sorted_ = false;
}

bool UISystem::TakeInputs(const CanvasNodes& c) {
  bool changed = false;
  CanvasState& state = canvasState_[c.index];
  const Canvas& canvas = *c.canvas;
  const CanvasInputs now{canvas.sortingOrder, canvas.scaleFactor, canvas.referenceHeight, canvas.referenceWidth};
  if (!engine::SameBits(now, state.inputs)) {
    state.inputs = now;
    changed = true;
  }
  for (std::size_t i = c.barFirst; i < c.barEnd; ++i) {
    BarInputs& b = bars_[i];
    const RectTransform* handle = b.bar->handle.get();
    if (engine::SameBits(b.value, b.bar->value) && engine::SameBits(b.size, b.bar->size) && b.handle == handle)
      continue;
    b.value = b.bar->value;
    b.size = b.bar->size;
    b.handle = handle;
    changed = true;
  }
  // A transform version covers the object's ancestors too: every move that
  // can reach a rectangle of the canvas shows here, a move of the canvas's own
  // object in all of its groups.
  const std::uint64_t take = ++takes_;
  state.takenAt = take;
  state.groupMoved = false;
  const engine::Object* const* objects = watched_.data();
  std::uint64_t* at = watchedAt_.data();
  for (std::size_t i = c.watchFirst; i < c.watchEnd; ++i) {
    const std::uint64_t v = objects[i]->transformVersion();
    if (v == at[i]) continue;
    at[i] = v;
    if (const std::size_t g = watchedGroup_[i]; g == kWholeCanvas) {
      changed = true;
    } else {
      groups_[g].movedAt = take;
      state.groupMoved = true;
    }
  }
  return changed;
}

void UISystem::MeasureCovers() {
  measured_.clear();
  for (CoverNode& c : coverNodes_) {
    const Node& n = nodes_[c.node];
    const std::uint64_t at = n.object->transformVersion();
    const Rect own = n.rect->rect();
    if (!c.measured || c.at != at || !engine::SameBits(c.own, own)) {
      c.screen = n.rect->screenRect();
      c.measured = true;
      c.at = at;
      c.own = own;
    }
    measured_.push_back(c.screen);
  }
  const bool same = measured_.size() == covers_.size() &&
                    std::equal(measured_.begin(), measured_.end(), covers_.begin(),
                               [](const Rect& a, const Rect& b) { return engine::SameBits(a, b); });
  if (same) return;
  covers_.swap(measured_);
  ++coversVersion_;
}

void UISystem::Layout() {
  Refresh();
  const int width = render::Screen::width(), height = render::Screen::height();
  // What every canvas reads: the screen, and the fields of rectangles written
  // by anyone but the layout since the last pass.
  const bool all = width != inputsWidth_ || height != inputsHeight_ || RectTransform::writes() != writesAfter_;
  inputsWidth_ = width;
  inputsHeight_ = height;
  // Each canvas's inputs, taken before the sort as they hold its sortingOrder.
  bool reorder = !sorted_;
  changed_.resize(canvases_.size());
  for (const CanvasNodes& c : canvases_) {
    reorder = reorder || c.canvas->sortingOrder != canvasState_[c.index].inputs.sortingOrder;
    changed_[c.index] = (TakeInputs(c) || all) ? 1 : 0;
  }
  // By sortingOrder, read every frame as it is a plain field; equal orders
  // keep scene order. An insertion sort: a handful of canvases, mostly sorted.
  // The same canvases with the same orders keep the same draw order.
  if (reorder) {
    drawOrder_ = canvases_;
    for (std::size_t i = 1; i < drawOrder_.size(); ++i)
      for (std::size_t j = i; j > 0 && drawOrder_[j].canvas->sortingOrder < drawOrder_[j - 1].canvas->sortingOrder; --j)
        std::swap(drawOrder_[j], drawOrder_[j - 1]);
    sorted_ = true;
  }
  rects_.resize(nodes_.size());
  if (!RectTransform::layoutSkipping() || !coversFromNodes_) {
    // Each control that keeps clear asks for the covers, which lays their
    // canvases out on the way.
    ScreenCovers covers;
    for (const CanvasNodes& c : drawOrder_) {
      canvasState_[c.index].laidOut = false;
      ++canvasLayouts_;
      LayoutCanvas(c, covers, false, width, height, false);
    }
    writesAfter_ = RectTransform::writes();
    return;
  }
  // The canvases holding covers first (none of them asks for the covers: they
  // hold no control that keeps clear), then the covers are measured, then the
  // other canvases are laid out around them. Canvases write only into their own
  // nodes, so the order among them changes no result.
  ScreenCovers none(covers_);
  for (const CanvasNodes& c : drawOrder_)
    if (c.holdsCover) LayoutOrSkip(c, none, changed_[c.index] != 0, width, height);
  MeasureCovers();
  ScreenCovers covers(covers_);
  for (const CanvasNodes& c : drawOrder_)
    if (!c.holdsCover) LayoutOrSkip(c, covers, changed_[c.index] != 0, width, height);
  writesAfter_ = RectTransform::writes();
}

void UISystem::LayoutOrSkip(const CanvasNodes& c, ScreenCovers& covers, bool changed, int width, int height) {
  CanvasState& state = canvasState_[c.index];
  // Laid out whole unless the canvas-wide inputs are those of its last layout
  // and its placement then changed nothing.
  const bool wide = changed || !state.laidOut || !state.placed || (c.holdsKeep && state.coversAt != coversVersion_);
  // The same inputs as a layout that changed nothing, group by group: this one
  // would change nothing either.
  if (!wide && !state.groupMoved && state.unsettled == 0) return;
  ++canvasLayouts_;
  const bool placementWrote = LayoutCanvas(c, covers, true, width, height, !wide && !c.whole);
  // Moved by the layout: the placement moves the canvas's own object.
  const bool moved = TakeInputs(c);
  state.laidOut = true;
  state.placed = !placementWrote && !moved;
  state.coversAt = coversVersion_;
  // A group laid out is settled when it wrote no field, size or place, moved
  // no object and left every control that keeps clear settled (a disabled
  // KeepClear places its rectangle as any other). A group left alone keeps
  // its settled layout.
  state.unsettled = 0;
  for (std::size_t g = c.groupFirst; g < c.groupEnd; ++g) {
    Group& group = groups_[g];
    if (group.due) {
      bool settled = !group.wrote && !Moved(state, group);
      for (std::size_t i = group.first; i < group.end && settled; ++i) {
        const Node& n = nodes_[i];
        if (n.keep && n.rect && !n.keepSettled && n.keep->enabled()) settled = false;
      }
      group.settled = settled;
    }
    if (!group.settled) ++state.unsettled;
  }
}

bool UISystem::LayoutCanvas(const CanvasNodes& c, ScreenCovers& covers, bool skipKeep, int width, int height,
                            bool onlyDue) {
  // Read once for the whole canvas: nothing the loop calls changes them.
  Node* const nodes = nodes_.data();
  Rect* const rects = rects_.data();
  const bool skipping = RectTransform::layoutSkipping();
  const std::uint64_t coversVersion = coversVersion_;
  // Parents before children: each rectangle is placed inside its parent's,
  // after the parent's scroll bar (if any) has placed its handle.
  const std::uint64_t before = RectTransform::writes();
  rects[c.first] = c.canvas->PlaceOnScreen(width, height);
  if (Scrollbar* bar = nodes[c.first].bar) PlaceHandle(*bar);
  const bool placementWrote = RectTransform::writes() != before;
  const CanvasState& state = canvasState_[c.index];
  for (std::size_t g = c.groupFirst; g < c.groupEnd; ++g) {
    Group& group = groups_[g];
    group.due = !onlyDue || !group.settled || Moved(state, group);
    if (!group.due) continue;
    ++groupLayouts_;
    const std::uint64_t writes = RectTransform::writes();
    for (std::size_t i = group.first; i < group.end; ++i) {
      Node& n = nodes[i];
      const Rect& parent = rects[std::size_t(n.parent)];
      if (!n.rect) {
        rects[i] = parent;
      } else if (!n.keep) {
        rects[i] = n.rect->LayoutIn(parent, skipping);
      } else {
        if (skipKeep) {
          // Settled with the same covers, screen, hierarchy (the nodes are
          // gathered again when it changes), parent and fields: it stays.
          const bool holds = n.keepSettled && n.keepCovers == coversVersion && n.keepWidth == width &&
                             n.keepHeight == height && engine::SameBits(n.keepParent, parent) &&
                             n.rect->LaidOutAsNow(parent, false);
          if (!holds) {
            n.keepSettled = PlaceRect(*n.rect, parent, covers, n.keep);
            n.keepCovers = coversVersion;
            n.keepWidth = width;
            n.keepHeight = height;
            n.keepParent = parent;
          }
        } else {
          PlaceRect(*n.rect, parent, covers, n.keep);
        }
        rects[i] = n.rect->rect();
      }
      if (n.bar) PlaceHandle(*n.bar);
    }
    group.wrote = RectTransform::writes() != writes;
  }
  return placementWrote;
}

void UISystem::BeginFrame() {
  Layout();
  const Vec2 p = input::Input::mousePosition();
  engine::Component* hit = nullptr;
  for (const CanvasNodes& c : drawOrder_)
    for (std::size_t k = c.catchFirst; k < c.catchEnd; ++k) {
      Node& n = nodes_[catchers_[k]];
      // What the object would catch: an enabled, interactable button, scroll
      // bar or scroll view, or an enabled image that catches rays.
      engine::Component* catcher = nullptr;
      if (n.button && n.button->enabled() && n.button->interactable) catcher = n.button;
      else if (n.bar && n.bar->enabled() && n.bar->interactable) catcher = n.bar;
      else if (n.view && n.view->enabled() && n.view->interactable) catcher = n.view;
      else if (n.image && n.image->enabled() && n.image->raycastTarget) catcher = n.image;
      if (!catcher || !n.rect) continue;
      // The corners follow the object's transform and its rectangle; while
      // neither changed, those of an earlier frame still hold.
      const std::uint64_t version = n.object->transformVersion();
      const Rect r = n.rect->rect();
      if (!n.hasCorners || version != n.cornersAt || !SameRect(r, n.cornersRect)) {
        n.rect->GetWorldCorners(n.corners);
        n.hasCorners = true;
        n.cornersAt = version;
        n.cornersRect = r;
        n.hasInside = false;
      }
      // Whether the pointer is inside, again only when it or the corners moved.
      if (!n.hasInside || !(n.insideAt == p)) {
        n.inside = RectTransform::QuadContains(n.corners, p);
        n.insideAt = p;
        n.hasInside = true;
      }
      // The last drawn wins.
      if (n.inside) hit = catcher;
    }
  input::Input::SetPointerOverUI(hit != nullptr);

  if (input::Input::GetMouseButtonDown(0)) {
    pressed_.Reset(hit);
    input::Input::SetPointerConsumedByUI(hit != nullptr);
    if (auto* b = dynamic_cast<Button*>(hit)) b->SetPressed(true);
    if (auto* s = dynamic_cast<Scrollbar*>(hit)) s->BeginDrag(p);
    if (auto* v = dynamic_cast<ScrollRect*>(hit)) v->BeginDrag(p);
    pressStart_ = p;
  }
  if (auto* s = dynamic_cast<Scrollbar*>(pressed_.get()); s && input::Input::GetMouseButton(0)) s->Drag(p);
  // A press on a button inside a scroll view becomes a drag of the view once
  // the pointer has moved far enough sideways (a swipe, not a tap).
  if (auto* b = dynamic_cast<Button*>(pressed_.get()); b && input::Input::GetMouseButton(0)) {
    ScrollRect* view = b->object().GetComponentInParent<ScrollRect>();
    if (view && view->isActiveAndEnabled() && view->interactable &&
        std::abs(p.x - pressStart_.x) > view->dragThreshold) {
      b->SetPressed(false);
      pressed_.Reset(view);
      view->BeginDrag(pressStart_);
    }
  }
  if (auto* v = dynamic_cast<ScrollRect*>(pressed_.get()); v && input::Input::GetMouseButton(0)) v->Drag(p);
  if (input::Input::GetMouseButtonUp(0)) {
    engine::Component* held = pressed_.get();
    pressed_.Reset();
    if (auto* s = dynamic_cast<Scrollbar*>(held)) {
      s->Drag(p);
      s->EndDrag();
    }
    if (auto* v = dynamic_cast<ScrollRect*>(held)) {
      v->Drag(p);
      v->EndDrag();
    }
    if (auto* b = dynamic_cast<Button*>(held)) {
      b->SetPressed(false);
      // A click is a press and a release on the same button.
      if (hit == b && b->isActiveAndEnabled()) b->Click();
    }
  }
}

void UISystem::DrawOverlay(render::RenderBackend& backend) {
  Layout();
  for (const CanvasNodes& c : drawOrder_)
    for (std::size_t i = c.first; i < c.end; ++i) {
      const Node& n = nodes_[i];
      RectTransform* rt = n.rect;
      if (!rt) continue;
      if (FingerMarker* m = n.marker; m && m->enabled() && !m->shown()) continue;
      Color tint = Color::White();
      if (Button* b = n.button) {
        if (!b->interactable) tint = {0.7f, 0.7f, 0.7f, 0.6f};
        else if (b->pressed()) tint = b->pressedColor;
      }
      if (Image* img = n.image; img && img->enabled()) DrawImage(backend, *img, *rt, tint);
      if (Scrollbar* s = n.bar; s && s->enabled() && !s->handle) {
        const Rect h = s->handleScreenRect();
        const Vec2 q[4] = {{h.x, h.y}, {h.x, h.y + h.height}, {h.x + h.width, h.y + h.height}, {h.x + h.width, h.y}};
        std::vector<render::Vertex> v;
        Quad(v, q, {0, 0}, {1, 1}, s->handleColor);
        Emit(backend, v, nullptr);
      }
      if (Text* t = n.text; t && t->enabled()) DrawText(backend, *t, *rt);
    }
}

}  // namespace ui
