/*
 * Samples the active scene on a real-time schedule and stores flat shapes for each sample.
 * StartRecording clears the old frames and sets the clock, Update adds at most one frame per call,
 * and StopRecording wraps the result in a clip.
 */
#include "platform/video/VideoRecorder.h"

#include <algorithm>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"

namespace video {

void VideoRecorder::Describe(engine::TypeBuilder<VideoRecorder>& t) {
  t.Field("frameRate", &VideoRecorder::frameRate)
      .Field("maxSeconds", &VideoRecorder::maxSeconds)
      .Operation("StartRecording", &VideoRecorder::StartRecording);
}
RG_COMPONENT(VideoRecorder)

void VideoRecorder::StartRecording() {
  frames_.clear();
  recording_ = true;
  // The first frame is due at once, so the next Update records it.
  startedAt_ = nextAt_ = engine::Engine::Get().realTime();
}

VideoClipRef VideoRecorder::StopRecording() {
  recording_ = false;
  // The frames are copied, so the recorder keeps its own until the next StartRecording.
  VideoClipRef clip = VideoClip::FromReplay(object().name() + " replay", frames_, frameRate);
  // The picture keeps the screen's shape.
  clip->width = 320;
  // An aspect of 2 gives a height of 160. The floor of 8 equals ReplayFile::kMinSize.
  clip->height = std::max(8, int(320.0f / render::Screen::aspect()));
  return clip;
}

void VideoRecorder::Update() {
  if (!recording_) return;
  const double now = engine::Engine::Get().realTime();
  if (now - startedAt_ > maxSeconds) {
    // Frames recorded so far stay available to StopRecording.
    recording_ = false;
    return;
  }
  if (now + 1e-6 < nextAt_) return;
  // Steps from the planned time, not from `now`, so small delays do not add up.
  nextAt_ += 1.0 / std::max(1.0f, frameRate);
  render::Camera* cam = render::Camera::main();
  std::vector<ReplayShape> shapes;
  if (cam) {
    const float w = float(render::Screen::width()), h = float(render::Screen::height());
    engine::Engine& e = engine::Engine::Get();
    for (render::MeshRenderer* r : e.ActiveComponents<render::MeshRenderer>(e.activeScene())) {
      const engine::Bounds b = r->bounds();
      const engine::Vec3 lo = cam->WorldToScreenPoint(b.min()), hi = cam->WorldToScreenPoint(b.max());
      ReplayShape s;
      s.circle = r->mesh == render::PrimitiveType::Sphere || r->mesh == render::PrimitiveType::Capsule;
      s.x = (lo.x + hi.x) * 0.5f / w;
      s.y = (lo.y + hi.y) * 0.5f / h;
      // The projected corners may come in either order, hence abs. With lo.x 400, hi.x 600 and a
      // screen 1000 wide, x is 0.5 and w is 0.2.
      s.w = std::abs(hi.x - lo.x) / w;
      s.h = std::abs(hi.y - lo.y) / h;
      s.color = r->sharedMaterial()->color;
      shapes.push_back(s);
    }
  }
  if (overlay) overlay(shapes);
  frames_.push_back(std::move(shapes));
}

}  // namespace video
