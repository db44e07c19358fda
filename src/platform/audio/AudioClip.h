#pragma once
// A sound in memory: mono or stereo samples as floats at the mixer's rate.
// Loaded from WAV files through SDL (no audio device needed to load). A missing
// or unreadable file logs one line and gives a short silent placeholder.
//
// In scene data a clip is a path text ("sounds/death.wav").
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FieldTraits.h"

namespace audio {

class AudioClip;
using AudioClipRef = std::shared_ptr<AudioClip>;

class AudioClip {
 public:
  static constexpr int kRate = 44100;

  std::string name;
  int channels = 1;
  std::vector<float> samples;  // interleaved, at kRate
  bool placeholder = false;

  // Loads a WAV file (a name under the assets folder, or an absolute path)
  // through the asset service, once per run.
  static AudioClipRef Load(const std::string& path);
  // Reads a WAV file as is (the asset service's reader for sounds).
  static AudioClipRef ReadAsset(const std::string& file, std::string& error);
  // A clip from samples (generated sounds, tests).
  static AudioClipRef FromSamples(std::string name, int channels, std::vector<float> samples);
  // Length in seconds.
  float length() const;
};

}  // namespace audio

namespace engine {
template <>
struct FieldTraits<audio::AudioClipRef> {
  static const char* Name() { return "audio clip (path)"; }
  static std::string Read(const nlohmann::json& v, audio::AudioClipRef& out, RefResolver&);
  static nlohmann::json Write(const audio::AudioClipRef& c);
};
}  // namespace engine
