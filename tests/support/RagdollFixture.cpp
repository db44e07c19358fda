/*
 * Builds a scene for ragdoll tests out of single engine objects and drives it with scripted
 * touches. SetUp makes the engine, physics world, input source and camera; after that Manager,
 * Handler, Box, Trigger and Bone add only what a test asks for. Handler records each character
 * root it creates, and Bone and Puppet look characters up in that list, so Handler comes before
 * them when bones are to hang under a character. The touch helpers queue events in one shared
 * source and step a frame, in which the input system polls them.
 */
#include "support/RagdollFixture.h"

#include <deque>

#include "game/DeathSlowMotion.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetController.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/FingerMarker.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/GetCloseJoint.h"
#include "ragdoll/GetDragHandlerRef.h"

namespace testing_support {

namespace {
// Touch events pushed by the test, delivered at the next frame.
class PushedInput : public input::InputSource {
 public:
  // Handing over the whole queue and emptying it makes each pushed event arrive once, however many
  // frames follow.
  void Poll(double, std::vector<input::InputEvent>& out) override {
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  std::vector<input::InputEvent> pending;
};
PushedInput* g_input = nullptr;

// A name the layer table does not know gives a negative number, which becomes layer 0 here, so
// objects can be built without the game's layer names.
int LayerOf(const std::string& name) {
  int layer = physics::Layers::NameToLayer(name);
  return layer < 0 ? 0 : layer;
}
}  // namespace

void RagdollFixture::SetUp() {
  EngineFixture::SetUp();
  engine::SceneData::SetLayerNames([](std::string_view name) { return physics::Layers::NameToLayer(name); });
  physics::PhysicsWorld::For(E());
  // The input system gets a plain pointer to this source, so it is static and outlives each
  // engine. Clearing it keeps events left unpolled by one test out of the next.
  static PushedInput source;
  source.pending.clear();
  g_input = &source;
  E().AdoptSubsystem(std::make_unique<input::InputSystem>(&source));

  camera_ = Create("Main Camera");
  camera_->SetTag("MainCamera");
  camera_->SetPosition({0, 1, -10});
  camera_->AddComponent<render::Camera>();
  manager_ = nullptr;
  handler_ = nullptr;
  roots_.clear();
}

void RagdollFixture::TearDown() { EngineFixture::TearDown(); }

engine::Object* RagdollFixture::Box(const std::string& name, engine::Vec3 position, engine::Vec3 size,
                                    const std::string& layer, float mass, bool floating, engine::Object* parent) {
  engine::Object* o = Create(name.c_str(), parent);
  o->SetPosition(position);
  o->SetLayer(LayerOf(layer));
  o->AddComponent<physics::BoxCollider>()->size = size;
  // With a mass of 0 or less the box gets no rigidbody and stays a static collider; floating then
  // has no effect.
  if (mass > 0) {
    auto* body = o->AddComponent<physics::Rigidbody>();
    body->mass = mass;
    body->useGravity = !floating;
  }
  return o;
}

engine::Object* RagdollFixture::Trigger(const std::string& name, engine::Vec3 position, engine::Vec3 size) {
  engine::Object* o = Create(name.c_str());
  o->SetPosition(position);
  auto* box = o->AddComponent<physics::BoxCollider>();
  box->size = size;
  box->isTrigger = true;
  return o;
}

engine::Object* RagdollFixture::Bone(const std::string& name, engine::Vec3 position, int ragdollNo,
                                     engine::Object* parent, bool ownBody, bool floating) {
  // The number is capped at the last character: with one root, ragdollNo 1 gives min(1, 0) = 0,
  // the only character. Before Handler has run there are no roots and the bone has no parent.
  if (!parent) parent = roots_.empty() ? nullptr : roots_.at(std::min<std::size_t>(ragdollNo, roots_.size() - 1));
  engine::Object* o = Create(name.c_str(), parent);
  o->SetPosition(position);
  o->SetLayer(LayerOf("Ragdoll"));
  o->AddComponent<physics::BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  if (ownBody) {
    auto* body = o->AddComponent<physics::Rigidbody>();
    body->useGravity = !floating;
  }
  // The component keeps the number asked for, even where the parent was capped to another
  // character.
  o->AddComponent<CollisionCheckPuppet>()->RagdollNo = ragdollNo;
  return o;
}

GameManager* RagdollFixture::Manager(int quota) {
  engine::Object* mission = Create("Mission");
  mission->SetActive(false);
  mission->AddComponent<LevelData>();
  engine::Object* o = Create("GameManager");
  manager_ = o->AddComponent<GameManager>();
  // A death beat of no length: these tests time the death rules on real time.
  o->AddComponent<DeathSlowMotion>()->seconds = 0;
  // Every mission slot shares one inactive object and the same quota, so the result does not
  // depend on which mission is current.
  manager_->missions.assign(GameManager::kMissionCount, engine::Ref<engine::Object>(mission));
  manager_->NoOfCharacterToDead.assign(GameManager::kMissionCount, quota);
  manager_->isInGamePlay = true;
  return manager_;
}

DragHandler* RagdollFixture::Handler(bool twoCharacters) {
  engine::Object* drag = Create("Drag");
  auto* picker = drag->AddComponent<GetCloseJoint>();
  picker->jointRadius = 1;
  // The line and the marker start shown, as a scene may leave them; the handler
  // hides them until it pulls.
  auto* line = drag->AddComponent<render::LineRenderer>();
  engine::Object* marker = Create("FingerPointer");
  marker->AddComponent<ui::FingerMarker>();
  engine::Object* skin = Create("AnimatedSkin");

  // The handler's fields are set before it is created, as scene data would.
  drag->SetActive(false);
  handler_ = drag->AddComponent<DragHandler>();
  handler_->lineRenderer = line;
  handler_->_getCloseJoint = picker;
  handler_->FingerPointer = marker;
  handler_->animatedSkin = skin;
  handler_->isThereTwoCharacter = twoCharacters;
  for (int i = 0; i < (twoCharacters ? 2 : 1); ++i) {
    engine::Object* root = Create(i == 0 ? "Character" : "Character2");
    root->AddComponent<GetDragHandlerRef>()->_dragHandler = handler_;
    auto* puppet = root->AddComponent<puppet::PuppetController>();
    (i == 0 ? handler_->puppetController : handler_->puppetController2) = puppet;
    // The order of creation is the index that Puppet and Bone use: 0 for the first character, 1
    // for the second.
    roots_.push_back(root);
  }
  drag->SetActive(true);
  return handler_;
}

puppet::PuppetController* RagdollFixture::Puppet(int index) const {
  return roots_.at(index)->GetComponent<puppet::PuppetController>();
}

int RagdollFixture::Deaths() const { return manager_ ? manager_->charactersDead : 0; }

void RagdollFixture::TouchDown(engine::Vec2 screen) {
  // The move goes first so that the pointer is already at the touched spot when the press is
  // handled in the same frame.
  g_input->pending.push_back({input::InputEventType::PointerMove, screen, 0, {}});
  g_input->pending.push_back({input::InputEventType::PointerDown, screen, 0, {}});
  Frames(1);
}

void RagdollFixture::TouchMove(engine::Vec2 screen) {
  g_input->pending.push_back({input::InputEventType::PointerMove, screen, 0, {}});
  Frames(1);
}

void RagdollFixture::TouchUp() {
  // The release happens where the pointer last was, so a drag ends without an extra movement.
  g_input->pending.push_back({input::InputEventType::PointerUp, input::Input::mousePosition(), 0, {}});
  Frames(1);
}

engine::Vec2 RagdollFixture::ScreenOf(engine::Vec3 p) const {
  engine::Vec3 s = camera_->GetComponent<render::Camera>()->WorldToScreenPoint(p);
  return {s.x, s.y};
}

int RagdollFixture::ScreenHeight() const { return render::Screen::height(); }

}  // namespace testing_support
