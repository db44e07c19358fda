#pragma once
// The UI subsystem: at the start of each frame (after the input system) it lays
// out every canvas, finds the interactive element under the pointer (the last
// drawn wins), runs presses, clicks and scroll-bar drags, and tells Input
// whether the pointer is over or consumed by the UI. As the renderer's overlay
// it draws every canvas, in sortingOrder, in tree order (children over parents).
//
// The canvases and their active objects in draw order, with each object's UI
// components, are kept between frames and gathered again only when the engine's
// hierarchy changed (engine::Object::structureVersion). The layout runs over
// that list every frame, as rectangles' fields are plain values any code may
// set, but each piece of it that is given what it was given last time, when it
// changed nothing, is skipped: a rectangle (see RectTransform), a canvas's
// placement on the screen, and a control that keeps clear of covers while the
// covers, the screen, the hierarchy, its parent's rectangle and its fields are
// unchanged. The covers themselves are the rectangles of the ScreenCover
// objects in the kept list, taken after their canvases are laid out (first in
// the pass) and measured again only when their transform or rectangle moved.
// With RectTransform::SetLayoutSkipping(false) everything is worked out afresh.
//
// A canvas laid out without a change (no rectangle's field, clearance or size,
// no transform of its objects, not its placement; every control in it that
// keeps clear settled) would change nothing again from the same inputs, so
// while those inputs stand it is skipped whole: no rectangle's field was
// written outside the layout since (RectTransform::writes()), and the
// hierarchy, the screen's size, the canvas's fields and transform, its scroll
// bars' values, the transforms of its objects with a rectangle and (for a
// canvas with controls that keep clear) the covers are those it was given.
// Those are all its layout reads. Each canvas writes only into its own
// objects, so one that changes every frame (a marker following the finger)
// leaves the others skipped.
//
// Inside a canvas the same holds for each subtree under one of the canvas's
// children (a group): a group's layout reads the canvas's rectangle, the
// screen, the covers and its own objects, and writes only into its own
// objects. So while the canvas-wide inputs above stand, only the groups whose
// objects moved, or whose last layout changed something, are laid out again;
// the others are left as they are. A canvas with a scroll bar, whose handle
// may sit in another group, is laid out whole.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Subsystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"

namespace ui {

class Button;
class Canvas;
class FingerMarker;
class Image;
class KeepClear;
class ScreenCover;
class ScreenCovers;
class ScrollRect;
class Scrollbar;
class Text;

class UISystem : public engine::Subsystem, public render::Overlay {
 public:
  // Registers itself as an overlay of `renderer` when given one.
  explicit UISystem(render::Renderer* renderer = nullptr);
  ~UISystem() override;

  void BeginFrame() override;
  void DrawOverlay(render::RenderBackend& backend) override;

  // How many times the kept draw order was gathered from the hierarchy.
  std::uint64_t orderBuilds() const { return orderBuilds_; }
  // How many times a canvas was laid out (a canvas skipped whole, from the
  // inputs of a layout that changed nothing, is not counted).
  std::uint64_t canvasLayouts() const { return canvasLayouts_; }
  // How many groups (see above) were laid out, over all canvas layouts.
  std::uint64_t groupLayouts() const { return groupLayouts_; }

 private:
  // One active object of a canvas, in draw order, with the first of each UI
  // component it carries.
  struct Node {
    engine::Object* object = nullptr;
    int parent = -1;  // index in nodes_ of the parent's node; -1 for the canvas's own object
    RectTransform* rect = nullptr;
    Scrollbar* bar = nullptr;
    Button* button = nullptr;
    ScrollRect* view = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    FingerMarker* marker = nullptr;
    KeepClear* keep = nullptr;
    ScreenCover* cover = nullptr;
    // A control kept clear of covers, placed settled (see PlaceRect) with the
    // covers numbered `keepCovers`, on a screen this large, in `keepParent`.
    bool keepSettled = false;
    std::uint64_t keepCovers = 0;
    int keepWidth = 0, keepHeight = 0;
    Rect keepParent;
    // The screen corners of `rect` for the pointer test, as computed at
    // transform version `cornersAt` for the rectangle `cornersRect`.
    bool hasCorners = false;
    std::uint64_t cornersAt = 0;
    Rect cornersRect;
    engine::Vec2 corners[4];
    // Whether the pointer at `insideAt` lies inside the corners.
    bool hasInside = false, inside = false;
    engine::Vec2 insideAt;
  };
  struct CanvasNodes {
    Canvas* canvas;
    std::size_t first, end;   // its nodes: nodes_[first, end), the canvas's object first
    bool holdsCover = false;  // a ScreenCover is among its nodes
    bool holdsKeep = false;   // a KeepClear is among its nodes
    bool whole = false;       // laid out whole, never group by group (it holds a scroll bar)
    // Its nodes that may catch the pointer (a rectangle with a button, scroll
    // bar, scroll view or image): catchers_[catchFirst, catchEnd), in draw order.
    std::size_t catchFirst = 0, catchEnd = 0;
    // Its entry in canvasState_, its objects in watched_, its bars in bars_
    // and its groups in groups_.
    std::size_t index = 0, watchFirst = 0, watchEnd = 0, barFirst = 0, barEnd = 0, groupFirst = 0, groupEnd = 0;
  };
  // The subtree under one child of a canvas: nodes_[first, end), its objects in
  // watched_[watchFirst, watchEnd).
  struct Group {
    std::size_t first = 0, end = 0;
    // Its last layout changed nothing (no field, size or place written, no
    // object moved, every control that keeps clear settled).
    bool settled = false;
    // Laid out in the canvas's last layout, and whether that wrote a field, size or place.
    bool due = false, wrote = false;
    // The canvas's TakeInputs (numbered by takes_) that last saw its objects moved.
    std::uint64_t movedAt = 0;
  };
  // One cover on screen: its node and its screen rectangle as measured at
  // transform version `at` for the rectangle `own`.
  struct CoverNode {
    std::size_t node = 0;
    bool measured = false;
    std::uint64_t at = 0;
    Rect own, screen;
  };
  // Gathers the canvases and their nodes again when the hierarchy changed.
  void Refresh();
  // The UI components a component is (a mask of the kinds below), by its type.
  enum : unsigned {
    kRect = 1,
    kBar = 2,
    kButton = 4,
    kView = 8,
    kImage = 16,
    kText = 32,
    kMarker = 64,
    kKeep = 128,
    kCover = 256
  };
  unsigned KindsOf(const engine::Component& c);
  // Refreshes, sorts the canvases by sortingOrder and lays each one out; leaves
  // the canvases in draw order in drawOrder_.
  void Layout();
  // Lays out one canvas's nodes, parents before children: its placement and
  // each of its groups, or, with `onlyDue`, the groups due (moved or not
  // settled). With `skipKeep` a control kept clear of covers is left alone
  // while its settled placement holds. Notes what each group's layout wrote.
  // Returns whether the placement (and the canvas's own scroll bar) wrote anything.
  bool LayoutCanvas(const CanvasNodes& c, ScreenCovers& covers, bool skipKeep, int width, int height, bool onlyDue);
  // Measures the covers on screen into covers_, numbering each change.
  void MeasureCovers();
  // Takes what a canvas's layout reads besides the rectangles' fields and the
  // screen (its fields, its scroll bars, the transforms of its objects) into
  // its state; returns whether any of it that concerns the whole canvas (its
  // fields, its bars, its own object's transform) differs from what was taken
  // last time, and marks each group whose objects moved (see Moved).
  bool TakeInputs(const CanvasNodes& c);
  // Lays the canvas out unless it is skipped (see above), then notes whether
  // that layout changed anything.
  void LayoutOrSkip(const CanvasNodes& c, ScreenCovers& covers, bool changed, int width, int height);

  std::vector<Node> nodes_;
  std::vector<CanvasNodes> canvases_;   // in scene order
  std::vector<CanvasNodes> drawOrder_;  // by sortingOrder (the last Layout)
  std::vector<Rect> rects_;             // per node: the rectangle its children are laid out in
  std::vector<std::size_t> catchers_;   // indices in nodes_, per canvas (see CanvasNodes)
  // The covers as their nodes, in the order the engine lists them; usable when
  // every cover with a rectangle is a node and no canvas holding one holds a
  // control that keeps clear (whose placement would ask for the covers).
  std::vector<CoverNode> coverNodes_;
  bool coversFromNodes_ = false;
  std::vector<Rect> covers_, measured_;
  std::uint64_t coversVersion_ = 0;
  std::unordered_map<const engine::ComponentType*, unsigned> kinds_;
  // What each canvas's last layout was given besides the rectangles' fields
  // (see TakeInputs): the transform versions of the objects with a rectangle
  // (those with no rectangle under them: a version covers the ancestors) or of
  // the canvas's own object, each canvas's fields and each scroll bar's value.
  struct CanvasInputs {
    int sortingOrder = 0;
    float scaleFactor = 0, referenceHeight = 0, referenceWidth = 0;
    bool operator==(const CanvasInputs&) const = default;
  };
  struct BarInputs {
    Scrollbar* bar = nullptr;
    float value = 0, size = 0;
    const RectTransform* handle = nullptr;
  };
  std::vector<const engine::Object*> watched_;  // per entry of watchedAt_
  std::vector<std::uint64_t> watchedAt_;
  struct CanvasState {
    CanvasInputs inputs;
    // It was laid out since the nodes were gathered, last with the covers
    // numbered `coversAt`, and its placement on the screen changed nothing.
    bool laidOut = false;
    bool placed = false;
    std::uint64_t coversAt = 0;
    // Its last TakeInputs (numbered by takes_), and whether that saw an object
    // of a group move.
    std::uint64_t takenAt = 0;
    bool groupMoved = false;
    std::size_t unsettled = 0;  // its groups not settled
  };
  // Whether the canvas's last TakeInputs saw the group's objects move.
  static bool Moved(const CanvasState& state, const Group& g) { return g.movedAt == state.takenAt; }
  std::vector<CanvasState> canvasState_;  // per canvas, in scene order
  std::vector<BarInputs> bars_;
  int inputsWidth_ = 0, inputsHeight_ = 0;
  std::uint64_t writesAfter_ = 0;  // RectTransform::writes() as the last pass left it
  std::vector<char> changed_;      // per canvas: its canvas-wide inputs changed since its last layout
  std::vector<Group> groups_;      // per canvas, in node order (see CanvasNodes)
  // Per entry of watched_: the index in groups_ of its group, or kWholeCanvas
  // for a canvas's own object.
  static constexpr std::size_t kWholeCanvas = ~std::size_t(0);
  std::vector<std::size_t> watchedGroup_;
  std::uint64_t takes_ = 0;  // TakeInputs calls so far
  bool sorted_ = false;      // drawOrder_ holds the canvases now gathered
  std::uint64_t builtAt_ = 0;
  bool built_ = false;
  std::uint64_t orderBuilds_ = 0;
  std::uint64_t canvasLayouts_ = 0;
  std::uint64_t groupLayouts_ = 0;

  render::Renderer* renderer_;
  engine::Ref<engine::Component> pressed_;  // the button, scroll bar or scroll view held
  engine::Vec2 pressStart_;                 // where the held press went down
};

}  // namespace ui
