#pragma once
// Makes a UI object pop in each time it is shown: its local scale grows from
// `startScale` past 1 and settles on 1 over `duration` seconds of real time (so
// it plays while the game is slowed or paused). A delay holds it at the start
// scale first, so pieces shown together can pop one after another. Banners and
// win buttons use it.
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class PopIn : public engine::Component {
 public:
  float duration = 0.4f;
  float startScale = 0.3f;
  // How far past 1 the scale swings before it settles (0: no swing).
  float overshoot = 1.7f;
  // Seconds of real time at the start scale before the pop begins.
  float delay = 0;

  static void Describe(engine::TypeBuilder<PopIn>& t);

  void OnEnable() override;
  void Update() override;
  // The scale at `progress` (0..1) of the pop.
  float ScaleAt(float progress) const;
  bool finished() const { return elapsed_ >= delay + duration; }

 private:
  void Apply();
  float elapsed_ = 0;
};

}  // namespace ui
