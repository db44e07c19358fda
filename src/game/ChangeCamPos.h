#pragma once
// Sits on a mission. When the mission starts it either moves the scene's main
// camera to the mission's camera spot (and tells the camera shake about the new
// rest position) or switches to the mission's own camera, which then becomes
// the gameplay camera that shakes and shows the completion effect. It can also
// turn the scene's directional light.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

class ChangeCamPos : public engine::Component {
 public:
  engine::Ref<engine::Object> mainCam;           // the scene's main camera
  engine::Ref<engine::Object> camPos;            // the mission's camera spot
  bool isCamChange = false;                      // true: switch to NewCam instead of moving mainCam
  engine::Ref<engine::Object> NewCam;            // the mission's own camera
  bool isDirectionLightChange = false;           // true: turn the directional light
  engine::Ref<engine::Object> directionalLight;  // the scene's directional light

  // The light's rotation (Euler degrees) on missions that turn it.
  static constexpr engine::Vec3 kLightEuler{118.859f, 90, 0};

  static void Describe(engine::TypeBuilder<ChangeCamPos>& t);

  // --- Hooks. ---
  // Moves or switches the camera, then turns the light if asked.
  void Start() override;
};
