/*
 * Opens the hint panel with the current mission's clip, directly the first time and through a
 * rewarded ad after that. Awake restores the stored count, PlayTutorial picks the way from it, and
 * both ways end in OpenPanelAndVideo, which gets its clip from ClipFor.
 */
#include "game/HintTutorial.h"

#include <map>

#include "ads/RemoteValues.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/video/VideoPlayer.h"

void HintTutorial::Describe(engine::TypeBuilder<HintTutorial>& t) {
  t.Field("vid_player", &HintTutorial::vid_player)
      .Field("lvl_clips", &HintTutorial::lvl_clips)
      .Field("tutorialHint", &HintTutorial::tutorialHint)
      .Field("counter", &HintTutorial::counter)
      .Field("hintBtnVideoIcon", &HintTutorial::hintBtnVideoIcon)
      .Operation("PlayTutorial", &HintTutorial::PlayTutorial)
      .Operation("CloseTutorial", &HintTutorial::CloseTutorial)
      .Operation("OpenPanelAndVideo", &HintTutorial::OpenPanelAndVideo);
}

void HintTutorial::Awake() {
  counter = engine().prefs().GetInt("HintCounter");
  if (counter > 0 && hintBtnVideoIcon) hintBtnVideoIcon->SetActive(true);
}

void HintTutorial::PlayTutorial() {
  if (counter == 0) {
    OpenPanelAndVideo();
    if (hintBtnVideoIcon) hintBtnVideoIcon->SetActive(true);
    // The count goes from 0 to 1 and stays there: hints opened through an ad do not raise it, so
    // it works as a "free hint used" mark.
    counter += 1;
    engine().prefs().SetInt("HintCounter", 1);
    return;
  }
  RemoteValues* rv = RemoteValues::Instance.get();
  if (!rv) {
    engine::Log::Error("HintTutorial: no RemoteValues is running; the hint ad cannot be asked for");
    return;
  }
  // The reward can arrive after the scene has reloaded. The callback therefore holds a handle, not
  // a bare pointer, and does nothing once the component is gone.
  engine::Ref<HintTutorial> self(this);
  rv->Show_Direct_Rewarded_Video(
      [self] {
        if (HintTutorial* h = self.get()) h->OpenPanelAndVideo();
      },
      "Hint");
}

video::VideoClipRef HintTutorial::ClipFor(int mission) {
  if (lvl_clips.empty()) return nullptr;
  const int n = int(lvl_clips.size());
  // A stored index past this scene's missions plays as the mission it stands for.
  const int i = mission < 0 ? 0 : mission % n;
  // Clips are read on first use and kept for the run: a replay is large, and most
  // missions' hints are never opened.
  static std::map<std::string, video::VideoClipRef> loaded;
  // A reference into the map, so the load below fills the cache entry itself. An entry that is
  // still null is tried again at the next request.
  video::VideoClipRef& clip = loaded[lvl_clips[std::size_t(i)]];
  if (!clip) clip = video::VideoClip::Load(lvl_clips[std::size_t(i)]);
  return clip;
}

void HintTutorial::OpenPanelAndVideo() {
  video::VideoClipRef clip = ClipFor(engine().prefs().GetInt("TempLevelNo"));
  if (video::VideoPlayer* p = vid_player.get()) {
    p->SetClip(clip);
    p->Play();
  }
  // The panel opens even when there is no clip or no player.
  if (tutorialHint) tutorialHint->SetActive(true);
}

void HintTutorial::CloseTutorial() {
  if (tutorialHint) tutorialHint->SetActive(false);
  if (video::VideoPlayer* p = vid_player.get()) p->Stop();
}

RG_COMPONENT(HintTutorial)
