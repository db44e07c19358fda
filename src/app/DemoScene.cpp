/*
 * Builds a small self-running scene entirely in code and moves its shapes with simple arithmetic
 * rather than the physics engine. The builder creates the camera, light, stage, line, particle
 * burst and canvas first, then gives one component references to the line, burst and bar image,
 * and ties the button to that component by operation name. The component drops four shapes when it
 * starts. Each update then integrates every shape, stretches the line to the oldest one, restarts
 * the burst on a timer and cycles the bar.
 */
#include "app/DemoScene.h"

#include <cmath>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FingerMarker.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace app {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

// The button in BuildDemo names its call with the same text, "DropShape", so the operation's name
// here and the one passed to AddCall have to change together.
void DemoShapes::Describe(engine::TypeBuilder<DemoShapes>& t) {
  t.Field("line", &DemoShapes::line)
      .Field("burst", &DemoShapes::burst)
      .Field("bar", &DemoShapes::bar)
      .Operation("DropShape", &DemoShapes::DropShape);
}
RG_COMPONENT(DemoShapes)

namespace {
// Matches the floor box in BuildDemo: centre at -0.3 and height 0.6 put its top at 0. Moving or
// resizing that box means changing this value too.
constexpr float kFloorTop = 0;
// Five colours against four shape kinds, so the same pairing of kind and colour comes back only
// after 20 drops.
const Color kShapeColors[] = {{0.93f, 0.33f, 0.31f, 1},
                              {0.98f, 0.78f, 0.25f, 1},
                              {0.27f, 0.56f, 0.93f, 1},
                              {0.36f, 0.78f, 0.46f, 1},
                              {0.67f, 0.45f, 0.86f, 1}};
}  // namespace

void DemoShapes::Start() {
  for (int i = 0; i < 4; ++i) DropShape();
}

// The drop counter picks everything but the jitter. With dropped_ at 7 the kind is 7 % 4 = 3
// (cylinder), the colour 7 % 5 = 2 (blue), the column 7 % 6 = 1 (x near -2.7) and the height 5.5 +
// 7 % 3 = 6.5.
void DemoShapes::DropShape() {
  static const render::PrimitiveType kinds[] = {render::PrimitiveType::Box, render::PrimitiveType::Sphere,
                                                render::PrimitiveType::Capsule, render::PrimitiveType::Cylinder};
  const render::PrimitiveType kind = kinds[dropped_ % 4];
  Object* o = engine::Engine::Get().CreateObject(std::string("Shape") + std::to_string(dropped_));
  auto* r = o->AddComponent<render::MeshRenderer>();
  r->mesh = kind;
  r->material = render::Material::Create("shape", kShapeColors[dropped_ % 5]);
  // Capsules and cylinders are twice as tall as boxes before scaling; 0.7 brings them to 1.4 units
  // against the box's 1.
  const float scale = kind == render::PrimitiveType::Capsule || kind == render::PrimitiveType::Cylinder ? 0.7f : 1.0f;
  o->SetLocalScale({scale, scale, scale});
  // Six columns 1.8 apart, from -4.5 to 4.5. The jitter of at most 0.3 either way keeps
  // neighbouring columns at least 1.2 apart.
  o->SetPosition(
      {-4.5f + float(dropped_ % 6) * 1.8f + engine::Random::Range(-0.3f, 0.3f), 5.5f + float(dropped_ % 3), 0});
  o->SetEulerAngles({0, 0, engine::Random::Range(-30.0f, 30.0f)});
  // Distance from the centre to the floor at rest, taken for an upright shape: 0.5 for a box or
  // sphere, 1.0 * 0.7 = 0.7 for a capsule or cylinder. It has to follow any change of the scale
  // above.
  const float half =
      (kind == render::PrimitiveType::Capsule || kind == render::PrimitiveType::Cylinder ? 1.0f : 0.5f) * scale;
  shapes_.push_back({engine::Ref<Object>(o),
                     {engine::Random::Range(-0.5f, 0.5f), 0, 0},
                     half,
                     {0, engine::Random::Range(-40.0f, 40.0f), engine::Random::Range(-60.0f, 60.0f)}});
  // Raised only after the name, kind and place were chosen from it, so the object named Shape0 is
  // logged as shape 1.
  ++dropped_;
  engine::Log::Info("demo: dropped shape " + std::to_string(dropped_));
}

void DemoShapes::Update() {
  const float dt = engine::Time::deltaTime();
  for (Shape& s : shapes_) {
    Object* o = s.object.get();
    // An entry whose object is gone stays in the list and is passed over.
    if (!o) continue;
    // The velocity is updated before the position, so this frame's gravity already counts in this
    // frame's move.
    s.velocity.y -= 9.81f * dt;
    Vec3 p = o->position() + s.velocity * dt;
    if (p.y - s.halfHeight < kFloorTop) {
      // A damped bounce that settles on the floor.
      p.y = kFloorTop + s.halfHeight;
      // Each bounce keeps 45% of the speed until an impact at 1 or less stops it: 10 goes to 4.5,
      // then about 2.0, then 0.9, then 0. A resting shape still gains a little gravity each frame
      // and lands here again, which is also how its sideways speed and spin fade out.
      s.velocity.y = std::fabs(s.velocity.y) > 1.0f ? -s.velocity.y * 0.45f : 0;
      s.velocity.x *= 0.8f;
      s.spin = s.spin * 0.6f;
    }
    o->SetPosition(p);
    // Below a length of 1 the leftover spin is ignored, so a settled shape does not creep round.
    if (s.spin.SqrLength() > 1) o->Rotate(s.spin * dt);
  }
  // The line's free end follows the first shape dropped. If that object is gone, both points stay
  // where they were last set.
  if (render::LineRenderer* l = line.get(); l && !shapes_.empty())
    if (Object* first = shapes_.front().object.get()) {
      l->SetPosition(0, {-2.5f, 5.5f, 0});
      l->SetPosition(1, first->position());
    }
  burstTimer_ += dt;
  if (render::ParticleSystem* ps = burst.get(); ps && burstTimer_ > 2.5f) {
    burstTimer_ = 0;
    ps->Play();
  }
  // A four-second sawtooth: at 6 s, 1.5 modulo 1 gives a half-full bar, and at 8 s it starts again
  // from empty.
  if (ui::Image* b = bar.get()) b->SetFillAmount(std::fmod(float(engine::Time::time()) / 4.0f, 1.0f));
}

namespace {

// Drawn once, on the first call, and shared afterwards. It is white, so the image that uses it
// supplies the colour.
render::SpriteRef Disc() {
  static render::SpriteRef s = [] {
    auto t = render::Texture::Solid(64, 64, Color::Clear());
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Pixel centres mapped to -1..1 around the middle of the 64-pixel square, so d is 1 at the
        // disc's rim.
        const float dx = (float(x) + 0.5f - 32) / 32, dy = (float(y) + 0.5f - 32) / 32;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Opacity falls from 1 to 0 over the last sixteenth of the radius, a soft edge two pixels
        // wide; at d = 0.96875 it is 0.5.
        t->SetPixel(x, y, {1, 1, 1, engine::Clamp01((1.0f - d) * 16)});
      }
    t->repeat = false;
    return render::Sprite::FromTexture(t, "disc");
  }();
  return s;
}

ui::RectTransform* Rect(Object* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  auto* rt = o->AddComponent<ui::RectTransform>();
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

ui::Text* Label(Object* o, const std::string& text, float size, Color color,
                ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
  auto* t = o->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  return t;
}

// Parents come before their children, because the parent is passed at creation, and the DemoShapes
// object comes last, because it needs the line, the particle system and the fill image.
void BuildDemo(engine::Scene&) {
  engine::Engine& e = engine::Engine::Get();

  Object* cam = e.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<render::Camera>();
  c->fieldOfView = 50;
  cam->SetPosition({0, 3.4f, -12});
  // The direction is the target point minus the camera's own position, so the position has to be
  // set first.
  cam->SetRotation(engine::Quat::LookRotation(Vec3{0, 1.6f, 0} - cam->position()));

  Object* sun = e.CreateObject("Directional Light");
  sun->AddComponent<render::Light>();
  sun->SetRotation(engine::Quat::LookRotation(Vec3{-0.35f, -1.0f, 0.55f}));

  Object* floor = e.CreateObject("Floor");
  auto* fr = floor->AddComponent<render::MeshRenderer>();
  fr->mesh = render::PrimitiveType::Box;
  fr->material = render::Material::Create("floor", {0.80f, 0.62f, 0.45f, 1});
  floor->SetPosition({0, -0.3f, 0});
  floor->SetLocalScale({16, 0.6f, 5});

  Object* back = e.CreateObject("Backdrop");
  auto* br = back->AddComponent<render::MeshRenderer>();
  br->mesh = render::PrimitiveType::Box;
  br->material = render::Material::Create("backdrop", {0.96f, 0.97f, 1.0f, 1});
  back->SetPosition({0, 3, 3});
  back->SetLocalScale({16, 7, 0.4f});

  Object* lineObj = e.CreateObject("Elastic Line");
  auto* line = lineObj->AddComponent<render::LineRenderer>();
  line->startWidth = 0.08f;
  line->endWidth = 0.05f;
  line->startColor = {0.2f, 0.2f, 0.25f, 1};
  line->endColor = {0.35f, 0.35f, 0.4f, 1};

  Object* fx = e.CreateObject("Burst");
  fx->SetPosition({3.5f, 0.8f, -0.5f});
  auto* ps = fx->AddComponent<render::ParticleSystem>();
  ps->effect = render::ParticleEffect::Explosion;

  Object* canvasObj = e.CreateObject("Canvas");
  auto* canvas = canvasObj->AddComponent<ui::Canvas>();
  canvas->referenceHeight = 720;

  Object* title = e.CreateObject("Title", canvasObj);
  Rect(title, {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {0, 60});
  Label(title, "Ragdoll Puppet", 44, {0.16f, 0.18f, 0.26f, 1});

  Object* button = e.CreateObject("DropButton", canvasObj);
  Rect(button, {1, 0}, {1, 0}, {1, 0}, {-32, 32}, {240, 72});
  button->AddComponent<ui::Image>()->color = {0.97f, 0.52f, 0.24f, 1};
  auto* b = button->AddComponent<ui::Button>();
  Object* buttonText = e.CreateObject("Text", button);
  Rect(buttonText, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Label(buttonText, "Drop a shape", 30, {1, 1, 1, 1});

  Object* barBack = e.CreateObject("Bar", canvasObj);
  Rect(barBack, {0, 0}, {0, 0}, {0, 0}, {32, 48}, {360, 30});
  barBack->AddComponent<ui::Image>()->color = {0.18f, 0.2f, 0.27f, 0.85f};
  Object* barFill = e.CreateObject("Fill", barBack);
  // Anchored to the whole of the bar's back and 8 smaller each way, which leaves a rim of 4 on
  // every side.
  Rect(barFill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8});
  auto* fill = barFill->AddComponent<ui::Image>();
  fill->color = {0.38f, 0.86f, 0.47f, 1};
  fill->filled = true;
  Object* barText = e.CreateObject("Caption", barBack);
  Rect(barText, {0, 1}, {1, 1}, {0, 0}, {0, 6}, {0, 32});
  Label(barText, "Loading", 24, {0.16f, 0.18f, 0.26f, 1}, ui::TextAnchor::LowerLeft);

  Object* marker = e.CreateObject("FingerMarker", canvasObj);
  Rect(marker, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {44, 44});
  auto* dot = marker->AddComponent<ui::Image>();
  dot->sprite = Disc();
  dot->color = {1, 1, 1, 0.85f};
  marker->AddComponent<ui::FingerMarker>();

  Object* director = e.CreateObject("Demo");
  auto* demo = director->AddComponent<DemoShapes>();
  demo->line.Reset(line);
  demo->burst.Reset(ps);
  demo->bar.Reset(fill);
  b->AddCall(demo, "DropShape");
}

}  // namespace

void RegisterDemoScene(const std::string& name) { engine::Engine::RegisterScene(name, BuildDemo); }

}  // namespace app
