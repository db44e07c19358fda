/*
 * Exposes a text's settings to the type system and converts its alignment to and from JSON,
 * accepting a name or an index but writing the name.
 */
#include "platform/ui/Text.h"

#include "platform/engine/ComponentType.h"

namespace ui {

void Text::Describe(engine::TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("font", &Text::font)
      .Field("shadowColor", &Text::shadowColor)
      .Field("shadowOffset", &Text::shadowOffset);
}
RG_COMPONENT(Text)

}  // namespace ui

namespace engine {

namespace {
// The order must match TextAnchor's numeric values, since positions here are cast to the enum and
// back.
const char* kAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                              "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

std::string FieldTraits<ui::TextAnchor, void>::Read(const nlohmann::json& v, ui::TextAnchor& out, RefResolver&) {
  // Matching is case-sensitive; an unknown name ends in the type error with out unchanged.
  if (v.is_string())
    for (int i = 0; i < 9; ++i)
      if (v.get<std::string>() == kAnchorNames[i]) {
        out = ui::TextAnchor(i);
        return {};
      }
  // The range is checked in 64 bits before narrowing, so 4294967297 is rejected instead of
  // wrapping to 1.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < 9) {
    out = ui::TextAnchor(int(v.get<std::int64_t>()));
    return {};
  }
  return TypeError(Name(), v);
}

nlohmann::json FieldTraits<ui::TextAnchor, void>::Write(ui::TextAnchor a) { return kAnchorNames[int(a)]; }

}  // namespace engine
