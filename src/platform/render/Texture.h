#pragma once
// An RGBA8 image in memory, drawn by the renderer (uploaded on first use and
// again whenever `version` changes). Textures are shared: materials, sprites and
// video frames hold them through TextureRef.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace render {

class Texture;
using TextureRef = std::shared_ptr<Texture>;

class Texture {
 public:
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, bottom row first
  std::string name;
  // Wrap (true: repeat, for scrolling textures) or clamp at the edges.
  bool repeat = true;
  // Increased whenever the pixels change, so the renderer uploads them again.
  std::uint64_t version = 1;

  // A texture of one colour.
  static TextureRef Solid(int width, int height, engine::Color c);
  // The magenta and black checker drawn in place of a missing image.
  static TextureRef Placeholder();
  // Loads a PNG or JPEG (a name under the assets folder, or an absolute path)
  // through the asset service, once per run; a missing or bad file logs one
  // line naming it and gives the placeholder.
  static TextureRef Load(const std::string& path);
  // Reads an image file as is (the asset service's reader for textures).
  static TextureRef ReadAsset(const std::string& file, std::string& error);
  // True when Load found no file (the placeholder stands in).
  bool placeholder = false;
  // Unique per texture made, so the renderer never mistakes a new texture for a freed one.
  std::uint64_t uid = NextUid();

  // The colour at pixel (x, y), clamped to the edges.
  engine::Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, engine::Color c);

 private:
  static std::uint64_t NextUid();
};

}  // namespace render
