/*
 * Keeps a clock for the clip and redraws one private texture when the clock reaches another frame.
 * Play, Pause and Stop set the clock and flags, Update advances them, and Show turns the time into
 * a frame index and draws it.
 */
#include "platform/video/VideoPlayer.h"

#include <cmath>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace video {

void VideoPlayer::Describe(engine::TypeBuilder<VideoPlayer>& t) {
  t.Field("clip", &VideoPlayer::clip)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("target", &VideoPlayer::target)
      .Operation("Play", &VideoPlayer::Play)
      .Operation("Stop", &VideoPlayer::Stop)
      .Operation("Pause", &VideoPlayer::Pause);
}
RG_COMPONENT(VideoPlayer)

void VideoPlayer::Awake() {
  // Done before Play, which draws its first frame into the target at once.
  if (!target) target.Reset(object().GetComponent<ui::Image>());
  if (playOnAwake) Play();
}

void VideoPlayer::SetClip(VideoClipRef c) {
  Stop();
  clip = std::move(c);
}

void VideoPlayer::Play() {
  if (!paused_) time_ = 0;
  paused_ = false;
  playing_ = true;
  // No real frame has index -1, so Show redraws even if the index is unchanged.
  frame_ = -1;
  Show();
}

void VideoPlayer::Pause() {
  // Pausing a stopped player does not set paused_, so the next Play starts from zero.
  if (playing_) paused_ = true;
  playing_ = false;
}

void VideoPlayer::Stop() {
  playing_ = paused_ = false;
  time_ = 0;
  frame_ = -1;
}

void VideoPlayer::Update() {
  if (!playing_ || !clip) return;
  time_ += engine::Time::unscaledDeltaTime();
  const double len = clip->length();
  if (len > 0 && time_ >= len) {
    if (isLooping) {
      time_ = std::fmod(time_, len);
    } else {
      time_ = len;
      playing_ = false;
    }
  }
  Show();
}

void VideoPlayer::Show() {
  if (!clip || clip->frameCount() == 0) return;
  // The clamp matters at the end: 60 frames at 30 per second stop at time 2, which gives index 60,
  // shown as 59.
  const int f = std::min(clip->frameCount() - 1, int(time_ * clip->frameRate));
  if (f == frame_) return;
  frame_ = f;
  if (!picture_) picture_ = std::make_shared<render::Texture>();
  picture_->repeat = false;
  clip->RenderFrame(f, *picture_);
  if (ui::Image* img = target.get()) {
    if (!img->sprite || img->sprite->texture != picture_)
      img->sprite = render::Sprite::FromTexture(picture_, clip->name);
  }
}

}  // namespace video
