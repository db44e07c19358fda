#pragma once
// Plays a clip. Playback runs on real time through the audio system's mixer;
// without an audio device it is silent but keeps the same timing, so isPlaying
// reads the same in headless runs and tests.
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace audio {

class AudioSource : public engine::Component {
 public:
  AudioClipRef clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  static void Describe(engine::TypeBuilder<AudioSource>& t);

  void OnEnable() override;
  void OnDisable() override;

  // Starts the clip from its beginning (a clip already playing restarts).
  void Play();
  void Stop();
  // Playing and not yet at the end (always while looping).
  bool isPlaying() const;
  // Seconds played of the current clip.
  float time() const;
  // Number of Play calls that started a clip.
  int playCount() const { return plays_; }

 private:
  double startedAt_ = -1;
  int voice_ = -1;
  int plays_ = 0;
};

}  // namespace audio
