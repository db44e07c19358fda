/*
 * Turns a series of frames into one captioned grid image. Add scales each frame to tile size
 * straight away and keeps only the tile, so full-size frames are not held in memory. Compose
 * paints the background, copies the tiles in and draws the captions, and WritePng encodes the
 * result. Images are tightly packed RGBA, so pixel (x, y) starts at byte (y × width + x) × 4
 * throughout.
 */
#include "game/ContactSheet.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Texture.h"
#include "platform/ui/Font.h"

namespace {

const engine::Color kBackground{0.13f, 0.11f, 0.2f, 1};
const engine::Color kCaption{0.22f, 0.16f, 0.36f, 1};
const engine::Color kTitle{1.0f, 0.82f, 0.22f, 1};
const engine::Color kLine{0.95f, 0.95f, 1.0f, 1};
const engine::Color kMissing{0.5f, 0.5f, 0.5f, 1};

// Clamping comes first because a value beyond the byte range would wrap in the cast; 0.5 becomes
// 128.
std::uint8_t Byte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The rectangle is clipped to the image, so it may lie partly or wholly outside. The result is
// opaque whatever the alpha of `c`.
void Fill(ContactSheet::Image& image, int x0, int y0, int w, int h, engine::Color c) {
  for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
      std::uint8_t* p = &image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = 255;
    }
}

// The frame scaled to w x h: each tile pixel averages the frame pixels it covers.
ContactSheet::Image Scale(int sw, int sh, const std::vector<std::uint8_t>& src, int w, int h) {
  ContactSheet::Image out{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 255)};
  // The sampling loops trust these dimensions, so a size mismatch must stop here or they could
  // read past the end of src.
  if (sw <= 0 || sh <= 0 || src.size() != std::size_t(sw) * std::size_t(sh) * 4) {
    Fill(out, 0, 0, w, h, kMissing);
    return out;
  }
  for (int y = 0; y < h; ++y) {
    // From 450 rows to 225, tile row 10 averages source rows 20 and 21. When enlarging, the range
    // could be empty, so max keeps one row; this also keeps `n` above zero for the division.
    const int y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
      unsigned sum[3] = {0, 0, 0}, n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const std::uint8_t* p = &src[(std::size_t(yy) * std::size_t(sw) + std::size_t(xx)) * 4];
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
          ++n;
        }
      std::uint8_t* q = &out.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      for (int k = 0; k < 3; ++k) q[k] = std::uint8_t(sum[k] / n);
    }
  }
  return out;
}

// The atlas's coverage at atlas pixel (x, y) (row 0 is the atlas's top row), bilinear.
float Coverage(const render::Texture& atlas, float x, float y) {
  // Bilinear sampling reaches one pixel past the border, where the edge pixel is repeated. The
  // fourth byte, alpha, holds the coverage.
  const auto at = [&](int px, int py) {
    px = std::clamp(px, 0, atlas.width - 1);
    py = std::clamp(py, 0, atlas.height - 1);
    return float(atlas.pixels[(std::size_t(py) * std::size_t(atlas.width) + std::size_t(px)) * 4 + 3]) / 255.0f;
  };
  // Floor, not truncation, because x can be negative: -0.5 must give pixel -1 with fraction 0.5.
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const float fx = x - float(ix), fy = y - float(iy);
  return (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
         (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
}

}  // namespace

engine::Color ContactSheet::Image::Pixel(int x, int y) const {
  // The index is not checked; callers must keep x and y inside the image.
  const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return {float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f, float(p[3]) / 255.0f};
}

void ContactSheet::Add(int width, int height, const std::vector<std::uint8_t>& rgba, const std::string& title,
                       const std::string& line) {
  cells_.push_back({Scale(width, height, rgba, layout_.tileWidth, layout_.tileHeight), title, line});
}

void ContactSheet::DrawText(Image& image, const ui::Font& font, const std::string& text, float size, int x,
                            int baseline, engine::Color color, int maxWidth) {
  const render::Texture& atlas = *font.atlas();
  if (atlas.pixels.empty()) return;
  const float s = size / ui::Font::kAtlasSize;
  float pen = float(x);
  for (unsigned c : ui::Font::Decode(text)) {
    const ui::Glyph& g = font.glyph(c);
    const float gx0 = pen + g.x0 * s, gx1 = pen + g.x1 * s;
    // Glyph heights grow upwards from the baseline while image rows grow downwards, so y1 gives
    // the top edge.
    const float top = float(baseline) - g.y1 * s, bottom = float(baseline) - g.y0 * s;
    // Only whole glyphs are drawn: the first one that would cross the limit ends the line.
    if (gx1 > float(x + maxWidth)) break;
    // A glyph with an empty box, such as a space, is not drawn, which also avoids dividing by zero
    // below; the pen still advances.
    if (gx1 > gx0 && bottom > top) {
      for (int py = std::max(0, int(std::floor(top))); py < std::min(image.height, int(std::ceil(bottom))); ++py)
        for (int px = std::max(0, int(std::floor(gx0))); px < std::min(image.width, int(std::ceil(gx1))); ++px) {
          // Where this pixel's centre falls in the glyph's box of the atlas.
          const float fx = (float(px) + 0.5f - gx0) / (gx1 - gx0);
          const float fy = (float(py) + 0.5f - top) / (bottom - top);
          const float u = g.u0 + fx * (g.u1 - g.u0), v = g.v1 + fy * (g.v0 - g.v1);
          // The half-pixel shift moves to pixel-centre coordinates: 10.5, the centre of atlas
          // pixel 10, becomes 10 and samples that pixel alone.
          const float a = Coverage(atlas, u * float(atlas.width) - 0.5f, v * float(atlas.height) - 0.5f) * color.a;
          if (a <= 0) continue;
          std::uint8_t* p = &image.rgba[(std::size_t(py) * std::size_t(image.width) + std::size_t(px)) * 4];
          const float rgb[3] = {color.r, color.g, color.b};
          for (int k = 0; k < 3; ++k) p[k] = Byte(float(p[k]) / 255.0f * (1 - a) + rgb[k] * a);
        }
    }
    pen += g.advance * s;
  }
}

ContactSheet::Image ContactSheet::Compose() const {
  const Layout& l = layout_;
  // Rounds up: 13 tiles in 6 columns give (13 + 5) / 6 = 3 rows.
  const int rows = std::max(1, (count() + l.columns - 1) / l.columns);
  Image sheet;
  sheet.width = l.gap + l.columns * (l.tileWidth + l.gap);
  sheet.height = l.gap + rows * (l.tileHeight + l.captionHeight + l.gap);
  sheet.rgba.assign(std::size_t(sheet.width) * std::size_t(sheet.height) * 4, 255);
  Fill(sheet, 0, 0, sheet.width, sheet.height, kBackground);
  const ui::Font& titleFont = *ui::Font::Load(kTitleFont);
  const ui::Font& lineFont = *ui::Font::Load(kLineFont);
  const float titleSize = float(l.captionHeight) * 0.42f, lineSize = float(l.captionHeight) * 0.36f;
  for (int i = 0; i < count(); ++i) {
    const Cell& c = cells_[std::size_t(i)];
    const int x = CellX(i), y = CellY(i);
    // Copied row by row because a sheet row is longer than a tile row.
    for (int ty = 0; ty < l.tileHeight; ++ty)
      std::copy_n(&c.tile.rgba[std::size_t(ty) * std::size_t(l.tileWidth) * 4], std::size_t(l.tileWidth) * 4,
                  &sheet.rgba[(std::size_t(y + ty) * std::size_t(sheet.width) + std::size_t(x)) * 4]);
    Fill(sheet, x, y + l.tileHeight, l.tileWidth, l.captionHeight, kCaption);
    // With a 52-pixel caption, pad is 6, and the title and line baselines fall 23 and 43 pixels
    // below the tile.
    const int pad = std::max(4, l.captionHeight / 8);
    DrawText(sheet, titleFont, c.title, titleSize, x + pad, y + l.tileHeight + pad + int(titleSize * 0.8f), kTitle,
             l.tileWidth - 2 * pad);
    DrawText(sheet, lineFont, c.line, lineSize, x + pad,
             y + l.tileHeight + l.captionHeight - pad - int(lineSize * 0.2f), kLine, l.tileWidth - 2 * pad);
  }
  return sheet;
}

bool ContactSheet::WritePng(const std::string& path) const {
  const Image sheet = Compose();
  // The last argument is the row stride in bytes.
  return stbi_write_png(path.c_str(), sheet.width, sheet.height, 4, sheet.rgba.data(), sheet.width * 4) != 0;
}
