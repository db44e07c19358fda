/*
 * Loads TrueType files through the asset service and bakes them into one white texture whose alpha
 * holds the glyph shapes. Bake fills a table of glyph quads and advances at the atlas size; text
 * is then decoded to code points, looked up in that table and scaled. When no usable font data is
 * there, the same table is filled with boxes, so callers can measure and draw either way.
 */
#include "platform/ui/Font.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine/AssetService.h"
#include "platform/engine/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace ui {

namespace {
constexpr int kAtlas = 1024;

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  // An empty file counts as unreadable.
  return !out.empty();
}

}  // namespace

FontRef Font::Load(const std::string& path) {
  auto a = engine::Assets().LoadOr<Font>(path, [&](const std::string&) -> FontRef {
    if (path != kDefaultPath) {
      engine::Log::Error("font " + path + " could not be read; using the default font");
      // This recursion ends after one step, since the default path takes the branch below and
      // bakes boxes from no data.
      return Load(kDefaultPath);
    }
    engine::Log::Error("font " + path + " could not be read; texts are drawn as boxes");
    return Bake({}, path);
  });
  return a.value;
}

// Returns null only for a file that is unreadable or empty; bytes that are not a usable font still
// give a font, made of boxes.
FontRef Font::ReadAsset(const std::string& file, std::string& error) {
  std::vector<unsigned char> data;
  if (!ReadFile(file, data)) {
    error = "cannot be read";
    return nullptr;
  }
  return Bake(data, file);
}

FontRef Font::Bake(const std::vector<unsigned char>& data, const std::string& path) {
  auto f = std::make_shared<Font>();
  std::vector<unsigned char> bitmap(std::size_t(kAtlas) * kAtlas, 0);
  std::vector<stbtt_bakedchar> baked(224);
  stbtt_fontinfo info;
  // The 224 characters from 32 cover codes 32 to 255. The bake result is positive only when all of
  // them fitted into the atlas.
  bool ok = !data.empty() && stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) &&
            stbtt_BakeFontBitmap(data.data(), 0, kAtlasSize, bitmap.data(), kAtlas, kAtlas, 32, 224, baked.data()) > 0;
  if (!ok) {
    if (!data.empty()) engine::Log::Error("font " + path + " is not a usable TrueType font; texts are drawn as boxes");
    f->placeholder_ = true;
    f->atlas_ = render::Texture::Solid(1, 1, engine::Color::White());
    f->ascent_ = kAtlasSize * 0.8f;
    f->descent_ = -kAtlasSize * 0.2f;
    f->lineGap_ = kAtlasSize * 1.2f;
    for (unsigned c = 33; c < 256; ++c)
      f->glyphs_[c] = {0, 0, 1, 1, 2, 0, kAtlasSize * 0.5f, kAtlasSize * 0.7f, kAtlasSize * 0.6f};
    // The space gets an advance but no box, so words stay apart.
    f->glyphs_[32].advance = kAtlasSize * 0.4f;
    return f;
  }
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // BakeFontBitmap scales by pixel height (ascent - descent), not by the em.
  const float bakeScale = stbtt_ScaleForPixelHeight(&info, kAtlasSize);
  f->ascent_ = float(ascent) * bakeScale;
  f->descent_ = float(descent) * bakeScale;
  // The descent is negative for glyphs reaching below the baseline, so subtracting it adds to the
  // line height.
  f->lineGap_ = float(ascent - descent + gap) * bakeScale;
  auto atlas = std::make_shared<render::Texture>();
  atlas->width = atlas->height = kAtlas;
  atlas->repeat = false;
  atlas->name = path;
  atlas->pixels.resize(std::size_t(kAtlas) * kAtlas * 4);
  for (std::size_t i = 0; i < bitmap.size(); ++i) {
    atlas->pixels[i * 4 + 0] = atlas->pixels[i * 4 + 1] = atlas->pixels[i * 4 + 2] = 255;
    atlas->pixels[i * 4 + 3] = bitmap[i];
  }
  f->atlas_ = atlas;
  for (unsigned c = 32; c < 256; ++c) {
    const stbtt_bakedchar& b = baked[c - 32];
    Glyph& g = f->glyphs_[c];
    g.u0 = float(b.x0) / kAtlas;
    g.u1 = float(b.x1) / kAtlas;
    // Atlas row 0 is the bitmap's top row; glyph quads run y upward.
    g.v0 = float(b.y1) / kAtlas;
    g.v1 = float(b.y0) / kAtlas;
    // The baked offsets run downward from the baseline, hence the sign changes: a yoff of -35 and
    // a height of 36 give y1 = 35 and y0 = -1.
    g.x0 = b.xoff;
    g.x1 = b.xoff + float(b.x1 - b.x0);
    g.y1 = -b.yoff;
    g.y0 = -b.yoff - float(b.y1 - b.y0);
    g.advance = b.xadvance;
  }
  return f;
}

std::vector<unsigned> Font::Decode(const std::string& s) {
  std::vector<unsigned> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) {
      // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which is é.
      out.push_back(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu));
      i += 2;
    } else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size()) {
      out.push_back('?');
      i += 3;
    } else if (c >= 0xF0 && i + 3 < s.size()) {
      out.push_back('?');
      i += 4;
    } else {
      // ASCII lands here, and so does a sequence cut off by the end of the string, byte by byte.
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// Codes outside 32 to 255 read '?', which also keeps the index inside the table.
const Glyph& Font::glyph(unsigned c) const { return glyphs_[c >= 32 && c < 256 ? c : unsigned('?')]; }

float Font::MeasureWidth(const std::string& utf8, float size) const {
  float w = 0;
  for (unsigned c : Decode(utf8)) w += glyph(c).advance;
  // Advances are in atlas pixels: a sum of 96 at size 24 is 96 * 24 / 48 = 48 pixels.
  return w * size / kAtlasSize;
}

}  // namespace ui
