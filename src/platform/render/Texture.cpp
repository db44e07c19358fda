/*
 * Makes RGBA8 textures from one colour, a checker pattern or an image file, and reads and writes
 * single pixels. Loading by path goes through the asset service, with the checker as the fallback.
 * The pixel methods share one layout: pixel (x, y) starts at byte (y * width + x) * 4.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/AssetService.h"
#include "platform/engine/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace render {

namespace {
// Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and then 128.
std::uint8_t ToByte(float f) { return std::uint8_t(std::lround(engine::Clamp01(f) * 255.0f)); }
}  // namespace

TextureRef Texture::Solid(int width, int height, engine::Color c) {
  auto t = std::make_shared<Texture>();
  // Sizes below 1 are raised to 1, so the texture has at least one pixel.
  t->width = std::max(1, width);
  t->height = std::max(1, height);
  t->pixels.resize(std::size_t(t->width) * t->height * 4);
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) t->SetPixel(x, y, c);
  return t;
}

TextureRef Texture::Placeholder() {
  auto t = Solid(8, 8, {0, 0, 0, 1});
  // Halving the coordinates gives cells of 2 x 2 pixels: (0, 0) sums to 0 and turns magenta, (2,
  // 0) sums to 1 and stays black.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x / 2 + y / 2) % 2 == 0) t->SetPixel(x, y, {1, 0, 1, 1});
  t->name = "placeholder";
  t->placeholder = true;
  return t;
}

TextureRef Texture::ReadAsset(const std::string& file, std::string& error) {
  int w = 0, h = 0, n = 0;
  // Image files start at the top row, while `pixels` starts at the bottom one.
  stbi_set_flip_vertically_on_load(1);
  // The final 4 makes stb return four channels whatever the file holds, which the copy below
  // counts on; `n` gets the file's own count.
  std::uint8_t* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "unknown";
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->pixels.assign(data, data + std::size_t(w) * h * 4);
  stbi_image_free(data);
  return t;
}

TextureRef Texture::Load(const std::string& path) {
  auto a = engine::Assets().LoadOr<Texture>(path, [&](const std::string& error) {
    engine::Log::Error("texture " + path + " could not be loaded (" + error + "); drawing a placeholder");
    return Placeholder();
  });
  if (a.firstLoad) a.value->name = path;
  return a.value;
}

std::uint64_t Texture::NextUid() {
  static std::uint64_t next = 0;
  return ++next;
}

engine::Color Texture::Pixel(int x, int y) const {
  // Must come before the clamps, whose upper bound would be -1 for an empty texture.
  if (width <= 0 || height <= 0) return {};
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
  return {float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f, float(p[3]) / 255.0f};
}

void Texture::SetPixel(int x, int y, engine::Color c) {
  // Unlike Pixel, a position outside the image is ignored, not moved to the edge.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

}  // namespace render
