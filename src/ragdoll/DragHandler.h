#pragma once
// The finger drag of the puppet. Every frame it turns the touch into a world point
// on a plane `cameraDistanceFromCharacter` in front of the camera; at a touch start
// it asks the joint picker for the nearest joint; while the finger is down, every
// physics step pulls that joint toward the finger with a spring-like force, draws
// the elastic line, shows the finger marker and makes the held puppet limp. On
// release the puppets get their standing weights back, and the first release of
// the scene tells GameManager that dragging has started.
//
// It also owns the puppet's death sequence (ChangeMaterialAfterDeath), started by
// the bones' damage watchers and the hazards through KillPuppet.
#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace render {
class LineRenderer;
class Camera;
}  // namespace render
namespace puppet {
class PuppetController;
}  // namespace puppet
namespace physics {
class Rigidbody;
}  // namespace physics
class GetCloseJoint;
class GameManager;

class DragHandler : public engine::Component {
 public:
  // The elastic line: two points, joint then finger.
  engine::Ref<render::LineRenderer> lineRenderer;
  // Factor on the picked body's velocity, subtracted from the pull (damping).
  float connectedBodyDampFactor = 1;
  // Object whose x the animated model follows while dragged (see isUpdatePos).
  engine::Ref<engine::Object> bodyPosition;
  // Camera used for screen-to-world conversion; filled at creation if empty.
  engine::Ref<render::Camera> mainCam;
  // Depth, in world units from the camera, of the plane on which touches are placed.
  float cameraDistanceFromCharacter = 10;
  // The pick's distance must be below this for the pull to run.
  float distanceAllowedForLine = 5;
  // The first puppet.
  engine::Ref<puppet::PuppetController> puppetController;
  // The second puppet (two-character missions).
  engine::Ref<puppet::PuppetController> puppetController2;
  // Screen-space marker that follows the finger while a pull is shown.
  engine::Ref<engine::Object> FingerPointer;
  // Pull per world unit of finger-to-joint distance.
  float springForce = 100;
  // World point where the current touch began; the pick is made here.
  engine::Vec3 startDragPos;
  // The joint picker.
  engine::Ref<GetCloseJoint> _getCloseJoint;
  // Object names of the two hand bones, which get the hand rule of the pull.
  std::string leftHandName;
  std::string rightHandName;
  // The puppet is dead; set by the component that kills it (see KillPuppet).
  bool isDead = false;
  // The animated character model: hidden at death, moved by the model follow.
  engine::Ref<engine::Object> animatedSkin;
  // Impact speed at or above which a hit against a "HitObject" prop kills.
  float RagdollbreakForce = 0;
  // Pieces shown and detached at death.
  std::vector<engine::Ref<engine::Object>> bodyParts;
  // Turns on the model follow during a pull.
  bool isUpdatePos = false;
  // Pin and muscle weights while the finger holds a character.
  float PinWiegthOnDrag = 0.01f;
  float muscleWeigthOnDrag = 0.35f;
  // Pin and muscle weights after a release (and at creation with changeWeigthOnStart).
  float PinWiegthOnReleaseDrag = 0.55f;
  float muscleWeigthOnReleaseDrag = 0.55f;
  // Apply the release weights once at creation.
  bool changeWeigthOnStart = false;
  // The mission has two puppets, puppetController and puppetController2.
  bool isThereTwoCharacter = false;
  // Effect object activated at death; may be empty.
  engine::Ref<engine::Object> explosion;
  // The scene's mission controller, taken on the first frame.
  engine::Ref<GameManager> Manager;

  static void Describe(engine::TypeBuilder<DragHandler>& t);

  // Line widths, camera, and the release weights when changeWeigthOnStart is set.
  void Awake() override;
  // Takes GameManager.Instance.
  void Start() override;
  // The input step: finger point, pick at touch start, held flag, release.
  void Update() override;
  // The pull step toward the finger point of the last frame.
  void FixedUpdate() override;

  // The death sequence of the first puppet: hides the model, frees the body,
  // shows the explosion and reports one death. Neither tests nor sets isDead
  // (see KillPuppet).
  void ChangeMaterialAfterDeath();
  // Follow-up of a death, 1.5 s later: in a two-character mission the puppet
  // that died goes away and, while the other one lives, dragging resumes.
  void CallForTwoCharacter();
  // The kill step for the puppet numbered `ragdollNo` (the bone's RagdollNo):
  // with one character, if not yet dead, mark dead and run the death sequence.
  // With two, each puppet dies once, also while the handler is still dead from
  // the other puppet's death, and the death sequence works on that puppet.
  void KillPuppet(int ragdollNo = 0);

  // The puppet chosen by the picker's number: the first without two characters;
  // with two, 0 the first, 1 the second, anything else none.
  puppet::PuppetController* ChoosePuppet(int ragdollNo) const;
  // Writes a weight pair, pin weight first; does nothing without a puppet.
  static void SetPuppetWeights(puppet::PuppetController* puppet, float pin, float muscle);
  // Current pull magnitude: distance times springForce; 0 after a release.
  float forceApplied() const { return force_Applied_; }
  // Whether the primary touch is held (refreshed every frame).
  bool characterBonePicked() const { return isCharacterBonePicked_; }
  // The finger's world point of the last frame.
  engine::Vec3 fingerWorldPoint() const { return currentMousePositionGlobal_; }

  // Delay between a death and its follow-up, in seconds of game time.
  static constexpr float kFollowUpSeconds = 1.5f;
  // Touches starting at or below this fraction of the screen height pick nothing.
  static constexpr float kBottomBand = 0.1f;

 private:
  // One physics step of pull toward the finger, for the joint at `nearByJointPos`.
  void DragRagdoll(engine::Vec3 nearByJointPos);
  engine::Vec3 FingerToWorld(engine::Vec2 screen) const;
  void FirstDragNotice();
  // The death sequence for puppet `index` (0 first, 1 second).
  void DeathSequence(int index);
  // Puppet index of a death: the second puppet only for number 1 in a
  // two-character mission, the first for every other number.
  int DeathIndex(int ragdollNo) const { return isThereTwoCharacter && ragdollNo == 1 ? 1 : 0; }
  puppet::PuppetController* PuppetAt(int index) const;

  bool isCharacterBonePicked_ = false;
  float force_Applied_ = 0;
  engine::Vec2 startMousePosition_;
  engine::Vec3 currentMousePositionGlobal_;
  // Which puppets the death sequence has run for, by puppet index.
  bool puppetDead_[2] = {false, false};
  // Puppet indices of the deaths whose follow-up is still due, oldest first
  // (every follow-up waits the same time, so they come due in this order).
  std::deque<int> followUps_;
};
