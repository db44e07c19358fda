// Contact and trigger events: impact speeds, both parties, normals, entry counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "support/PhysicsFixture.h"

using engine::Vec3;
using physics::Rigidbody;
using testing_support::EventRecorder;

namespace {

class EventsTest : public testing_support::PhysicsFixture {};

TEST_F(EventsTest, DroppedBallReportsImpactSpeedOfFreeFall) {
  for (float h : {1.0f, 5.0f, 20.0f}) {
    SCOPED_TRACE(h);
    engine::Object* floor = Floor();
    auto* floorRec = floor->AddComponent<EventRecorder>();
    Rigidbody* ball = Ball("Ball", {0, h + 0.1f, 0}, 0.1f);
    auto* rec = ball->object().AddComponent<EventRecorder>();
    Steps(int(std::sqrt(2 * h / 9.81f) / 0.02f) + 20);
    ASSERT_EQ(rec->Count("enter"), 1);
    const auto& c = rec->First("enter")->collision;
    float expected = std::sqrt(2 * 9.81f * h);
    EXPECT_NEAR(c.relativeVelocity.Length(), expected, expected * 0.03f);
    EXPECT_GT(c.relativeVelocity.y, 0) << "the other party's velocity minus the ball's points up";
    EXPECT_EQ(c.object, floor);
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_GT(c.contacts[0].normal.y, 0.99f) << "normal points from the floor toward the ball";
    EXPECT_NEAR(c.contacts[0].point.y, 0, expected * 0.02f + 0.01f) << "within one step's travel of the floor";
    // The floor hears of the same contact, seen from its side.
    ASSERT_EQ(floorRec->Count("enter"), 1);
    EXPECT_EQ(floorRec->First("enter")->other, &ball->object());
    EXPECT_LT(floorRec->First("enter")->collision.contacts[0].normal.y, -0.99f);
    E().Destroy(floor);
    E().Destroy(&ball->object());
    Steps(1);
  }
}

TEST_F(EventsTest, BallHittingARestingBoxReportsTheSameSpeedToBoth) {
  Floor();
  Rigidbody* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 3);
  auto* boxRec = box->object().AddComponent<EventRecorder>();
  Steps(30);
  Rigidbody* ball = Ball("Ball", {0, 3.1f, 0}, 0.1f);
  auto* ballRec = ball->object().AddComponent<EventRecorder>();
  Steps(60);
  const EventRecorder::Entry* hitOnBall = ballRec->First("enter");
  ASSERT_NE(hitOnBall, nullptr);
  EXPECT_EQ(hitOnBall->other, &box->object());
  EXPECT_EQ(hitOnBall->collision.rigidbody, box);
  const EventRecorder::Entry* hitOnBox = nullptr;
  for (auto& e : boxRec->entries)
    if (e.kind == "enter" && e.other == &ball->object()) hitOnBox = &e;
  ASSERT_NE(hitOnBox, nullptr);
  float expected = std::sqrt(2 * 9.81f * 2.0f);
  EXPECT_NEAR(hitOnBall->collision.relativeVelocity.Length(), expected, expected * 0.03f);
  EXPECT_FLOAT_EQ(hitOnBall->collision.relativeVelocity.Length(), hitOnBox->collision.relativeVelocity.Length());
  EXPECT_EQ(hitOnBall->collision.relativeVelocity, -hitOnBox->collision.relativeVelocity);
}

TEST_F(EventsTest, ContactExitFollowsWhenTheBodiesPart) {
  Floor();
  Rigidbody* ball = Ball("Ball", {0, 0.1f, 0}, 0.1f);
  auto* rec = ball->object().AddComponent<EventRecorder>();
  Steps(10);
  EXPECT_EQ(rec->Count("enter"), 1);
  EXPECT_EQ(rec->Count("exit"), 0);
  ball->SetVelocity({0, 8, 0});
  Steps(10);
  EXPECT_EQ(rec->Count("exit"), 1);
  EXPECT_EQ(rec->Count("enter"), 1);
}

TEST_F(EventsTest, TriggerReportsOneEnterPerEntry) {
  engine::Object* zone = Create("Zone");
  auto* box = zone->AddComponent<physics::BoxCollider>();
  box->size = {1, 1, 1};
  box->isTrigger = true;
  auto* zoneRec = zone->AddComponent<EventRecorder>();
  Rigidbody* ball = Ball("Ball", {-3, 0, 0}, 0.1f);
  ball->useGravity = false;
  auto* ballRec = ball->object().AddComponent<EventRecorder>();
  ball->SetVelocity({5, 0, 0});
  Steps(60);  // through the zone once: x from -3 to 3
  EXPECT_EQ(zoneRec->Count("trigger-enter"), 1);
  EXPECT_EQ(zoneRec->Count("trigger-exit"), 1);
  EXPECT_EQ(ballRec->Count("trigger-enter"), 1);
  EXPECT_EQ(zoneRec->First("trigger-enter")->other, &ball->object());
  EXPECT_EQ(ballRec->Count("enter"), 0) << "a trigger gives no contact";
  EXPECT_NEAR(ball->velocity().x, 5, 1e-4) << "a trigger does not slow what passes";
  ball->SetVelocity({-5, 0, 0});
  Steps(60);  // and back
  EXPECT_EQ(zoneRec->Count("trigger-enter"), 2);
  EXPECT_EQ(zoneRec->Count("trigger-exit"), 2);
}

// The world sends an event only to components whose type overrides its hook,
// so the detection must see an override wherever it is declared.
struct NoHooks : engine::Component {};
struct ExitOnly : engine::Component {
  void OnCollisionExit(const physics::Collision&) override {}
};
struct TriggerEnterOnly : engine::Component {
  void OnTriggerEnter(physics::Collider&) override {}
};
struct BreakOnly : engine::Component {
  void OnJointBreak(float) override {}
};
struct BelowARecorder : EventRecorder {};  // overrides everything through its base
struct Overloads : engine::Component {     // a name with two members counts as handled
  void OnCollisionEnter(const physics::Collision&) override {}
  void OnCollisionEnter(int) {}
};

TEST(PhysicsHooksTest, TypesCountAsHandlingTheHooksTheyOrABaseOverride) {
  using T = engine::ComponentType;
  const unsigned all = T::kCollisionHooks | T::kTriggerHooks | T::kJointBreakHook;
  EXPECT_EQ(engine::TypeOf<NoHooks>().physicsHooks, 0u);
  EXPECT_EQ(engine::TypeOf<ExitOnly>().physicsHooks, T::kCollisionHooks);
  EXPECT_EQ(engine::TypeOf<TriggerEnterOnly>().physicsHooks, T::kTriggerHooks);
  EXPECT_EQ(engine::TypeOf<BreakOnly>().physicsHooks, T::kJointBreakHook);
  EXPECT_EQ(engine::TypeOf<BelowARecorder>().physicsHooks, all);
  EXPECT_EQ(engine::TypeOf<Overloads>().physicsHooks & T::kCollisionHooks, T::kCollisionHooks);
  EXPECT_EQ(T{}.physicsHooks, all) << "a descriptor made by hand gets every event";
}

// Hands the other party a recorder the first time it touches it.
struct GivesRecorder : engine::Component {
  void OnCollisionEnter(const physics::Collision& c) override {
    if (!c.object->GetComponent<EventRecorder>()) c.object->AddComponent<EventRecorder>();
  }
};

TEST_F(EventsTest, AHandlerAddedByTheFirstPartyHearsTheSameContact) {
  // The floor's collider is older, so its components hear the contact first;
  // the ball has no handler until the floor's hook adds one, which must still
  // get the contact from the ball's side.
  engine::Object* floor = Floor();
  floor->AddComponent<GivesRecorder>();
  floor->AddComponent<NoHooks>();
  Rigidbody* ball = Ball("Ball", {0, 0.5f, 0}, 0.1f);
  ball->object().AddComponent<NoHooks>();
  Steps(40);
  auto* rec = ball->object().GetComponent<EventRecorder>();
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->Count("enter"), 1);
  const physics::Collision& c = rec->First("enter")->collision;
  EXPECT_EQ(c.object, floor);
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_GT(c.relativeVelocity.y, 0) << "the floor's velocity minus the falling ball's";
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_GT(c.contacts[0].normal.y, 0.99f) << "seen from the ball: from the floor toward it";
  EXPECT_EQ(c.contacts[0].thisCollider, ball->object().GetComponent<physics::Collider>());
}

TEST_F(EventsTest, IgnoredLayerPairsDoNotCollide) {
  int ragdoll = physics::Layers::NameToLayer("Ragdoll");
  int hit = physics::Layers::NameToLayer("HitObject");
  engine::Object* floor = Floor();
  floor->SetLayer(hit);
  Rigidbody* a = Ball("Ragdoll ball", {0, 1, 0});
  a->object().SetLayer(ragdoll);
  Rigidbody* b = Ball("Default ball", {3, 1, 0});
  physics::Layers::IgnoreLayerCollision(ragdoll, hit);
  Steps(60);
  EXPECT_LT(a->position().y, -1) << "fell through the ignored floor";
  EXPECT_NEAR(b->position().y, 0.1f, 0.02f) << "rests on it";
}

// The built-in layers and a project's own table (names and a pair that never
// collides) are the defaults; changes made during play are undone by a reset.
TEST(LayersTest, BuiltInAndProjectLayersAreTheDefaults) {
  physics::Layers::SetProjectDefaults({{8, "Ragdoll"}, {11, "Player"}, {40, "Outside"}}, {{8, 11}});
  physics::Layers::SetLayerName(13, "Temporary");
  physics::Layers::IgnoreLayerCollision(0, 8);
  physics::Layers::ResetToDefaults();
  struct Row {
    const char* name;
    int layer;
  } rows[] = {{"Default", 0},    {"Ignore Raycast", 2}, {"Ragdoll", 8},     {"Player", 11},
              {"Temporary", -1}, {"Outside", -1},       {"NoSuchLayer", -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(physics::Layers::NameToLayer(r.name), r.layer) << r.name;
    if (r.layer >= 0) {
      EXPECT_EQ(physics::Layers::LayerToName(r.layer), r.name);
    }
  }
  EXPECT_EQ(physics::Layers::GetMask({"Ragdoll", "Player"}), (1 << 8) | (1 << 11));
  EXPECT_EQ(physics::Layers::LayerToName(40), "");
  EXPECT_TRUE(physics::Layers::GetIgnoreLayerCollision(11, 8)) << "the project's pair, both ways";
  EXPECT_FALSE(physics::Layers::GetIgnoreLayerCollision(0, 8)) << "a change during play is undone";
  physics::Layers::SetProjectDefaults({});
  EXPECT_EQ(physics::Layers::NameToLayer("Ragdoll"), -1);
  EXPECT_FALSE(physics::Layers::GetIgnoreLayerCollision(11, 8));
}

// Each engine has its own layer table, starting from the defaults, and its world
// follows that table: a pair ignored in one engine still collides in the other.
TEST(LayersTest, EachEngineHasItsOwnTableAndItsWorldFollowsIt) {
  engine::EngineConfig config;
  config.frameDelta = engine::Time::kFixedDelta;
  auto dropBall = [](engine::Engine& e) {
    engine::Object* floor = e.CreateObject("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<physics::BoxCollider>()->size = {10, 1, 10};
    floor->SetLayer(9);
    engine::Object* ball = e.CreateObject("Ball");
    ball->SetPosition({0, 1, 0});
    ball->SetLayer(8);
    ball->AddComponent<physics::SphereCollider>()->radius = 0.1f;
    return ball->AddComponent<physics::Rigidbody>();
  };
  auto a = std::make_unique<engine::Engine>(config);
  physics::Layers::SetLayerName(8, "Falling");
  physics::Layers::IgnoreLayerCollision(8, 9);
  physics::Rigidbody* inA = dropBall(*a);

  auto b = std::make_unique<engine::Engine>(config);
  EXPECT_EQ(physics::Layers::LayerToName(8), "") << "the other engine's name";
  EXPECT_FALSE(physics::Layers::GetIgnoreLayerCollision(8, 9));
  physics::Rigidbody* inB = dropBall(*b);

  a->RunFrames(60);
  b->RunFrames(60);
  EXPECT_LT(inA->position().y, -1) << "fell through the floor its engine ignores";
  EXPECT_NEAR(inB->position().y, 0.1f, 0.02f) << "rests on the floor in the engine that did not";

  b.reset();
  EXPECT_EQ(physics::Layers::LayerToName(8), "Falling");
  EXPECT_TRUE(physics::Layers::GetIgnoreLayerCollision(9, 8));
  a->RunFrames(10);
  EXPECT_LT(inA->position().y, -1.5f);
}

}  // namespace

namespace {

class IgnoreTest : public testing_support::PhysicsFixture {};

TEST_F(IgnoreTest, IgnoredBodiesPassThroughEachOtherAndOthersStillCollide) {
  Floor();
  Rigidbody* low = Ball("Low", {0, 0.3f, 0}, 0.3f);
  Rigidbody* high = Ball("High", {0, 2, 0}, 0.3f);
  Rigidbody* third = Ball("Third", {0, 4, 0}, 0.3f);
  physics::Physics::IgnoreCollision(low, high);
  EXPECT_TRUE(physics::Physics::GetIgnoreCollision(high, low));
  low->mass = 2;  // a field change rebuilds nothing that loses the setting
  Steps(150);
  EXPECT_NEAR(high->position().y, 0.3f, 0.03f) << "fell through Low onto the floor";
  EXPECT_GT(third->position().y, 0.8f) << "Third still lands on them";
}

// Telling pairs together syncs the world once instead of once per pair: the
// world must end exactly (bit for bit) as telling them one by one leaves it,
// whatever was written to a body just before, and with a body not built yet.
TEST_F(IgnoreTest, PairsToldTogetherEndExactlyAsPairsToldOneByOne) {
  struct Write {
    const char* what;
    std::function<void(Rigidbody&)> apply;
  } writes[] = {
      {"position",
       [](Rigidbody& b) {
         b.SetPosition({0.05f, 2.5f, 0.02f});
       }},
      {"rotation", [](Rigidbody& b) { b.SetRotation(engine::Quat::Euler(10, 30, 20)); }},
      {"velocity",
       [](Rigidbody& b) {
         b.SetVelocity({0.3f, -2, 0.1f});
       }},
      {"kinematic", [](Rigidbody& b) { b.isKinematic = true; }},
      {"enabled",
       [](Rigidbody& b) {
         b.SetEnabled(false);
         b.SetEnabled(true);
       }},
      {"layer", [](Rigidbody& b) { b.object().SetLayer(9); }},
  };
  // The run's bodies' poses and velocities after the pairs were told and the
  // world stepped on, as raw bits.
  auto run = [&](const Write& w, bool together) {
    TearDown();
    SetUp();
    Floor();
    Rigidbody* low = Ball("Low", {0, 0.3f, 0}, 0.3f);
    Rigidbody* high = Ball("High", {0.01f, 2, 0}, 0.3f);
    Rigidbody* third = Box("Third", {0, 4, 0.02f}, {0.5f, 0.5f, 0.5f});
    // A pair at rest far away, told before: telling it again would wake it.
    Rigidbody* restA = Box("RestA", {20, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody* restB = Box("RestB", {20, 0.75f, 0}, {0.5f, 0.5f, 0.5f});
    physics::Physics::IgnoreCollision(restA, restB);
    Steps(150);
    EXPECT_TRUE(restA->IsSleeping()) << w.what;
    Rigidbody* late = Ball("Late", {0.02f, 6, 0}, 0.3f);  // not built until the world syncs
    w.apply(*high);
    std::vector<std::pair<Rigidbody*, Rigidbody*>> pairs = {
        {low, high}, {high, third}, {restB, restA} /* told before */, {late, low}, {high, low} /* told now */,
        {low, low} /* refused */};
    if (together) {
      physics::Physics::IgnoreCollisions(pairs);
    } else {
      for (auto [a, b] : pairs)
        if (!physics::Physics::GetIgnoreCollision(a, b)) physics::Physics::IgnoreCollision(a, b);
    }
    EXPECT_TRUE(physics::Physics::GetIgnoreCollision(high, low)) << w.what;
    EXPECT_TRUE(physics::Physics::GetIgnoreCollision(third, high)) << w.what;
    EXPECT_TRUE(physics::Physics::GetIgnoreCollision(low, late)) << w.what;
    EXPECT_FALSE(physics::Physics::GetIgnoreCollision(third, late)) << w.what;
    std::vector<float> state;
    auto record = [&] {
      for (Rigidbody* b : {low, high, third, late, restA, restB}) {
        Vec3 p = b->position(), v = b->velocity(), av = b->angularVelocity();
        engine::Quat r = b->rotation();
        state.insert(state.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w, v.x, v.y, v.z, av.x, av.y, av.z,
                                   b->IsSleeping() ? 1.0f : 0.0f});
      }
    };
    record();
    Steps(60);
    record();
    return state;
  };
  for (const Write& w : writes) {
    std::vector<float> oneByOne = run(w, false);
    std::vector<float> together = run(w, true);
    ASSERT_EQ(oneByOne.size(), together.size());
    EXPECT_EQ(std::memcmp(oneByOne.data(), together.data(), oneByOne.size() * sizeof(float)), 0) << w.what;
  }
}

}  // namespace
