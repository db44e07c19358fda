#pragma once
// Records a replay clip from a running scene: every frame, each active mesh
// renderer is projected through the main camera and kept as a coloured shape.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/video/VideoClip.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace video {

class VideoRecorder : public engine::Component {
 public:
  float frameRate = 30;
  // Stops by itself after this many seconds of real time.
  float maxSeconds = 10;
  // Called with each recorded frame's shapes (0..1 view coordinates), to add
  // what the meshes do not show: a marker where the finger is, say.
  std::function<void(std::vector<ReplayShape>&)> overlay;

  static void Describe(engine::TypeBuilder<VideoRecorder>& t);

  void Update() override;
  void StartRecording();
  // Stops and returns the clip recorded so far.
  VideoClipRef StopRecording();
  bool recording() const { return recording_; }

 private:
  std::vector<std::vector<ReplayShape>> frames_;
  double nextAt_ = 0, startedAt_ = 0;
  bool recording_ = false;
};

}  // namespace video
