#pragma once
// The hint button of the gameplay screen: it opens the hint panel and plays the
// current mission's solution. The first hint ever is free; every later one
// costs a rewarded ad, and the button's ad badge says so. Each mission's clip is
// a recorded replay of its own solution track (see HintRecorder), read the first
// time that hint is opened.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/video/VideoClip.h"

namespace video {
class VideoPlayer;
}

class HintTutorial : public engine::Component {
 public:
  engine::Ref<video::VideoPlayer> vid_player;    // plays the hint in the panel
  std::vector<std::string> lvl_clips;            // one clip path per mission index
  engine::Ref<engine::Object> tutorialHint;      // the hint panel
  int counter = 0;                               // hints used so far (stored "HintCounter")
  engine::Ref<engine::Object> hintBtnVideoIcon;  // the button's badge: a hint costs an ad

  static void Describe(engine::TypeBuilder<HintTutorial>& t);

  // --- Hooks. ---
  // Reads "HintCounter" and shows the ad badge once the free hint is used.
  void Awake() override;

  // --- Operations (buttons). ---
  // The hint button: the first hint at once, later ones after an earned reward.
  void PlayTutorial();
  // The close button: hides the panel and stops the video.
  void CloseTutorial();

  // The clip of a mission index (loaded once per run); null when there is none.
  video::VideoClipRef ClipFor(int mission);

 private:
  void OpenPanelAndVideo();
};
