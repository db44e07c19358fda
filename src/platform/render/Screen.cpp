/*
 * Keeps the drawing surface's size as a service of the current engine, so the getters and SetSize
 * act on whichever engine is current when called.
 */
#include "platform/render/Screen.h"

#include "platform/engine/Services.h"

namespace render {

namespace {
// The surface's size: one per engine.
struct Size {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
};
Size& S() { return engine::Services::Current().Get<Size>(); }
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::aspect() { return float(S().width) / float(S().height); }
Screen::Pixels Screen::size() {
  const Size& s = S();
  return {s.width, s.height};
}
void Screen::SetSize(int width, int height) {
  // The lower limit also keeps aspect() from dividing by 0.
  S().width = width < 1 ? 1 : width;
  S().height = height < 1 ? 1 : height;
}

}  // namespace render
