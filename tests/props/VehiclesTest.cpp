// Cars on wheel colliders, through real physics with the game's own car: the
// throttle and steering rules as the wheels receive them, cruising at the top
// speed, the wheel models, the end-of-road respawn and a car running a puppet down.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "props/CarControl.h"
#include "props/CarInstantiate.h"
#include "props/WheelControl.h"
#include "ragdoll/DragHandler.h"
#include "support/RagdollFixture.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr const char* kCarPrefab = "prefabs/props/Car.json";

// 1 when two rotations are the same (q and −q included).
float RotationAgreement(Quat a, Quat b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

class VehiclesTest : public testing_support::RagdollFixture {
 protected:
  void SetUp() override {
    RagdollFixture::SetUp();
    Box("Road", {0, -0.5f, 0}, {120, 1, 10}, "Default");
  }
  // The game's car (facing +x, as in the stages) at `x` on the road, under `parent`.
  CarControl* Car(float x, float vInput, engine::Object* parent = nullptr) {
    engine::Object* o = engine::SceneData::Instantiate(kCarPrefab, parent);
    if (!o) {
      ADD_FAILURE() << "the car prefab does not load";
      return nullptr;
    }
    o->SetPosition({x, o->position().y, 0});
    auto* car = o->GetComponent<CarControl>();
    car->vInput = vInput;
    return car;
  }
  static physics::Rigidbody* Body(CarControl* car) { return car->object().GetComponent<physics::Rigidbody>(); }
  static physics::WheelCollider* Collider(WheelControl* w) { return w->WheelCollider.get(); }
  int CarsInScene() { return int(E().activeScene().FindComponents<CarControl>().size()); }
  static void SetAxis(float h) {
    input::InputEvent e;
    e.type = input::InputEventType::Axis;
    e.axis = h;
    input::Input::Apply(e);
  }
};

// What one frame of CarControl leaves on the wheels, from a given forward speed
// and throttle. Expected torques are computed from the measured speed by the
// car's rule: drive = motorTorque × (1 − clamp(v / maxSpeed, 0, 1)).
TEST_F(VehiclesTest, ThrottleRulesReachTheWheels) {
  struct Row {
    const char* reason;
    float speed;  // forward speed set before the frame
    float vInput;
    bool brakes;  // every wheel brakes and none drives
  };
  const Row rows[] = {
      {"at rest with no throttle: accelerating by nothing, no brake", 0, 0, false},
      {"full throttle from rest: the motorized wheels get the full drive", 0, 1, false},
      {"half throttle rolling forward: half the faded drive", 4, 0.5f, false},
      {"at the top speed the drive has faded to nothing", 11, 1, false},
      {"reverse throttle while rolling forward: every wheel brakes fully", 6, -1, true},
      {"half reverse throttle while rolling forward: half the brake", 6, -0.5f, true},
      {"forward throttle while rolling backward brakes", -3, 1, true},
      {"reverse throttle while rolling backward drives backward at full torque", -3, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    CarControl* car = Car(0, row.vInput);
    ASSERT_NE(car, nullptr);
    Steps(40);  // settled on its suspension
    Body(car)->SetVelocity(car->object().forward() * row.speed);
    Steps(1);
    const float v = car->ForwardSpeed();
    ASSERT_EQ(car->wheels().size(), 4u);
    int motorized = 0;
    for (const auto& ref : car->wheels()) {
      WheelControl* w = ref.get();
      physics::WheelCollider* c = Collider(w);
      ASSERT_NE(c, nullptr);
      if (row.brakes) {
        EXPECT_FLOAT_EQ(c->brakeTorque, car->brakeTorque * std::fabs(row.vInput));
        EXPECT_FLOAT_EQ(c->motorTorque, 0);
        continue;
      }
      EXPECT_FLOAT_EQ(c->brakeTorque, 0);
      if (!w->motorized) {
        EXPECT_FLOAT_EQ(c->motorTorque, 0) << w->object().name() << " is not driven";
        continue;
      }
      ++motorized;
      const float s = v > 0 ? engine::Clamp01(v / car->maxSpeed) : 0.0f;
      EXPECT_NEAR(c->motorTorque, row.vInput * car->motorTorque * (1 - s), 1e-3f);
    }
    if (!row.brakes) {
      EXPECT_EQ(motorized, 2) << "the car is rear-wheel driven";
    }
    E().Destroy(&car->object());
    Steps(1);
  }
}

TEST_F(VehiclesTest, AtRestWithNoThrottleTheCarStaysPut) {
  CarControl* car = Car(0, 0);
  ASSERT_NE(car, nullptr);
  Steps(40);
  const Vec3 start = car->object().position();
  Seconds(2);
  EXPECT_NEAR(car->object().position().x, start.x, 0.02f);
  EXPECT_NEAR(car->ForwardSpeed(), 0, 0.02f);
}

TEST_F(VehiclesTest, FullThrottleCruisesAtAboutTheTopSpeedAndReverseThrottleBrakesThenBacksUp) {
  CarControl* car = Car(-50, 1);
  ASSERT_NE(car, nullptr);
  const Vec3 built = Body(car)->centerOfMass();
  Steps(1);
  EXPECT_NEAR(Body(car)->centerOfMass().y, built.y + car->centreOfGravityOffset, 1e-4f)
      << "the centre of mass is lowered once on the first frame";
  Seconds(7);
  const float cruise = car->ForwardSpeed();
  EXPECT_GT(cruise, 0.85f * car->maxSpeed);
  EXPECT_LE(cruise, car->maxSpeed + 0.05f) << "no drive is left at the top speed";
  EXPECT_NEAR(car->object().position().z, 0, 0.05f) << "drives straight with the axis at 0";

  // Reverse throttle brakes while the car rolls forward, then, once it has
  // stopped, drives it backward.
  car->vInput = -1;
  Steps(10);
  EXPECT_LT(car->ForwardSpeed(), cruise - 1);
  EXPECT_GT(car->ForwardSpeed(), 0);
  Seconds(4);
  EXPECT_LT(car->ForwardSpeed(), -1) << "backing up";
}

// Steerable wheels turn by h × the steering range, which narrows from
// steeringRange at rest to steeringRangeAtMaxSpeed at the top speed.
TEST_F(VehiclesTest, SteeringFollowsTheAxisAndNarrowsWithSpeed) {
  struct Row {
    const char* reason;
    float speed;
    float axis;
  };
  const Row rows[] = {
      {"full right at rest: the whole range", 0, 1},
      {"full left at half the top speed: halfway between the ranges", 4.5f, -1},
      {"half right at the top speed: half the narrow range", 9, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    CarControl* car = Car(0, 0);
    ASSERT_NE(car, nullptr);
    Steps(40);
    SetAxis(row.axis);
    Body(car)->SetVelocity(car->object().forward() * row.speed);
    Steps(1);
    const float s = engine::Clamp01(std::max(car->ForwardSpeed(), 0.0f) / car->maxSpeed);
    const float range = car->steeringRange + (car->steeringRangeAtMaxSpeed - car->steeringRange) * s;
    for (const auto& ref : car->wheels()) {
      WheelControl* w = ref.get();
      EXPECT_NEAR(Collider(w)->steerAngle, w->steerable ? row.axis * range : 0.0f, 1e-3f) << w->object().name();
    }
    SetAxis(0);
    E().Destroy(&car->object());
    Steps(1);
  }
}

TEST_F(VehiclesTest, WheelModelsTurnWithTheirWheelsAndStayInPlace) {
  CarControl* car = Car(-20, 1);
  ASSERT_NE(car, nullptr);
  Steps(1);
  std::vector<Vec3> modelLocal;
  for (const auto& ref : car->wheels()) modelLocal.push_back(ref->wheelModel->localPosition());
  Seconds(1.3f);
  std::size_t i = 0;
  for (const auto& ref : car->wheels()) {
    WheelControl* w = ref.get();
    engine::Object* model = w->wheelModel.get();
    ASSERT_NE(model, nullptr);
    Vec3 p;
    Quat q;
    Collider(w)->GetWorldPose(p, q);
    EXPECT_NEAR(RotationAgreement(model->rotation(), q), 1, 1e-4f) << "the model has the wheel's rotation";
    EXPECT_NEAR(RotationAgreement(w->rotation(), q), 1, 1e-4f);
    const Quat relative = car->object().rotation().Inverse() * model->rotation();
    EXPECT_LT(std::fabs(relative.w), 0.9999f) << "the rolling wheel has turned against the body";
    EXPECT_EQ(model->localPosition(), modelLocal[i++]) << "its position is left to the hierarchy";
  }
}

TEST_F(VehiclesTest, CarReachingTheRoadEndIsReplacedAtTheTemplatesStart) {
  engine::Object* stage = Create("Stage");
  engine::Object* templateCar = engine::SceneData::Instantiate(kCarPrefab, stage);
  ASSERT_NE(templateCar, nullptr);
  const Vec3 startPos = templateCar->localPosition();
  const Quat startRot = templateCar->localRotation();
  templateCar->GetComponent<CarControl>()->vInput = 1;
  engine::Object* end = Trigger("RoadEnd", {startPos.x + 8, 1, 0}, {1, 3, 4});
  end->SetParent(stage);
  end->AddComponent<CarInstantiate>()->carTemplate = kCarPrefab;
  engine::Ref<engine::Object> first(templateCar);

  Seconds(4);
  EXPECT_TRUE(first.expired()) << "the car that reached the end is gone";
  ASSERT_EQ(CarsInScene(), 1) << "exactly one fresh car";
  CarControl* fresh = E().activeScene().FindComponents<CarControl>().front();
  EXPECT_EQ(fresh->object().parent(), stage);
  EXPECT_LT(fresh->object().localPosition().x, startPos.x + 3) << "it starts over at the template's place";
  EXPECT_NEAR(RotationAgreement(fresh->object().localRotation(), startRot), 1, 1e-3f);
  EXPECT_GT(fresh->vInput, 0) << "the template's own throttle: traffic keeps coming";
}

TEST_F(VehiclesTest, FreshCarAppearsExactlyAtTheTemplatePose) {
  engine::Object* stage = Create("Stage");
  stage->SetPosition({5, 0, 0});  // the copy is placed relative to the stage
  engine::Object* end = Trigger("RoadEnd", {5, 1, 0}, {1, 3, 4});
  end->SetParent(stage);
  end->AddComponent<CarInstantiate>()->carTemplate = kCarPrefab;
  CarControl* car = Car(5, 1);  // already inside: enters on the first step
  ASSERT_NE(car, nullptr);
  Steps(2);
  ASSERT_EQ(CarsInScene(), 1);
  engine::Object* fresh = &E().activeScene().FindComponents<CarControl>().front()->object();
  engine::Object* reference = engine::SceneData::Instantiate(kCarPrefab);  // an untouched copy for its pose
  ASSERT_NE(reference, nullptr);
  // One physics step has passed since the copy was made: it has barely settled.
  EXPECT_LT((fresh->localPosition() - reference->localPosition()).Length(), 0.02f);
  EXPECT_NEAR(fresh->position().x, 5 + reference->localPosition().x, 0.02f) << "relative to the stage";
}

TEST_F(VehiclesTest, AnythingButACarPassesTheRoadEndUntouched) {
  engine::Object* end = Trigger("RoadEnd", {0, 1, 0}, {1, 3, 4});
  end->AddComponent<CarInstantiate>()->carTemplate = kCarPrefab;
  engine::Object* crate = Box("Crate", {-3, 1, 0}, {0.5f, 0.5f, 0.5f}, "HitObject", 2, true);
  crate->SetTag("Untagged");
  Steps(1);
  crate->GetComponent<physics::Rigidbody>()->SetVelocity({6, 0, 0});
  Seconds(1.5f);
  EXPECT_FALSE(crate->destroyPending());
  EXPECT_GT(crate->position().x, 2) << "it went through the trigger";
  EXPECT_EQ(CarsInScene(), 0) << "no car was spawned";
}

// A car kills only through the hard-hit rule: on "HitObject" it runs the puppet
// down; on any other layer it just pushes it.
struct KillRow {
  const char* layer;
  bool dies;
};
void PrintTo(const KillRow& row, std::ostream* os) { *os << row.layer << (row.dies ? " kills" : " spares"); }

class CarKillTest : public VehiclesTest, public ::testing::WithParamInterface<KillRow> {};

TEST_P(CarKillTest, CarRunsThePuppetDownOnlyOnTheHardHitLayer) {
  Manager(1);
  Handler();
  handler_->RagdollbreakForce = 7;  // the characters' own threshold
  Bone("Hips", {0, 0.7f, 0});
  CarControl* car = Car(-12, 1);
  ASSERT_NE(car, nullptr);
  car->object().SetLayer(physics::Layers::NameToLayer(GetParam().layer));
  Seconds(4);
  EXPECT_GT(car->object().position().x, 0) << "the car reached the puppet";
  EXPECT_EQ(handler_->isDead, GetParam().dies);
  EXPECT_EQ(Deaths(), GetParam().dies ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Layers, CarKillTest, ::testing::Values(KillRow{"HitObject", true}, KillRow{"Default", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.layer); });

}  // namespace
