/*
 * Draws a frame through the backend in a fixed order: sky, shadow map, meshes, sprites, lines,
 * particles, then overlays in pixels. Render() first settles the view's light, because the sky's
 * land colour, the stage bounds, the haze and the shadow matrix build on one another. Mesh draws
 * are collected once and used twice, as shadow casters and in the view. Sky, lines and particles
 * become triangle lists in local vectors that draw items only point to, so a backend must be done
 * with the vertices when Draw returns. Without a camera only the cleared gradient and the overlays
 * appear.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneQuery.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace render {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

namespace {
// Set by the constructor and cleared by the destructor; it does not own the renderer.
Renderer* gRenderer = nullptr;

// A round dot for particles.
const Texture& ParticleDot() {
  // Built on the first call and shared by every particle draw after that.
  static const TextureRef dot = [] {
    auto t = Texture::Solid(32, 32, Color::Clear());
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Offsets run from the texture's middle to the pixel's centre, in units of the radius: x =
        // 0 gives (0.5 - 16) / 16, about -0.97.
        float dx = (float(x) + 0.5f - 16) / 16, dy = (float(y) + 0.5f - 16) / 16;
        // A nearly solid disc with a soft rim, so effects read on light backgrounds too.
        float a = engine::Clamp01((1.0f - std::sqrt(dx * dx + dy * dy)) * 2.5f);
        // The alpha stays 1 out to 0.6 of the radius, then falls to 0 at the rim. The cubic eases
        // both ends of that fall; halfway, at 0.8, it gives 0.5.
        t->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
      }
    t->repeat = false;
    return t;
  }();
  return *dot;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Corners go around the quad and are split into triangles abc and acd. `ca` colours a and b, `cb`
// colours c and d, so a line can fade along its length. Callers draw these quads unlit, so the
// normal is only a filler.
void PushQuad(std::vector<Vertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb) {
  const Vec3 n{0, 0, -1};
  Vertex va{a, n, {0, 0}, ca}, vb{b, n, {1, 0}, ca}, vc{c, n, {1, 1}, cb}, vd{d, n, {0, 1}, cb};
  out.insert(out.end(), {va, vb, vc, va, vc, vd});
}
}  // namespace

Renderer::Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) { gRenderer = this; }

Renderer::~Renderer() {
  // When a newer renderer has taken over the pointer, destroying the older one must leave it
  // alone.
  if (gRenderer == this) gRenderer = nullptr;
}

Renderer* Renderer::Get() { return gRenderer; }

// Overlays are drawn in the order they were added, and adding one twice has no effect. The pointer
// is not owned, so an overlay has to be removed before it is destroyed.
void Renderer::AddOverlay(Overlay* overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void Renderer::RemoveOverlay(Overlay* overlay) { std::erase(overlays_, overlay); }

SkyColors Renderer::SkyFor(const Color& top, const Color& bottom, const Color& groundAmbient) {
  // A flat background stays flat: no land below the horizon either.
  if (top.r == bottom.r && top.g == bottom.g && top.b == bottom.b) return {bottom, bottom, bottom};
  // The land is 55% horizon and 45% brightened ground bounce. With a horizon red of 0.93 and a
  // ground red of 0.36: 0.36 * 1.8 = 0.648, which blends to about 0.80.
  const Color land{engine::LerpF(bottom.r, groundAmbient.r * 1.8f, 0.45f),
                   engine::LerpF(bottom.g, groundAmbient.g * 1.8f, 0.45f),
                   engine::LerpF(bottom.b, groundAmbient.b * 1.8f, 0.45f), 1};
  return {{top.r, top.g, top.b, 1}, {bottom.r, bottom.g, bottom.b, 1}, land};
}

namespace {

// Shadows are fitted to the lit meshes within this distance of the camera on
// each axis, so a far backdrop does not spread the map over empty land.
constexpr float kShadowReach = 40;
// Bands of the sky, bottom to top of the screen.
constexpr int kSkyRows = 32;

// The sky as screen-filling bands (clip-space positions) coloured by the
// elevation of the camera ray through each grid point.
void BuildSky(const Camera& cam, const SkyColors& sky, std::vector<Vertex>& out) {
  out.clear();
  constexpr int kColumns = 2;
  // A perspective ray through clip point (nx, ny) runs along forward + right * nx * tx + up * ny * ty.
  const Vec3 fwd = cam.object().forward(), right = cam.object().right(), up = cam.object().up();
  // `ty` and `tx` are half the view's height and width at distance 1: 60 degrees gives ty = 0.577,
  // and at 16:9 tx = 1.026. The clamp keeps the angle away from 180 degrees, where the tangent of
  // its half has no finite value.
  const float ty = std::tan(engine::Clamp(cam.fieldOfView, 1.0f, 179.0f) * engine::kDeg2Rad * 0.5f),
              tx = ty * cam.aspect();
  Color grid[kSkyRows + 1][kColumns + 1];
  for (int r = 0; r <= kSkyRows; ++r)
    for (int c = 0; c <= kColumns; ++c) {
      const float nx = 2.0f * float(c) / kColumns - 1, ny = 2.0f * float(r) / kSkyRows - 1;
      float e;
      if (cam.orthographic) {
        e = engine::LerpF(-0.2f, 0.7f, (ny + 1) * 0.5f);  // parallel rays: by screen height
      } else {
        const Vec3 d = fwd + right * (nx * tx) + up * (ny * ty);
        // The sine of the ray's elevation: 0 at the horizon, 1 straight up, negative below.
        e = d.y / d.Length();
      }
      grid[r][c] = SkyAt(sky, e);
    }
  const Vec3 n{0, 0, 1};
  // These positions are already in clip space, so they rely on the default view that Render() sets
  // before drawing the sky.
  auto v = [&](int r, int c) {
    return Vertex{{2.0f * float(c) / kColumns - 1, 2.0f * float(r) / kSkyRows - 1, 0}, n, {}, grid[r][c]};
  };
  out.reserve(std::size_t(kSkyRows) * kColumns * 6);
  for (int r = 0; r < kSkyRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const Vertex a = v(r, c), b = v(r, c + 1), cc = v(r + 1, c + 1), d = v(r + 1, c);
      out.insert(out.end(), {a, b, cc, a, cc, d});
    }
}

// The box around the meshes, kept within kShadowReach of `eye`; false when empty.
bool StageBounds(const std::vector<MeshRenderer*>& meshes, Vec3 eye, engine::Bounds& out) {
  bool any = false;
  Vec3 lo, hi;
  for (MeshRenderer* r : meshes) {
    const engine::Bounds b = r->bounds();
    const Vec3 a = b.min(), c = b.max();
    // The first box seeds the corners; growing from the zero vectors instead would always pull the
    // world origin into the stage.
    if (!any) {
      lo = a;
      hi = c;
      any = true;
    } else {
      lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
  }
  if (!any) return false;
  lo = {std::max(lo.x, eye.x - kShadowReach), std::max(lo.y, eye.y - kShadowReach),
        std::max(lo.z, eye.z - kShadowReach)};
  hi = {std::min(hi.x, eye.x + kShadowReach), std::min(hi.y, eye.y + kShadowReach),
        std::min(hi.z, eye.z + kShadowReach)};
  // Clamping crosses the corners when the whole stage is out of reach on some axis: meshes at x 50
  // to 60 with the eye at 0 give lo 50 and hi 40.
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  out.center = (lo + hi) * 0.5f;
  out.extents = (hi - lo) * 0.5f;
  return true;
}

}  // namespace

void Renderer::Render() {
  // A headless run leaves here, so its frame count stays at 0.
  if (!backend_) return;
  const int w = Screen::width(), h = Screen::height();
  Camera* cam = Camera::main();
  const Color top = cam ? cam->backgroundTop : Color{0.53f, 0.74f, 0.92f, 1};
  const Color bottom = cam ? cam->backgroundBottom : Color{0.93f, 0.90f, 0.84f, 1};
  // With a camera the sky covers the screen, so the frame only needs clearing.
  backend_->BeginFrame(w, h, cam ? bottom : top, bottom);

  if (cam) {
    const QualitySettings look = SettingsFor(quality_);
    DrawView view;
    view.viewProjection = cam->projectionMatrix() * cam->worldToCameraMatrix();
    view.cameraPosition = cam->object().position();
    float shadowStrength = 0.7f;
    if (Light* light = Light::main()) {
      view.lightDirection = light->direction();
      // The intensity is folded into the colour, since the view has no separate field for it.
      view.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                         light->color.b * light->intensity, 1};
      view.ambient = light->ambient;
      view.groundAmbient = light->groundAmbient;
      shadowStrength = light->shadowStrength;
    } else {
      view.lightDirection = Vec3{-0.35f, -1.0f, 0.45f}.Normalized();
      view.lightColor = {1.0f, 0.97f, 0.92f, 1};
      view.ambient = {0.42f, 0.45f, 0.52f, 1};
      view.groundAmbient = {0.36f, 0.33f, 0.29f, 1};
    }

    // Needs the ground ambient chosen just above, whether from the light or from the fallback.
    const SkyColors sky = SkyFor(top, bottom, view.groundAmbient);
    std::vector<Vertex> skyVerts;
    BuildSky(*cam, sky, skyVerts);
    backend_->SetView(DrawView{});
    DrawItem skyItem;
    skyItem.vertices = &skyVerts;
    skyItem.lit = false;
    skyItem.depthTest = false;
    backend_->Draw(skyItem);

    std::vector<MeshRenderer*> meshes;
    std::vector<DrawItem> meshItems;
    for (MeshRenderer* r : detail::ActiveComponents<MeshRenderer>()) {
      if (!r->enabled) continue;
      DrawItem item;
      const Material& m = *r->sharedMaterial();
      item.vertices = &Mesh::Primitive(r->mesh).vertices;
      item.stableVertices = true;
      item.model = r->object().localToWorld();
      item.texture = m.mainTexture.get();
      item.color = m.color;
      item.uvOffset = m.mainTextureOffset;
      item.uvScale = m.mainTextureScale;
      item.lit = m.lit;
      meshItems.push_back(item);
      // Unlit meshes are drawn but neither widen the stage nor cast shadows.
      if (m.lit) meshes.push_back(r);
    }

    // Far surfaces fade toward the horizon haze, from the stage's middle on.
    engine::Bounds stage;
    const bool hasStage = StageBounds(meshes, view.cameraPosition, stage);
    if (hasStage) {
      const float d = (stage.center - view.cameraPosition).Length();
      view.fogColor = sky.horizon;
      view.fogStart = d;
      // With the stage's middle 10 units away the haze starts at 10 and is full at 31. The added 1
      // keeps the end beyond the start even at distance 0, as equal values would turn the haze
      // off.
      view.fogEnd = d * 3 + 1;
      view.fogAmount = 0.65f;
    }

    // The key light's shadow map: lit meshes cast, seen from the light.
    if (look.shadowMapSize > 0 && hasStage && shadowStrength > 0) {
      ShadowPass pass;
      pass.lightViewProjection = FitShadowMatrix(view.lightDirection, stage);
      pass.size = look.shadowMapSize;
      // If the backend declines, the view keeps 0 taps and the meshes are drawn unshadowed.
      if (backend_->BeginShadowPass(pass)) {
        for (const DrawItem& item : meshItems)
          if (item.lit) backend_->DrawShadowCaster(item);
        backend_->EndShadowPass();
        view.shadowTaps = look.shadowTaps;
        view.shadowMatrix = pass.lightViewProjection;
        view.shadowStrength = shadowStrength;
      }
    }
    // Set only now, because the shadow pass fills in the view's last fields and the sky's view is
    // still in force until here.
    backend_->SetView(view);
    for (const DrawItem& item : meshItems) backend_->Draw(item);

    auto sprites = detail::ActiveComponents<SpriteRenderer>();
    // A stable sort keeps sprites of equal sortingOrder in scene order, so their overlap does not
    // change from frame to frame.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* s : sprites) {
      if (!s->enabled || !s->sprite) continue;
      const engine::Vec2 size = s->sprite->size();
      // A centred pivot (0.5, 0.5) gives no offset; a pivot of (0, 0) on a 2 x 1 sprite shifts the
      // quad by (1, 0.5). The shift is applied before the object's transform, so the object turns
      // and scales about the pivot.
      const Vec3 offset{(0.5f - s->sprite->pivot.x) * size.x, (0.5f - s->sprite->pivot.y) * size.y, 0};
      DrawItem item;
      item.vertices = &Mesh::Primitive(PrimitiveType::Quad).vertices;
      item.model = s->object().localToWorld() * Mat4::TRS(offset, {}, {size.x, size.y, 1});
      item.texture = s->sprite->texture.get();
      item.color = s->color;
      item.lit = false;
      backend_->Draw(item);
    }

    const Vec3 camPos = cam->object().position();
    const Vec3 camFwd = cam->object().forward();
    std::vector<Vertex> lineVerts;
    for (LineRenderer* l : detail::ActiveComponents<LineRenderer>()) {
      // One point makes no segment, and n - 1 below would be 0.
      if (!l->enabled || l->positionCount() < 2) continue;
      lineVerts.clear();
      const Color tint = l->material ? l->material->color : Color::White();
      const int n = l->positionCount();
      for (int i = 0; i + 1 < n; ++i) {
        const Vec3 a = l->WorldPoint(i), b = l->WorldPoint(i + 1);
        // Width and colour advance by point index, not by distance: with 5 points each segment
        // covers a quarter of the change.
        const float ta = float(i) / float(n - 1), tb = float(i + 1) / float(n - 1);
        const Vec3 toCam = cam->orthographic ? -camFwd : (camPos - (a + b) * 0.5f).Normalized();
        // Perpendicular to both the segment and the direction to the camera, so the flat ribbon
        // turns its face to the viewer.
        Vec3 side = engine::Cross(b - a, toCam).Normalized();
        const float wa = engine::LerpF(l->startWidth, l->endWidth, ta) * 0.5f;
        const float wb = engine::LerpF(l->startWidth, l->endWidth, tb) * 0.5f;
        auto lerpC = [&](float t) {
          return Mul(tint, Color{engine::LerpF(l->startColor.r, l->endColor.r, t),
                                 engine::LerpF(l->startColor.g, l->endColor.g, t),
                                 engine::LerpF(l->startColor.b, l->endColor.b, t),
                                 engine::LerpF(l->startColor.a, l->endColor.a, t)});
        };
        PushQuad(lineVerts, a - side * wa, a + side * wa, b + side * wb, b - side * wb, lerpC(ta), lerpC(tb));
      }
      DrawItem item;
      item.vertices = &lineVerts;
      item.lit = false;
      backend_->Draw(item);
    }

    const Vec3 right = cam->object().right(), up = cam->object().up();
    std::vector<Vertex> particleVerts;
    for (ParticleSystem* ps : detail::ActiveComponents<ParticleSystem>()) {
      if (!ps->enabled || ps->particleCount() == 0) continue;
      particleVerts.clear();
      // Thinned effects draw fewer, slightly larger particles, so they cover about as much.
      const auto& all = ps->particles();
      // At a stride of 4 the size grows by 2 * 0.85 = 1.7, so a quarter of the particles with 2.89
      // times the area cover about 72% of the original.
      const float grow = look.particleStride > 1 ? std::sqrt(float(look.particleStride)) * 0.85f : 1.0f;
      // The stride must be at least 1; with 0 the loop would never advance.
      for (std::size_t i = 0; i < all.size(); i += std::size_t(look.particleStride)) {
        const Particle& p = all[i];
        // Built from the camera's own axes, so each particle squarely faces the screen.
        const Vec3 r = right * (p.size * 0.5f * grow), u = up * (p.size * 0.5f * grow);
        PushQuad(particleVerts, p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, p.color,
                 p.color);
      }
      DrawItem item;
      item.vertices = &particleVerts;
      item.texture = &ParticleDot();
      item.lit = false;
      // Adding light can only brighten, so smoke, debris and the other effects keep alpha
      // blending.
      item.additive = ps->effect == ParticleEffect::ElectricSpark || ps->effect == ParticleEffect::LightningBurst ||
                      ps->effect == ParticleEffect::Flash || ps->effect == ParticleEffect::HitSpark;
      backend_->Draw(item);
    }
  }

  // Overlays in pixels, origin bottom-left.
  DrawView pixels;
  // Maps pixels to clip space: at a width of 1280, x = 0 goes to -1, 640 to 0 and 1280 to 1.
  Mat4& p = pixels.viewProjection;
  p.at(0, 0) = 2.0f / float(w);
  p.at(1, 1) = 2.0f / float(h);
  p.at(2, 2) = -1;
  p.at(0, 3) = -1;
  p.at(1, 3) = -1;
  backend_->SetView(pixels);
  for (Overlay* o : overlays_) o->DrawOverlay(*backend_);
  backend_->EndFrame();
  ++framesDrawn_;
}

bool Renderer::SaveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (!backend_ || !backend_->ReadPixels(w, h, rgba)) {
    engine::Log::Error("screenshot " + path + " not written: no drawn frame (headless runs draw nothing)");
    return false;
  }
  // The last argument is the bytes per row: four per pixel, with no padding between rows.
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    engine::Log::Error("screenshot " + path + " could not be written");
    return false;
  }
  engine::Log::Info("screenshot written to " + path);
  return true;
}

}  // namespace render
