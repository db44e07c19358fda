/*
 * Turns WAV files or ready samples into clips in memory at one fixed rate. ReadAsset decodes a
 * file with SDL and passes the bytes to Convert; Load goes through the asset service and
 * substitutes silence on failure. Scene data holds just the clip's name, which the field traits
 * turn back into a clip through Load.
 */
#include "platform/audio/AudioClip.h"

#include <SDL2/SDL.h>

#include "platform/engine/AssetService.h"
#include "platform/engine/Log.h"

namespace audio {

namespace {
// Converts a loaded WAV to float samples at the mixer rate.
bool Convert(const SDL_AudioSpec& wav, Uint8* data, Uint32 length, AudioClip& out) {
  const int channels = wav.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, Uint8(channels), AudioClip::kRate) < 0)
    return false;
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len_mult
  // times the input; the input fills only its start.
  std::vector<Uint8> buf(std::size_t(length) * std::size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::copy_n(data, length, buf.begin());
  cvt.buf = buf.data();
  cvt.len = int(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return false;
  // len_cvt is the size after conversion, often less than the buffer: 4000 bytes give 1000 floats,
  // or 500 stereo frames.
  const std::size_t bytes = cvt.needed ? std::size_t(cvt.len_cvt) : length;
  out.channels = channels;
  out.samples.resize(bytes / sizeof(float));
  std::copy_n(reinterpret_cast<const float*>(buf.data()), out.samples.size(), out.samples.begin());
  return true;
}
}  // namespace

AudioClipRef AudioClip::ReadAsset(const std::string& file, std::string& error) {
  SDL_AudioSpec wav;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.c_str(), &wav, &data, &length)) {
    error = SDL_GetError();
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  const bool converted = Convert(wav, data, length, *clip);
  // Convert works on its own copy, so SDL's buffer can be freed before the result is checked,
  // which covers both outcomes.
  SDL_FreeWAV(data);
  if (!converted) {
    error = "an unsupported format";
    return nullptr;
  }
  return clip;
}

AudioClipRef AudioClip::Load(const std::string& path) {
  auto a = engine::Assets().LoadOr<AudioClip>(path, [&](const std::string& error) {
    engine::Log::Error("sound " + path + " could not be loaded (" + error + "); playing silence");
    auto silent = std::make_shared<AudioClip>();
    silent->placeholder = true;
    silent->channels = 1;
    // A tenth of a second is 4410 mono samples, so a placeholder still has a length above zero.
    silent->samples.assign(kRate / 10, 0.0f);
    return silent;
  });
  // Write stores the name, so naming the clip by its path lets Read load it again.
  if (a.firstLoad) a.value->name = path;
  return a.value;
}

AudioClipRef AudioClip::FromSamples(std::string name, int channels, std::vector<float> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = channels >= 2 ? 2 : 1;
  clip->samples = std::move(samples);
  return clip;
}

// samples counts both channels: 88200 stereo values / 2 / 44100 is 1 second.
float AudioClip::length() const { return float(samples.size()) / float(channels) / float(kRate); }

}  // namespace audio

namespace engine {

std::string FieldTraits<audio::AudioClipRef>::Read(const nlohmann::json& v, audio::AudioClipRef& out, RefResolver&) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_string()) return TypeError("sound file path", v);
  // Checked before loading, so a bad name is reported as a read error and does not become a silent
  // placeholder.
  if (std::string why = AssetService::CheckName(v.get<std::string>()); !why.empty()) return why;
  out = audio::AudioClip::Load(v.get<std::string>());
  return {};
}

nlohmann::json FieldTraits<audio::AudioClipRef>::Write(const audio::AudioClipRef& c) {
  return c ? nlohmann::json(c->name) : nlohmann::json(nullptr);
}

}  // namespace engine
