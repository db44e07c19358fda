#pragma once
// A TrueType font rasterised to a glyph atlas (printable ASCII and Latin-1) at
// one pixel size; texts scale it to their size. A missing font file logs one
// line and falls back to the default font, or to plain boxes when no font can
// be read at all.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace ui {

class Font;
using FontRef = std::shared_ptr<Font>;

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, pixels at atlas size, y up
  float advance = 0;
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "fonts/DejaVuSans.ttf";
  // The atlas pixel size; texts of other sizes scale it.
  static constexpr float kAtlasSize = 48;

  // Loads a font through the asset service, once per run; see the fallbacks above.
  static FontRef Load(const std::string& path);
  // Reads and bakes a font file (the asset service's reader for fonts).
  static FontRef ReadAsset(const std::string& file, std::string& error);
  static FontRef Default() { return Load(kDefaultPath); }

  // The code points of UTF-8 text as the atlas draws them: longer sequences
  // read '?', bytes that do not decode stand for themselves.
  static std::vector<unsigned> Decode(const std::string& utf8);
  const Glyph& glyph(unsigned codepoint) const;
  // Width in pixels of a line of text at `size`.
  float MeasureWidth(const std::string& utf8, float size) const;
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineHeight() const { return lineGap_; }
  const render::TextureRef& atlas() const { return atlas_; }
  // True when no font could be read (glyphs are plain boxes).
  bool placeholder() const { return placeholder_; }

 private:
  // The font baked from a TrueType file's bytes; plain boxes when they are empty
  // or not a usable font. `path` names it in the log and the atlas.
  static FontRef Bake(const std::vector<unsigned char>& data, const std::string& path);
  Glyph glyphs_[256];
  render::TextureRef atlas_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  bool placeholder_ = false;
};

}  // namespace ui
