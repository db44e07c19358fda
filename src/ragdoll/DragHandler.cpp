/*
 * Turns pointer input into a spring pull on a picked joint, and runs the puppets' deaths. Update
 * stores the finger's world point each frame, asks the picker for a joint on a press and ends the
 * pull on a release; FixedUpdate applies the forces from that stored state. While isDead is set,
 * neither picking nor pulling happens. KillPuppet filters repeated deaths, DeathSequence carries
 * one out, and CallForTwoCharacter finishes it after a delay, with followUps_ carrying the puppet
 * index between them.
 */
#include "ragdoll/DragHandler.h"

#include "game/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetController.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Screen.h"
#include "ragdoll/GetCloseJoint.h"

RG_COMPONENT(DragHandler)

using engine::Vec2;
using engine::Vec3;

// DeathSequence schedules CallForTwoCharacter by its name as a string, so a rename has to cover
// the method, the operation name here and that call.
void DragHandler::Describe(engine::TypeBuilder<DragHandler>& t) {
  t.Field("lineRenderer", &DragHandler::lineRenderer)
      .Field("connectedBodyDampFactor", &DragHandler::connectedBodyDampFactor)
      .Field("bodyPosition", &DragHandler::bodyPosition)
      .Field("mainCam", &DragHandler::mainCam)
      .Field("cameraDistanceFromCharacter", &DragHandler::cameraDistanceFromCharacter)
      .Field("distanceAllowedForLine", &DragHandler::distanceAllowedForLine)
      .Field("puppetController", &DragHandler::puppetController)
      .Field("puppetController2", &DragHandler::puppetController2)
      .Field("FingerPointer", &DragHandler::FingerPointer)
      .Field("springForce", &DragHandler::springForce)
      .Field("startDragPos", &DragHandler::startDragPos)
      .Field("_getCloseJoint", &DragHandler::_getCloseJoint)
      .Field("leftHandName", &DragHandler::leftHandName)
      .Field("rightHandName", &DragHandler::rightHandName)
      .Field("isDead", &DragHandler::isDead)
      .Field("animatedSkin", &DragHandler::animatedSkin)
      .Field("RagdollbreakForce", &DragHandler::RagdollbreakForce)
      .Field("bodyParts", &DragHandler::bodyParts)
      .Field("isUpdatePos", &DragHandler::isUpdatePos)
      .Field("PinWiegthOnDrag", &DragHandler::PinWiegthOnDrag)
      .Field("muscleWeigthOnDrag", &DragHandler::muscleWeigthOnDrag)
      .Field("PinWiegthOnReleaseDrag", &DragHandler::PinWiegthOnReleaseDrag)
      .Field("muscleWeigthOnReleaseDrag", &DragHandler::muscleWeigthOnReleaseDrag)
      .Field("changeWeigthOnStart", &DragHandler::changeWeigthOnStart)
      .Field("isThereTwoCharacter", &DragHandler::isThereTwoCharacter)
      .Field("explosion", &DragHandler::explosion)
      .Field("Manager", &DragHandler::Manager)
      .Operation("ChangeMaterialAfterDeath", &DragHandler::ChangeMaterialAfterDeath)
      .Operation("CallForTwoCharacter", &DragHandler::CallForTwoCharacter);
}

puppet::PuppetController* DragHandler::ChoosePuppet(int ragdollNo) const {
  if (!isThereTwoCharacter) return puppetController.get();
  if (ragdollNo == 0) return puppetController.get();
  if (ragdollNo == 1) return puppetController2.get();
  return nullptr;
}

void DragHandler::SetPuppetWeights(puppet::PuppetController* puppet, float pin, float muscle) {
  if (!puppet) return;
  puppet->SetWeights(pin, muscle);
}

Vec3 DragHandler::FingerToWorld(Vec2 screen) const {
  render::Camera* cam = mainCam.get();
  // Without a camera the last finger point is kept, so the pull target stays where it was.
  if (!cam) return currentMousePositionGlobal_;
  return cam->ScreenToWorldPoint({screen.x, screen.y, cameraDistanceFromCharacter});
}

void DragHandler::Awake() {
  // No pull yet: the line and the finger marker stay hidden until the first
  // pulling step shows them, whatever the scene left them as.
  if (render::LineRenderer* line = lineRenderer.get()) {
    line->startWidth = 0.1f;
    line->endWidth = 0.1f;
    line->enabled = false;
  }
  if (engine::Object* marker = FingerPointer.get()) marker->SetActive(false);
  // A camera set in the scene wins, then one on this object, then the main camera.
  if (!mainCam) {
    render::Camera* cam = object().GetComponent<render::Camera>();
    mainCam.Reset(cam ? cam : render::Camera::main());
  }
  if (changeWeigthOnStart) {
    GetCloseJoint* picker = _getCloseJoint.get();
    // Only one puppet is written here. In a two-character mission it is the one the picker's
    // number selects, and with no picker it is the first.
    SetPuppetWeights(ChoosePuppet(picker ? picker->RagdollNo : 0), PinWiegthOnReleaseDrag, muscleWeigthOnReleaseDrag);
  }
}

void DragHandler::Start() { Manager = GameManager::Instance; }

void DragHandler::Update() {
  GameManager* manager = Manager.get();
  // Returning here leaves isCharacterBonePicked_ at its last value, so FixedUpdate has to test
  // isInGamePlay for itself.
  if (!manager || !manager->isInGamePlay) return;
  GetCloseJoint* picker = _getCloseJoint.get();
  const Vec2 pointer = input::Input::mousePosition();
  const bool down = input::Input::GetMouseButtonDown(0);
  const bool held = input::Input::GetMouseButton(0);
  const bool up = input::Input::GetMouseButtonUp(0);
  // A press that began on a button or scroll bar belongs to the UI; without a
  // press, hold or release there is nothing to give it.
  const bool uiTouch = (down || held || up) && input::Input::pointerConsumedByUI();

  // Death freezes the finger point and stops new picks, but the release step below still runs, so
  // a line left on screen by a death in mid-drag is hidden when the finger lifts.
  if (!isDead) {
    currentMousePositionGlobal_ = FingerToWorld(pointer);
    if (down && !uiTouch) {
      startMousePosition_ = pointer;
      // The same finger point as just worked out.
      startDragPos = currentMousePositionGlobal_;
      // A touch that begins in the bottom tenth of the screen picks nothing.
      if (pointer.y > kBottomBand * float(render::Screen::height()) && picker) picker->GetNearByJoint(startDragPos);
    }
  }

  // Set by any hold outside the UI, even one that picked nothing; FixedUpdate checks the picked
  // collider and its distance before it pulls.
  isCharacterBonePicked_ = held && !uiTouch;

  if (up && !uiTouch) {
    // A later hold without a new pick must not pull.
    if (picker) picker->closestDistance = 3.4028235e38f;
    if (render::LineRenderer* line = lineRenderer.get()) line->enabled = false;
    if (engine::Object* marker = FingerPointer.get()) marker->SetActive(false);
    // Both puppets get the release weights, whichever one was held. The picker keeps only its
    // latest pick, so nothing here depends on which puppet was softened.
    if (picker && picker->isCharacter) {
      SetPuppetWeights(puppetController.get(), PinWiegthOnReleaseDrag, muscleWeigthOnReleaseDrag);
      if (isThereTwoCharacter)
        SetPuppetWeights(puppetController2.get(), PinWiegthOnReleaseDrag, muscleWeigthOnReleaseDrag);
    }
    force_Applied_ = 0;
    FirstDragNotice();
  }

  // The marker takes raw screen coordinates, not the world point. It is moved only while active,
  // and DragRagdoll is what activates it.
  if (engine::Object* marker = FingerPointer.get())
    if (marker->activeInHierarchy()) marker->SetPosition({pointer.x, pointer.y, 0});
}

void DragHandler::FirstDragNotice() {
  // Any release while in gameplay counts, including a tap that picked nothing.
  if (GameManager* manager = Manager.get())
    if (!manager->isDragOnScreen) manager->NotifyFirstDrag();
}

void DragHandler::FixedUpdate() {
  GameManager* manager = Manager.get();
  // Input is sampled per frame and forces are applied per physics step, so several steps may use
  // the same stored finger point and held flag.
  if (!manager || !manager->isInGamePlay || !isCharacterBonePicked_ || isDead) return;
  GetCloseJoint* picker = _getCloseJoint.get();
  if (!picker) return;
  physics::Collider* picked = picker->nearbyJointCollider.get();
  if (!picked) return;
  const Vec3 joint = picked->object().position();
  // A release sets closestDistance to the largest float, which fails this test until the picker
  // writes a new distance.
  if (picker->closestDistance < distanceAllowedForLine) DragRagdoll(joint);
  if (picker->isCharacter) SetPuppetWeights(ChoosePuppet(picker->RagdollNo), PinWiegthOnDrag, muscleWeigthOnDrag);
}

namespace {
// Adds a continuous force to the body a collider moves with; nothing without one.
void PushBodyOf(physics::Collider* collider, Vec3 force) {
  if (physics::Rigidbody* body = collider ? collider->attachedRigidbody() : nullptr)
    body->AddForce(force, physics::ForceMode::Force);
}
physics::Collider* ColliderOn(engine::Object* o) { return o ? o->GetComponent<physics::Collider>() : nullptr; }
}  // namespace

// Spring pull with damping: the force grows with the finger's distance, and the body's scaled
// velocity is subtracted from it. With the finger 2 units away, springForce 100 and the body at
// rest, f is 200; at a 0.02 s step the factor dt * 1000 is 20, so an ordinary bone gets a force of
// 4000. FixedUpdate has already checked the picker and its collider, which are used here without a
// null test.
void DragHandler::DragRagdoll(Vec3 nearByJointPos) {
  GetCloseJoint* picker = _getCloseJoint.get();
  physics::Collider* picked = picker->nearbyJointCollider.get();
  const Vec3 finger = currentMousePositionGlobal_;
  const Vec3 d = finger - nearByJointPos;
  const float length = d.Length();
  // When the finger is on the joint there is no direction to normalize; the zero vector avoids a
  // division by zero that would feed invalid numbers to the physics.
  const Vec3 dir = length > 0.00001f ? d / length : Vec3{};
  const float f = length * springForce;
  force_Applied_ = f;

  physics::Rigidbody* body = picker->nearbyjointRigidbody.get();
  // Returns before the line and marker are shown, so a pick without a body gives no sign of a
  // pull. force_Applied_ has been set by then.
  if (!body) return;
  const Vec3 v = body->velocity() * connectedBodyDampFactor;

  render::LineRenderer* line = lineRenderer.get();
  // The line's enabled flag marks the first step of a pull, so the marker is switched on once per
  // drag. Without a line renderer the marker is not shown either.
  if (line && !line->enabled) {
    line->enabled = true;
    if (engine::Object* marker = FingerPointer.get()) marker->SetActive(true);
  }
  if (line) {
    line->SetPosition(0, nearByJointPos);
    line->SetPosition(1, finger);
  }

  const float dt = engine::Time::fixedDeltaTime();
  const std::string& name = picked->object().name();
  // A hand bone passes the pull up to its parent or grandparent, with 10 percent added. The
  // damping still comes from the picked body's velocity, not from that of the body pushed.
  if (name == leftHandName || name == rightHandName) {
    constexpr float kHand = 1.1f;
    engine::Object* parent = picked->object().parent();
    physics::Collider* parentCollider = ColliderOn(parent);
    // Past this block a parent collider exists, hence a parent too, so parent->parent() can be
    // called without a check.
    if (!parentCollider) {
      // The damping term may not outgrow the pull itself.
      Vec3 vc = v.Length() <= 0.00001f ? Vec3{} : (v.Length() > f ? v.Normalized() * f : v);
      PushBodyOf(picked, (dir * f - vc) * kHand * dt * 1000.0f);
      return;
    }
    // The grandparent takes the pull when it has a collider, else the parent.
    physics::Collider* grandCollider = ColliderOn(parent->parent());
    PushBodyOf(grandCollider ? grandCollider : parentCollider, (dir * f - v) * kHand * dt * 1000.0f);
    // Only a pull passed up to the grandparent goes on to the model follow.
    if (!grandCollider) return;
  } else {
    body->AddForce((dir * f - v) * dt * 1000.0f, physics::ForceMode::Force);
  }

  if (isUpdatePos && picker->isCharacter) {
    engine::Object* skin = animatedSkin.get();
    engine::Object* follow = bodyPosition.get();
    // Only x follows the body. The model keeps its own height, and z is forced to 0.
    if (skin && follow) skin->SetPosition({follow->position().x, skin->position().y, 0});
  }
}

// Unlike ChoosePuppet, which can answer none, every index but 1 gives the first puppet here.
puppet::PuppetController* DragHandler::PuppetAt(int index) const {
  return index == 1 ? puppetController2.get() : puppetController.get();
}

void DragHandler::KillPuppet(int ragdollNo) {
  if (!isThereTwoCharacter) {
    if (isDead) return;
    // Set before the sequence runs, so another bone reporting the same death returns at the test
    // above.
    isDead = true;
    ChangeMaterialAfterDeath();
    return;
  }
  if (ragdollNo != 0 && ragdollNo != 1)
    engine::Log::Warning("DragHandler on " + object().name() + ": a bone of puppet " + std::to_string(ragdollNo) +
                         " died in a two-character mission; counted as the first puppet");
  // In a two-character mission number 1 gives index 1, while 0 and an unexpected 5 both give 0.
  const int index = DeathIndex(ragdollNo);
  // Each puppet dies once; the other one may still die while the handler is
  // dead from the first death.
  if (puppetDead_[index]) return;
  isDead = true;
  DeathSequence(index);
}

void DragHandler::ChangeMaterialAfterDeath() { DeathSequence(0); }

// The model, effect and body parts are shared by both puppets, so a second death goes through them
// again; only the puppet controller and the queued index differ.
void DragHandler::DeathSequence(int index) {
  puppetDead_[index] = true;
  if (engine::Object* skin = animatedSkin.get()) skin->SetActive(false);
  else engine::Log::Warning("DragHandler on " + object().name() + ": no animatedSkin to hide at death");
  // The puppet that died goes limp for good.
  if (puppet::PuppetController* puppet = PuppetAt(index)) puppet->SetEnabled(false);
  else
    engine::Log::Warning("DragHandler on " + object().name() + ": no puppet controller " + std::to_string(index) +
                         " to release at death");
  if (engine::Object* effect = explosion.get()) effect->SetActive(true);
  for (const auto& partRef : bodyParts) {
    engine::Object* part = partRef.get();
    if (!part) continue;
    part->SetActive(true);
    // Parts detached by an earlier death have no parent left and are only activated again.
    if (part->parent()) part->SetParent(nullptr, true);
  }
  // Reads the global instance rather than Manager, which stays unset until Start has run.
  if (GameManager* manager = GameManager::Instance.get()) manager->OnLevelComplete();
  // The delayed call takes no argument, so the index waits in the queue. If puppet 1 dies at 0 s
  // and puppet 0 at 1 s, the queue holds 1, 0 and the follow-ups at 1.5 s and 2.5 s take them in
  // that order.
  followUps_.push_back(index);
  Invoke("CallForTwoCharacter", kFollowUpSeconds);
}

void DragHandler::CallForTwoCharacter() {
  int index = 0;
  // A call with nothing queued falls back to the first puppet. The entry is removed before the
  // one-character return, so the queue does not grow in either kind of mission.
  if (!followUps_.empty()) {
    index = followUps_.front();
    followUps_.pop_front();
  }
  if (!isThereTwoCharacter) return;
  if (puppet::PuppetController* puppet = PuppetAt(index)) puppet->object().SetActive(false);
  // Dragging resumes while the other puppet still lives.
  if (!puppetDead_[1 - index]) isDead = false;
}
