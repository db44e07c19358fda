#pragma once
// A full-screen overlay that shows a table of text lines above the game and any
// test ad: a backdrop that takes every press, a title band, a grid of text cells
// in columns, and a close button. It refreshes its table on real time. A line of
// one cell is a heading across the width; a line of as many cells as there are
// columns is a row. The stand-ins' debugging views (the mediation debugger, the
// placement inspector) are overlays of this kind: each says what its lines are.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace ui {
class Text;
}

namespace sdk {

class TableOverlay : public engine::Component {
 public:
  using Cells = std::vector<std::string>;
  static constexpr float kReferenceHeight = 720;

  struct Style {
    std::string title;
    engine::Color backdrop;
    engine::Color band;          // the title band
    std::vector<float> columns;  // where each column starts, in reference pixels from the left
    float right = 1240;          // where the last column and a heading end
    int lines = 30;              // lines of cells shown
    double refreshSeconds = 0.5;
  };

  void Update() override;
  // Takes the overlay off the screen (once).
  void Close();
  bool closed() const { return closed_; }

 protected:
  // The lines shown now.
  virtual std::vector<Cells> Lines() const = 0;
  // The colour of cell `column` of `line`: headings gold, the rest light.
  virtual engine::Color CellColor(const Cells& line, std::size_t column) const;
  static bool IsHeading(const Cells& line) { return line.size() == 1 && !line[0].empty() && line[0][0] != ' '; }

  // Builds the panel under this component's object, then shows the first table.
  void Build(const Style& style);
  void Refresh();

  // Puts an overlay of type T on a canvas of its own at `sortingOrder`, once:
  // the one up (kept in `current`) is returned while it is open. Null without an engine.
  template <class T>
  static T* OpenOnce(engine::Ref<T>& current, const char* name, int sortingOrder);

 private:
  Style style_;
  double sinceRefresh_ = 0;
  bool closed_ = false;
  std::vector<std::vector<engine::Ref<ui::Text>>> cells_;  // per line, one text per column
};

// Adds a child under `parent` placed by a rect transform (anchors, position, size in reference pixels).
engine::Object* AddRectChild(engine::Object* parent, const char* name, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                             engine::Vec2 position, engine::Vec2 size);
// Puts a canvas at `sortingOrder` with the overlays' reference height on `root`.
void AddOverlayCanvas(engine::Object* root, int sortingOrder);

template <class T>
T* TableOverlay::OpenOnce(engine::Ref<T>& current, const char* name, int sortingOrder) {
  if (T* up = current.get(); up && !up->closed()) return up;
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return nullptr;
  engine::Object* root = e->CreateObject(name);
  e->DontDestroyOnLoad(root);
  AddOverlayCanvas(root, sortingOrder);
  T* overlay = root->AddComponent<T>();
  overlay->Build(T::kStyle());
  current.Reset(overlay);
  return overlay;
}

}  // namespace sdk
