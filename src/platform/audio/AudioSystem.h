#pragma once
// The mixer: voices of playing clips summed into one SDL audio device. Opening
// the device may fail (no sound card, headless): then every call still works and
// nothing is heard. The SDL callback runs on SDL's audio thread; the voice list
// is handed over under SDL's device lock.
#include <memory>

#include "platform/audio/AudioClip.h"

namespace audio {

class AudioSystem {
 public:
  // Opens the device when `withDevice` (else silent from the start).
  static void Init(bool withDevice);
  static void Shutdown();
  // True when sound is really heard.
  static bool hasDevice();

  // Starts a voice; returns its id.
  static int Play(const AudioClipRef& clip, float volume, bool loop);
  static void Stop(int voice);
};

}  // namespace audio
