#include "platform/render/Screen.h"

namespace render {

namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
float Screen::aspect() { return float(gWidth) / float(gHeight); }
void Screen::SetSize(int width, int height) {
  gWidth = width < 1 ? 1 : width;
  gHeight = height < 1 ? 1 : height;
}

}  // namespace render
