#pragma once
// The designers' contact sheet: frames of any size scaled into tiles of one
// grid, left to right and top to bottom, each with a caption under it (a bold
// title and one line of text, drawn with the game's own fonts), written as one
// PNG. The game fills it with every mission's opening frame (--contact-sheet).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace ui {
class Font;
}

// The grid of a contact sheet, in pixels.
struct ContactSheetLayout {
  int columns = 6;
  int tileWidth = 400;
  int tileHeight = 225;
  int captionHeight = 52;  // below each tile
  int gap = 10;            // around and between the cells
};

class ContactSheet {
 public:
  using Layout = ContactSheetLayout;
  // RGBA, top row first.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    engine::Color Pixel(int x, int y) const;
  };

  static constexpr const char* kTitleFont = "fonts/Quicksand-Bold.ttf";
  static constexpr const char* kLineFont = "fonts/Quicksand-Bold.ttf";

  explicit ContactSheet(Layout layout = {}) : layout_(layout) {}

  // Adds a frame (RGBA, top row first, `width` x `height`) as the next tile:
  // scaled to the tile by averaging, with `title` and `line` under it. A frame
  // of the wrong byte count gives a grey tile, so one bad capture does not
  // shift every later cell.
  void Add(int width, int height, const std::vector<std::uint8_t>& rgba, const std::string& title,
           const std::string& line);
  int count() const { return int(cells_.size()); }

  // The whole sheet: as many rows as the tiles need (at least one).
  Image Compose() const;
  // Writes Compose() as a PNG; false when the file cannot be written.
  bool WritePng(const std::string& path) const;

  // The top-left corner of cell `index` in the composed sheet.
  int CellX(int index) const { return layout_.gap + (index % layout_.columns) * (layout_.tileWidth + layout_.gap); }
  int CellY(int index) const {
    return layout_.gap + (index / layout_.columns) * (layout_.tileHeight + layout_.captionHeight + layout_.gap);
  }

  // Draws one line of text with its baseline at `baseline` (pixels from the
  // top), starting at `x`, `size` pixels high; the text is cut at `maxWidth`.
  static void DrawText(Image& image, const ui::Font& font, const std::string& text, float size, int x, int baseline,
                       engine::Color color, int maxWidth);

 private:
  struct Cell {
    Image tile;
    std::string title, line;
  };
  Layout layout_;
  std::vector<Cell> cells_;
};
