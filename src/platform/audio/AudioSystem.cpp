#include "platform/audio/AudioSystem.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "platform/engine/Log.h"

namespace audio {

namespace {
struct Voice {
  int id;
  AudioClipRef clip;
  std::size_t frame = 0;
  float volume;
  bool loop;
};
struct Mixer {
  SDL_AudioDeviceID device = 0;
  std::vector<Voice> voices;  // touched by the callback only under the device lock
  int nextId = 1;
};
Mixer& M() {
  static Mixer m;
  return m;
}

void Callback(void*, Uint8* stream, int len) {
  float* out = reinterpret_cast<float*>(stream);
  const std::size_t frames = std::size_t(len) / (sizeof(float) * 2);
  std::fill(out, out + frames * 2, 0.0f);
  for (Voice& v : M().voices) {
    const AudioClip& c = *v.clip;
    const std::size_t total = c.samples.size() / std::size_t(c.channels);
    for (std::size_t i = 0; i < frames && total > 0; ++i) {
      if (v.frame >= total) {
        if (!v.loop) break;
        v.frame = 0;
      }
      const float l = c.samples[v.frame * std::size_t(c.channels)];
      const float r = c.channels == 2 ? c.samples[v.frame * 2 + 1] : l;
      out[i * 2] += l * v.volume;
      out[i * 2 + 1] += r * v.volume;
      ++v.frame;
    }
  }
  std::erase_if(M().voices, [](const Voice& v) {
    return !v.loop && v.frame >= v.clip->samples.size() / std::size_t(v.clip->channels);
  });
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void IgnoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

// While SDL probes for a sound card, the ALSA library prints its own error lines
// to standard error (several per missing card). The one warning below says what
// matters, so those lines are dropped: the handler is set on the library that SDL
// loads next (the same loaded copy), and nothing happens when it is not installed.
void QuietSoundLibrary() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_LAZY);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")))
    set(IgnoreSoundLibraryError);
}

}  // namespace

void AudioSystem::Init(bool withDevice) {
  if (!withDevice || M().device) return;
  QuietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning(std::string("no audio device (") + SDL_GetError() + "); sound is off");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = AudioClip::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  M().device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!M().device) {
    engine::Log::Warning(std::string("no audio device (") + SDL_GetError() + "); sound is off");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(M().device, 0);
}

void AudioSystem::Shutdown() {
  if (!M().device) return;
  SDL_CloseAudioDevice(M().device);
  M().device = 0;
  M().voices.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioSystem::hasDevice() { return M().device != 0; }

int AudioSystem::Play(const AudioClipRef& clip, float volume, bool loop) {
  const int id = M().nextId++;
  if (!M().device || !clip || clip->samples.empty()) return id;
  SDL_LockAudioDevice(M().device);
  M().voices.push_back({id, clip, 0, std::clamp(volume, 0.0f, 1.0f), loop});
  SDL_UnlockAudioDevice(M().device);
  return id;
}

void AudioSystem::Stop(int voice) {
  if (!M().device) return;
  SDL_LockAudioDevice(M().device);
  std::erase_if(M().voices, [voice](const Voice& v) { return v.id == voice; });
  SDL_UnlockAudioDevice(M().device);
}

}  // namespace audio
