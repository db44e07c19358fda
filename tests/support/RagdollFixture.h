#pragma once
// A small stage for the drag, damage and hazard tests: a physics world, a mission
// controller with one mission, a camera looking down +z at the stage plane z = 0,
// and helpers for bones, props, triggers, a drag handler and scripted touches.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "support/EngineFixture.h"

namespace physics {
class Rigidbody;
}
class DragHandler;
class GameManager;
namespace puppet {
class PuppetController;
}

namespace testing_support {

class RagdollFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // One physics step per frame, so frames and steps line up.
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = 0.02f;
    return c;
  }

  // A box on `layer`: with `mass` > 0 a dynamic body (gravity on unless `floating`),
  // else static geometry.
  engine::Object* Box(const std::string& name, engine::Vec3 position, engine::Vec3 size, const std::string& layer,
                      float mass = 0, bool floating = false, engine::Object* parent = nullptr);
  // A trigger volume (static) on the default layer.
  engine::Object* Trigger(const std::string& name, engine::Vec3 position, engine::Vec3 size);
  // A puppet bone: a box on "Ragdoll" with a damage watcher, under `parent`
  // (the character root when null); with `ownBody` false it moves with its parent's body.
  engine::Object* Bone(const std::string& name, engine::Vec3 position, int ragdollNo = 0,
                       engine::Object* parent = nullptr, bool ownBody = true, bool floating = true);

  // The mission controller; `quota` deaths win the mission.
  GameManager* Manager(int quota = 1);
  // A character root with its handler; the handler's puppet controllers are plain
  // controllers on the roots (two roots when `twoCharacters`).
  DragHandler* Handler(bool twoCharacters = false);
  engine::Object* CharacterRoot(int index) const { return roots_.at(index); }
  puppet::PuppetController* Puppet(int index) const;
  int Deaths() const;

  // Scripted primary touch at screen pixels (origin bottom-left).
  void TouchDown(engine::Vec2 screen);
  void TouchMove(engine::Vec2 screen);
  void TouchUp();
  // The screen point that shows the world point `p` (on the touch plane).
  engine::Vec2 ScreenOf(engine::Vec3 p) const;
  int ScreenHeight() const;

  // Fixed physics steps (one frame each).
  void Steps(int n) { Frames(n); }

  engine::Object* camera_ = nullptr;
  GameManager* manager_ = nullptr;
  DragHandler* handler_ = nullptr;
  std::vector<engine::Object*> roots_;
};

}  // namespace testing_support
