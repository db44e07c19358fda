#pragma once
// Plays a video clip into a UI image (the `target`, else an Image on the same
// object): each frame the image shows the clip's current frame. Time runs on
// real time, so a hint video plays on while the game is paused.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Texture.h"
#include "platform/video/VideoClip.h"

namespace engine {
template <class T>
class TypeBuilder;
}
namespace ui {
class Image;
}

namespace video {

class VideoPlayer : public engine::Component {
 public:
  VideoClipRef clip;
  bool isLooping = true;
  bool playOnAwake = false;
  engine::Ref<ui::Image> target;

  static void Describe(engine::TypeBuilder<VideoPlayer>& t);

  void Awake() override;
  void Update() override;

  // Changes the clip (playback stops).
  void SetClip(VideoClipRef c);
  // Plays from the start (or resumes after Pause).
  void Play();
  void Pause();
  // Stops and rewinds to the first frame.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  double time() const { return time_; }
  // The frame shown.
  int frame() const { return frame_; }

 private:
  void Show();
  render::TextureRef picture_;
  double time_ = 0;
  int frame_ = -1;
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace video
