#pragma once
// The OpenGL 3.3 core backend, drawing into a Window's context: an offscreen
// colour target shown on EndFrame, and a depth texture for the key light's shadows.
#include <memory>

#include "platform/render/RenderBackend.h"

namespace render {

class Window;

class GLBackend : public RenderBackend {
 public:
  // Needs the window's GL context current; null (and `error`) when shaders fail.
  static std::unique_ptr<GLBackend> Create(Window& window, std::string& error);
  ~GLBackend() override;

  void BeginFrame(int width, int height, engine::Color top, engine::Color bottom) override;
  void SetView(const DrawView& view) override;
  void Draw(const DrawItem& item) override;
  bool BeginShadowPass(const ShadowPass& pass) override;
  void DrawShadowCaster(const DrawItem& item) override;
  void EndShadowPass() override;
  void EndFrame() override;
  bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override;

 private:
  GLBackend() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
