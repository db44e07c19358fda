/*
 * Plays a clip through AudioSystem, holding one voice at a time. Position and playing state are
 * not asked of the mixer but worked out from the engine's real time since Play. A startedAt_ of -1
 * means stopped.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace audio {

void AudioSource::Describe(engine::TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop);
}
RG_COMPONENT(AudioSource)

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  if (!clip) {
    engine::Log::Warning("AudioSource on " + object().name() + ": no clip to play");
    return;
  }
  // Ends the earlier voice while its number is still known; the next line overwrites it.
  Stop();
  voice_ = AudioSystem::Play(clip, volume, loop);
  startedAt_ = engine::Engine::Get().realTime();
  ++plays_;
}

void AudioSource::Stop() {
  if (voice_ >= 0) AudioSystem::Stop(voice_);
  voice_ = -1;
  startedAt_ = -1;
}

float AudioSource::time() const {
  if (startedAt_ < 0 || !clip) return 0;
  const double t = engine::Engine::Get().realTime() - startedAt_;
  const double len = clip->length();
  // Wraps a looping position into the clip: 5 s into a 2 s clip is 5 - 2 * 2 = 1. The length test
  // avoids dividing by zero.
  if (loop && len > 0) return float(t - len * std::floor(t / len));
  return float(std::min(t, len));
}

bool AudioSource::isPlaying() const {
  if (startedAt_ < 0 || !clip) return false;
  // A clip that runs out stops counting as playing by the clock alone, without a call to Stop.
  return loop || engine::Engine::Get().realTime() - startedAt_ < clip->length();
}

}  // namespace audio
