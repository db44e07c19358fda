#pragma once
// A UI label: text drawn in its rectangle at a pixel size, colour and alignment.
// Several lines are split at '\n'; text outside the rectangle is not clipped.
// A shadow colour with some alpha draws the text once more under it, moved by
// the shadow offset, so light text reads on a light background.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/FieldTraits.h"
#include "platform/engine/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public engine::Component {
 public:
  std::string text;
  // Pixel height of a line (before the canvas scale).
  float fontSize = 32;
  engine::Color color{0.15f, 0.15f, 0.2f, 1};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // A font file under the assets folder; empty for the default font.
  std::string font;
  // Drawn under the text when its alpha is above 0.
  engine::Color shadowColor{0, 0, 0, 0};
  engine::Vec2 shadowOffset{0, -3};

  static void Describe(engine::TypeBuilder<Text>& t);

  // Sets the text (the usual label operation).
  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace ui

namespace engine {
// Alignments are written by name in scene data ("MiddleCenter", ...).
template <>
struct FieldTraits<ui::TextAnchor, void> {
  static const char* Name() { return "alignment (UpperLeft ... LowerRight)"; }
  static std::string Read(const nlohmann::json& v, ui::TextAnchor& out, RefResolver&);
  static nlohmann::json Write(ui::TextAnchor a);
};
}  // namespace engine
