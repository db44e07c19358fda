// Audio: loading clips (the shipped sound, a missing one) and sources playing
// silently without a device, with the same timing.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "support/EngineFixture.h"

using audio::AudioClip;
using audio::AudioSource;

namespace {

class AudioTest : public testing_support::EngineFixture {};

TEST_F(AudioTest, ShippedSoundLoadsMissingOneIsSilent) {
  auto death = AudioClip::Load("sounds/death.wav");
  EXPECT_FALSE(death->placeholder);
  EXPECT_EQ(death->channels, 1);
  EXPECT_NEAR(death->length(), 0.45f, 0.01f);  // resampled to the mixer rate, same length

  auto missing = AudioClip::Load("sounds/nothing-here.wav");
  AudioClip::Load("sounds/nothing-here.wav");
  EXPECT_TRUE(missing->placeholder);
  EXPECT_GT(missing->length(), 0);
  EXPECT_EQ(engine::Log::Count("nothing-here.wav"), 1);
}

TEST_F(AudioTest, SourcesKeepTimeWithoutADevice) {
  ASSERT_FALSE(audio::AudioSystem::hasDevice());
  engine::Object* o = Create("Speaker");
  auto* src = o->AddComponent<AudioSource>();
  src->Play();  // no clip: a warning, nothing plays
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(engine::Log::Count("no clip"), 1);

  src->clip = AudioClip::FromSamples("beep", 1, std::vector<float>(AudioClip::kRate / 4, 0.1f));  // 0.25 s
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  Seconds(0.2f);
  EXPECT_TRUE(src->isPlaying());
  Seconds(0.1f);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->playCount(), 1);

  src->loop = true;
  src->Play();
  Seconds(1);
  EXPECT_TRUE(src->isPlaying());
  o->SetActive(false);  // a deactivated source stops
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
