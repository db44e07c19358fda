// Bodies and their objects stay in step both ways; scene data reads the field
// tables; changing the world from inside physics callbacks is safe.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/engine/ComponentType.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"
#include "support/PhysicsFixture.h"

using engine::Quat;
using engine::Vec3;
using physics::Rigidbody;

namespace {

// Checks that objects and their Bullet bodies agree on poses after steps, teleports and changes of
// parent, that components take their fields from JSON, and that a contact callback may destroy and
// disable things. The pose tests share one helper, which turns a body's transform back into an
// object pose and compares the two. Poses flow both ways: a step writes the bodies' motion to the
// objects, and a move made by the game reaches the body by the next step. Sleep tests at the end
// check what wakes a resting body.
class SceneSyncTest : public testing_support::PhysicsFixture {};

// The object's pose as the body holds it (Bullet's frame sits at the centre of mass).
void ExpectObjectMatchesBody(Rigidbody* rb) {
  const btTransform& t = physics::BulletBody(rb)->getWorldTransform();
  Quat r = physics::FromBt(t.getRotation());
  // The origin is the object's position plus the rotated centre of mass, so the offset is turned
  // by the body's rotation before it is taken off.
  Vec3 p = physics::FromBt(t.getOrigin()) - r * rb->centerOfMass();
  EXPECT_NEAR(Distance(rb->object().position(), p), 0, 1e-4) << rb->object().name();
  EXPECT_LT(Angle(rb->object().rotation(), r), 0.05f) << rb->object().name();
}

TEST_F(SceneSyncTest, ChildBodiesUnderMovingParentBodiesKeepTheirOwnPoses) {
  Floor();
  Rigidbody* upper = Box("Upper", {0, 3, 0}, {0.2f, 0.6f, 0.2f});
  // The lower body is a child of the upper one in the hierarchy, yet is simulated on its own. If
  // the parent's motion were added to the child's pose as well, object and body would drift apart.
  engine::Object* lowerObj = Create("Lower", &upper->object());
  lowerObj->SetLocalPosition({0, -0.6f, 0});
  lowerObj->AddComponent<physics::BoxCollider>()->size = {0.2f, 0.6f, 0.2f};
  Rigidbody* lower = lowerObj->AddComponent<Rigidbody>();
  auto* knee = lowerObj->AddComponent<physics::HingeJoint>();
  knee->connectedBody = upper;
  // In world space the anchor is at y = 3 - 0.6 + 0.3 = 2.7, the bottom end of the upper box, so
  // the hinge starts without any error to correct.
  knee->anchor = {0, 0.3f, 0};
  upper->SetAngularVelocity({0, 0, 4});
  for (int i = 0; i < 120; ++i) {
    Steps(1);
    if (i % 20 == 0) {
      ExpectObjectMatchesBody(upper);
      ExpectObjectMatchesBody(lower);
    }
  }
  // Hinge respected through the hierarchy: the knee points coincide.
  EXPECT_NEAR(Distance(lowerObj->TransformPoint({0, 0.3f, 0}), upper->object().TransformPoint({0, -0.3f, 0})), 0,
              0.02f);
}

TEST_F(SceneSyncTest, GameCodeMovingAnObjectTeleportsItsBodies) {
  Rigidbody* ball = Ball("Ball", {0, 10, 0});
  Steps(10);
  // Read before the move, because the check below needs the speed that the teleport must leave
  // alone.
  Vec3 v = ball->velocity();
  ball->object().SetPosition({5, 20, 0});
  Steps(1);
  EXPECT_NEAR(ball->position().x, 5, 1e-4);
  // The step first adds gravity to the velocity and then moves by the new velocity. With v.y at
  // about -1.96 after ten steps, the ball ends near 20 - 2.16 × 0.02 = 19.957.
  EXPECT_NEAR(ball->position().y, 20 + (v.y - 9.81f * 0.02f) * 0.02f, 1e-3) << "teleported, velocity kept";
  // Moving a plain parent carries the body below it.
  engine::Object* holder = Create("Holder");
  Rigidbody* held = Ball("Held", {0, 0, 0});
  held->useGravity = false;
  held->object().SetParent(holder);
  // This step runs with the ball already under its holder, so the move below is the only change
  // the next one has to pick up.
  Steps(1);
  holder->SetPosition({-3, 1, 2});
  Steps(1);
  // The ball sits at the holder's origin, so its world position must equal the holder's.
  EXPECT_NEAR(Distance(held->position(), {-3, 1, 2}), 0, 1e-4);
}

TEST_F(SceneSyncTest, ComponentsReadTheirFieldsFromSceneData) {
  const engine::ComponentType* t = engine::TypeRegistry::Get().Find("HingeJoint");
  ASSERT_NE(t, nullptr);
  // The component is made from its registered type alone, without an object or a world, which is
  // enough for reading fields.
  auto c = t->create();
  engine::NullResolver nr;
  struct Row {
    const char* field;
    nlohmann::json value;
    bool ok;
    const char* why;
  } rows[] = {
      {"limits", {{"min", -10}, {"max", 20}}, true, "a settings record by member names"},
      {"limits", {{"mni", -10}}, false, "an unknown key is an error naming it"},
      {"breakForce", "Infinity", true, "infinite break force"},
      {"axis", {0, 0, 1}, true, "a vector"},
      {"useMotor", "yes", false, "wrong type"},
  };
  // All rows write to the same component in order, so the checks after the loop see their combined
  // result. The limits must still be -10 and 20 there, so the rejected record with the unknown key
  // may not have reset the maximum.
  for (const Row& r : rows) {
    const engine::FieldInfo* f = t->FindField(r.field);
    ASSERT_NE(f, nullptr) << r.field;
    std::string error = f->read(*c, r.value, nr);
    // An empty string means the value was accepted.
    EXPECT_EQ(error.empty(), r.ok) << r.why << ": " << error;
  }
  auto& hinge = static_cast<physics::HingeJoint&>(*c);
  EXPECT_EQ(hinge.limits.min, -10);
  EXPECT_EQ(hinge.limits.max, 20);
  EXPECT_EQ(hinge.axis, (Vec3{0, 0, 1}));
  for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                           "SpringJoint", "ConfigurableJoint", "FixedJoint", "WheelCollider"})
    EXPECT_NE(engine::TypeRegistry::Get().Find(name), nullptr) << name;
}

TEST_F(SceneSyncTest, BodiesKeepTheirPosesWhenTheirObjectsAreReParented) {
  struct Row {
    const char* why;
    bool underBody;     // the body starts under another body, else under a plain object
    bool moveAncestor;  // the plain object above it is re-parented, else its own object
  } rows[] = {
      {"from under a body to under a plain object", true, false},
      {"from under a plain object to under a body", false, false},
      {"a plain ancestor moved under a body", false, true},
  };
  // Each row builds its scene 10 further along x, since the bodies of earlier rows stay in the
  // world.
  float x = 0;
  for (const Row& r : rows) {
    Rigidbody* carrier = Box(r.why, {x, 5, 0}, {0.5f, 0.5f, 0.5f});
    carrier->useGravity = false;
    // The carrier turns, so a rider wrongly carried along with its new or old parent would show a
    // pose that differs from its body's.
    carrier->SetAngularVelocity({0, 1, 0});
    engine::Object* plain = Create("Plain");
    plain->SetPosition({x + 3, 2, 1});
    engine::Object* holder = Create("Holder", r.moveAncestor ? plain : nullptr);
    // The rider starts under the carrier in the first row, under the plain object in the second,
    // and under the holder, itself a child of the plain object, in the third.
    engine::Object* o = Create("Rider", r.underBody ? &carrier->object() : (r.moveAncestor ? holder : plain));
    o->SetLocalPosition({0, -1, 0});
    o->AddComponent<physics::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    Rigidbody* rider = o->AddComponent<Rigidbody>();
    rider->useGravity = false;
    rider->SetVelocity({0, 0.5f, 0});
    x += 10;
    Steps(2);
    // In the third row the rider's own parent stays the same; only an object above it moves, and
    // the rider's body must still notice.
    if (r.moveAncestor) holder->SetParent(&carrier->object());
    else o->SetParent(r.underBody ? plain : &carrier->object());
    for (int i = 0; i < 3; ++i) {
      Steps(1);
      SCOPED_TRACE(r.why);
      ExpectObjectMatchesBody(rider);
    }
  }
}

// Destroys what it hits and disables its own collider, from inside the contact hook.
class Wrecker : public engine::Component {
 public:
  int hits = 0;
  void OnCollisionEnter(const physics::Collision& c) override {
    ++hits;
    // The floor has no body, so touching it destroys nothing.
    if (c.rigidbody) engine().Destroy(c.object);
    GetComponent<physics::Collider>()->SetEnabled(false);
  }
};

TEST_F(SceneSyncTest, DestroyingAndDisablingInsideCallbacksIsSafe) {
  Floor();
  Rigidbody* a = Ball("A", {0, 1, 0}, 0.3f);
  auto* w = a->object().AddComponent<Wrecker>();
  // The victims lie 0.2 apart with a radius of 0.3, so they overlap one another and many contacts
  // are live when the callback changes the scene.
  for (int i = 0; i < 4; ++i) Ball(("Victim" + std::to_string(i)).c_str(), {0.2f * float(i), 0.3f, 0}, 0.3f);
  Steps(60);
  EXPECT_GE(w->hits, 1);
  int victims = 0;
  // Counts the survivors: each name still found adds one.
  for (int i = 0; i < 4; ++i) victims += E().activeScene().Find("Victim" + std::to_string(i)) != nullptr;
  EXPECT_LT(victims, 4) << "the first hit destroyed its victim";
  EXPECT_LT(a->position().y, -1) << "its collider disabled, it falls through everything";
  // Changes made inside the callback must neither drop nor repeat a step.
  EXPECT_EQ(World().stepCount(), 60u);
}

}  // namespace

namespace {

// Bodies at rest stop being simulated, so whatever should set them moving again has to wake them.
class SleepTest : public testing_support::PhysicsFixture {};

TEST_F(SleepTest, SleepingBodiesWakeWhenWhatHoldsThemGoesOrMoves) {
  engine::Object* shelf = Create("Shelf");
  shelf->SetPosition({0, 1, 0});
  auto* shelfBox = shelf->AddComponent<physics::BoxCollider>();
  shelfBox->size = {2, 0.2f, 2};
  engine::Object* ramp = Create("Ramp");
  ramp->SetPosition({10, 1, 0});
  ramp->AddComponent<physics::BoxCollider>()->size = {2, 0.2f, 2};
  Rigidbody* onShelf = Box("On shelf", {0, 1.35f, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* onRamp = Box("On ramp", {10, 1.35f, 0}, {0.5f, 0.5f, 0.5f});
  // Five seconds, well past the 2 s of rest after which a body sleeps. The boxes start exactly on
  // their supports: 1.1 + 0.25 = 1.35.
  Steps(250);
  ASSERT_TRUE(onShelf->IsSleeping());
  ASSERT_TRUE(onRamp->IsSleeping());
  // Neither box is touched directly, so a box that is not woken would keep hanging at y = 1.35.
  shelfBox->SetEnabled(false);                       // a trap door opens
  ramp->SetRotation(engine::Quat::Euler(0, 0, 30));  // a platform tilts
  Steps(30);
  // In 0.6 s of free fall the box drops about 1.8, to around -0.4.
  EXPECT_LT(onShelf->position().y, 0.5f) << "fell once the shelf was gone";
  EXPECT_GT(onRamp->velocity().Length(), 0.1f) << "slides on the tilted platform";
}

// Every push wakes the body and restarts its rest, however many pushes it gets
// in one step: a body resting for 1.2 s and pushed (even by nothing) is still
// awake 1.2 s later, where it would sleep after 2 s of rest without the push.
TEST_F(SleepTest, EveryPushWakesTheBodyAndRestartsItsRest) {
  using Push = std::function<void(Rigidbody&)>;
  // The pushes are all zero, so the box gains no speed and only the call itself can keep it awake.
  const std::pair<const char*, Push> pushes[] = {
      {"force", [](Rigidbody& b) { b.AddForce({}, physics::ForceMode::Acceleration); }},
      {"torque", [](Rigidbody& b) { b.AddTorque({}); }},
      {"force at a point", [](Rigidbody& b) { b.AddForceAtPosition({}, b.position()); }},
      {"force, then torque twice",
       [](Rigidbody& b) {
         b.AddForce({});
         b.AddTorque({});
         b.AddTorque({});
       }},
  };
  Floor();
  for (const auto& [what, push] : pushes) {
    SCOPED_TRACE(what);
    Rigidbody* box = Box("Box", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    Steps(60);
    ASSERT_FALSE(box->IsSleeping());
    push(*box);
    // The box has now been still for 2.4 s in all but only 1.2 s since the push, so it sleeps here
    // if the push did not restart the count.
    Steps(60);
    EXPECT_FALSE(box->IsSleeping()) << "the push restarted its rest";
    Steps(100);
    ASSERT_TRUE(box->IsSleeping()) << "2 s after the push";
    push(*box);
    // Asked without a step in between: the push itself must wake the body.
    EXPECT_FALSE(box->IsSleeping()) << "a push wakes a sleeping body";
    // The next row puts its box in the same place, so this one has to be gone first.
    E().Destroy(&box->object());
    Steps(1);
  }
}

}  // namespace
