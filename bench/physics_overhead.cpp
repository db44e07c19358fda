// Cost of the engine's physics layer against raw Bullet on the same bodies.
//
// Scene: two humanoid ragdolls (13 bodies each, limited joints, a contact listener
// on every bone) and 30 props falling onto a floor, stepped 10 simulated seconds.
// The same bodies, shapes and constraints are copied into a bare Bullet world, and
// the two are stepped interleaved in one process: the engine through
// PhysicsWorld::PhysicsStep (sync, step, write-back, events and their dispatch),
// Bullet through stepSimulation alone. Then the scaled scene: 136 ragdolls.
//
//   bench_physics_overhead            timings and the summary lines
//   bench_physics_overhead --instr    only the small scene, for counting instructions
//                                     under callgrind (bench/scripts/physics_overhead_instr.sh)
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "BenchSummary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WorldImpl.h"

using engine::Quat;
using engine::Vec3;

namespace {

// What a bone's damage watcher does on contact: reads the impact speed.
class HitListener : public engine::Component {
 public:
  float hardest = 0;
  int hits = 0;
  void OnCollisionEnter(const physics::Collision& c) override {
    hardest = std::max(hardest, c.relativeVelocity.Length());
    ++hits;
  }
};

struct Bone {
  const char* name;
  int parent;
  Vec3 offset;  // local position under the parent (pelvis: world)
  int shape;    // 0 box, 1 capsule along y, 2 sphere
  Vec3 size;    // box size, or (radius, height, -) for capsules and spheres
  float mass;
  int joint;  // 0 configurable (cone-like limits), 1 hinge about x
};

const Bone kHumanoid[] = {
    {"Pelvis", -1, {0, 0, 0}, 0, {0.3f, 0.2f, 0.2f}, 10, 0},
    {"Chest", 0, {0, 0.35f, 0}, 0, {0.35f, 0.35f, 0.2f}, 12, 0},
    {"Head", 1, {0, 0.35f, 0}, 2, {0.12f, 0, 0}, 5, 0},
    {"UpperArmL", 1, {-0.25f, 0.1f, 0}, 1, {0.06f, 0.3f, 0}, 2, 0},
    {"ForeArmL", 3, {0, -0.3f, 0}, 1, {0.05f, 0.28f, 0}, 1.5f, 1},
    {"UpperArmR", 1, {0.25f, 0.1f, 0}, 1, {0.06f, 0.3f, 0}, 2, 0},
    {"ForeArmR", 5, {0, -0.3f, 0}, 1, {0.05f, 0.28f, 0}, 1.5f, 1},
    {"ThighL", 0, {-0.1f, -0.2f, 0}, 1, {0.08f, 0.42f, 0}, 6, 0},
    {"ShinL", 7, {0, -0.42f, 0}, 1, {0.06f, 0.4f, 0}, 4, 1},
    {"FootL", 8, {0, -0.25f, 0.05f}, 0, {0.1f, 0.06f, 0.22f}, 1, 1},
    {"ThighR", 0, {0.1f, -0.2f, 0}, 1, {0.08f, 0.42f, 0}, 6, 0},
    {"ShinR", 10, {0, -0.42f, 0}, 1, {0.06f, 0.4f, 0}, 4, 1},
    {"FootR", 11, {0, -0.25f, 0.05f}, 0, {0.1f, 0.06f, 0.22f}, 1, 1},
};
constexpr int kBones = int(sizeof(kHumanoid) / sizeof(kHumanoid[0]));
// Bare Bullet has no spin limit; with the engine's limit lifted (it is still
// checked every step) both worlds compute the same motion, step for step.
constexpr float kNoSpinLimit = 1e9f;

void BuildRagdoll(engine::Engine& e, Vec3 at, Vec3 spin, int index) {
  std::vector<engine::Object*> objs;
  for (int i = 0; i < kBones; ++i) {
    const Bone& b = kHumanoid[i];
    engine::Object* parent = b.parent < 0 ? nullptr : objs[std::size_t(b.parent)];
    engine::Object* o = e.CreateObject(std::string(b.name) + std::to_string(index), parent);
    o->SetLocalPosition(b.parent < 0 ? at : b.offset);
    o->SetLayer(physics::Layers::NameToLayer("Ragdoll"));
    switch (b.shape) {
      case 0: o->AddComponent<physics::BoxCollider>()->size = b.size; break;
      case 1: {
        auto* c = o->AddComponent<physics::CapsuleCollider>();
        c->radius = b.size.x;
        c->height = b.size.y;
        c->center = {0, -b.size.y * 0.5f, 0};
        break;
      }
      default: o->AddComponent<physics::SphereCollider>()->radius = b.size.x;
    }
    auto* rb = o->AddComponent<physics::Rigidbody>();
    rb->mass = b.mass;
    rb->maxAngularVelocity = kNoSpinLimit;
    o->AddComponent<HitListener>();
    if (b.parent >= 0) {
      auto* parentBody = objs[std::size_t(b.parent)]->GetComponent<physics::Rigidbody>();
      if (b.joint == 1) {
        auto* h = o->AddComponent<physics::HingeJoint>();
        h->connectedBody = parentBody;
        h->useLimits = true;
        h->limits.min = -5;
        h->limits.max = 120;
      } else {
        auto* j = o->AddComponent<physics::ConfigurableJoint>();
        j->connectedBody = parentBody;
        using M = physics::ConfigurableJointMotion;
        j->xMotion = j->yMotion = j->zMotion = M::Locked;
        j->angularXMotion = j->angularYMotion = j->angularZMotion = M::Limited;
        j->lowAngularXLimit.limit = -40;
        j->highAngularXLimit.limit = 60;
        j->angularYLimit.limit = 30;
        j->angularZLimit.limit = 40;
      }
    }
    objs.push_back(o);
  }
  e.RunFrames(0);
  objs[0]->GetComponent<physics::Rigidbody>()->SetAngularVelocity(spin);
}

void BuildScene(engine::Engine& e, int ragdolls, int props) {
  engine::Object* floor = e.CreateObject("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<physics::BoxCollider>()->size = {400, 1, 400};
  int side = 1;
  while (side * side < ragdolls) ++side;
  for (int i = 0; i < ragdolls; ++i)
    BuildRagdoll(e, {float(i % side) * 3.0f, 2.5f + 0.5f * float(i % 3), float(i / side) * 3.0f},
                 {0.5f * float(i % 5), 1, 0.3f}, i);
  for (int i = 0; i < props; ++i) {
    engine::Object* o = e.CreateObject("Prop" + std::to_string(i));
    o->SetPosition({-1.0f + 0.7f * float(i % 6), 0.4f + 0.6f * float(i / 6), -1.0f + 0.37f * float(i % 5)});
    o->SetLayer(physics::Layers::NameToLayer("HitObject"));
    if (i % 3) o->AddComponent<physics::BoxCollider>()->size = {0.4f, 0.3f, 0.5f};
    else o->AddComponent<physics::SphereCollider>()->radius = 0.25f;
    auto* rb = o->AddComponent<physics::Rigidbody>();
    rb->mass = 1 + float(i % 4);
    rb->maxAngularVelocity = kNoSpinLimit;
  }
}

// A bare Bullet world holding copies of the engine world's bodies and constraints.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;

  explicit RawWorld(btDiscreteDynamicsWorld& from) {
    world.setGravity(from.getGravity());
    std::map<const btCollisionObject*, btRigidBody*> map;
    auto& list = from.getCollisionObjectArray();
    for (int i = 0; i < list.size(); ++i) {
      btCollisionObject* src = list[i];
      if (btRigidBody* rb = btRigidBody::upcast(src); rb && !rb->isStaticObject()) {
        float inv = rb->getInvMass();
        btRigidBody::btRigidBodyConstructionInfo info(inv > 0 ? 1 / inv : 0, nullptr, rb->getCollisionShape(),
                                                      rb->getLocalInertia());
        info.m_startWorldTransform = rb->getWorldTransform();
        info.m_friction = rb->getFriction();
        info.m_restitution = rb->getRestitution();
        info.m_linearDamping = rb->getLinearDamping();
        info.m_angularDamping = rb->getAngularDamping();
        auto* copy = new btRigidBody(info);
        copy->setLinearVelocity(rb->getLinearVelocity());
        copy->setAngularVelocity(rb->getAngularVelocity());
        world.addRigidBody(copy);
        map[src] = copy;
        objects.emplace_back(copy);
      } else {
        auto* copy = new btCollisionObject();
        copy->setCollisionShape(src->getCollisionShape());
        copy->setWorldTransform(src->getWorldTransform());
        copy->setFriction(src->getFriction());
        world.addCollisionObject(copy, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.emplace_back(copy);
      }
    }
    auto body = [&](btRigidBody& b) -> btRigidBody& {
      auto it = map.find(&b);
      return it == map.end() ? btTypedConstraint::getFixedBody() : *it->second;
    };
    for (int i = 0; i < from.getNumConstraints(); ++i) {
      btTypedConstraint* c = from.getConstraint(i);
      btTypedConstraint* copy = nullptr;
      if (auto* h = dynamic_cast<btHingeConstraint*>(c)) {
        auto* n =
            new btHingeConstraint(body(h->getRigidBodyA()), body(h->getRigidBodyB()), h->getAFrame(), h->getBFrame());
        n->setLimit(h->getLowerLimit(), h->getUpperLimit());
        copy = n;
      } else if (auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(c)) {
        auto* n = new btGeneric6DofSpring2Constraint(body(g->getRigidBodyA()), body(g->getRigidBodyB()),
                                                     g->getFrameOffsetA(), g->getFrameOffsetB(), RO_XYZ);
        for (int a = 0; a < 3; ++a) {
          n->setLimit(a, g->getTranslationalLimitMotor()->m_lowerLimit[a],
                      g->getTranslationalLimitMotor()->m_upperLimit[a]);
          n->setLimit(3 + a, g->getRotationalLimitMotor(a)->m_loLimit, g->getRotationalLimitMotor(a)->m_hiLimit);
        }
        copy = n;
      }
      if (!copy) continue;
      world.addConstraint(copy, true);
      constraints.emplace_back(copy);
    }
  }
  ~RawWorld() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

// Separate functions, so callgrind can count each side's instructions.
__attribute__((noinline)) void EngineStep(physics::PhysicsWorld& w) { w.PhysicsStep(0.02f); }
__attribute__((noinline)) void RawStep(btDiscreteDynamicsWorld& w) { w.stepSimulation(0.02f, 0, 0.02f); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
  double engineUs, rawUs, engineTotal, rawTotal;
  float drift;  // largest distance between a body and its copy at the end, in metres
};

Result Run(int ragdolls, int props, int steps) {
  engine::EngineConfig cfg;
  cfg.frameDelta = 0.02f;
  engine::Engine e(cfg);
  BuildScene(e, ragdolls, props);
  physics::PhysicsWorld& pw = physics::PhysicsWorld::For(e);
  pw.Sync();
  RawWorld raw(physics::BulletWorld(pw));
  std::vector<double> te, tr;
  using clock = std::chrono::steady_clock;
  for (int i = 0; i < steps; ++i) {
    // Alternate which goes first, so cache effects fall on both alike.
    for (int k = 0; k < 2; ++k) {
      bool engineTurn = (k == 0) == (i % 2 == 0);
      auto t0 = clock::now();
      if (engineTurn) EngineStep(pw);
      else RawStep(raw.world);
      double us = std::chrono::duration<double, std::micro>(clock::now() - t0).count();
      (engineTurn ? te : tr).push_back(us);
    }
  }
  // Same motion in both worlds, so the timings compare the same work.
  float drift = 0;
  auto& ea = physics::BulletWorld(pw).getCollisionObjectArray();
  auto& ra = raw.world.getCollisionObjectArray();
  for (int i = 0, k = 0; i < ea.size() && k < ra.size(); ++i, ++k)
    drift = std::max(drift, (ea[i]->getWorldTransform().getOrigin() - ra[k]->getWorldTransform().getOrigin()).length());
  std::printf("%d ragdolls: after %d steps the two worlds differ by at most %.6f m\n", ragdolls, steps, drift);
  double se = 0, sr = 0;
  for (double x : te) se += x;
  for (double x : tr) sr += x;
  return {Median(te), Median(tr), se, sr, drift};
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  bool instr = argc > 1 && std::strcmp(argv[1], "--instr") == 0;
  if (instr) {
    Run(2, 30, 500);
    return 0;
  }
  Run(2, 30, 50);  // warm-up
  Result small = Run(2, 30, 500);
  std::printf("two ragdolls + 30 props, 500 steps: engine %.1f us/step, raw Bullet %.1f us/step (medians)\n",
              small.engineUs, small.rawUs);
  Result big = Run(136, 30, 100);
  double rtfEngine = 100 * 0.02 / (big.engineTotal * 1e-6), rtfRaw = 100 * 0.02 / (big.rawTotal * 1e-6);
  std::printf(
      "136 ragdolls + 30 props, 100 steps: engine %.0f us/step, raw Bullet %.0f us/step; real-time factor engine %.2f, "
      "raw %.2f\n",
      big.engineTotal / 100, big.rawTotal / 100, rtfEngine, rtfRaw);
  bool ok = true;
  // Raw Bullet's time over the engine's for the same steps (1 is no overhead).
  ok &= bench::Summary("physics-136-raw-over-engine", big.rawTotal / big.engineTotal, true, 0.85);
  // Simulated seconds per second of the engine's physics at 136 ragdolls (1 is real time).
  ok &= bench::Summary("physics-136-realtime-factor", rtfEngine, true, 1.0, "%.2f");
  // The two worlds must compute the same motion, or the timings compare different work.
  constexpr float kMaxDrift = 1e-3f;
  const float drift = std::max(small.drift, big.drift);
  if (drift > kMaxDrift) {
    std::printf(
        "physics-overhead: the worlds diverged by %.6f m (more than %.3f m): the timings compare different work\n",
        double(drift), double(kMaxDrift));
    return 1;
  }
  ok &= bench::Summary("physics-overhead", small.engineUs / small.rawUs, false, 1.10);

  // The engine's share as puppets grow: it must stay flat (no per-step cost that
  // grows faster than Bullet's own).
  std::printf("puppets | engine us/step | raw Bullet us/step | engine / raw\n");
  double lo = 1e9, hi = 0;
  for (int n : {1, 2, 4, 8, 16, 32}) {
    Result r = Run(n, 0, 200);
    if (r.drift > kMaxDrift) {
      std::printf("physics-scaling: %d puppets: the worlds diverged by %.6f m\n", n, double(r.drift));
      ok = false;
    }
    const double ratio = r.engineUs / r.rawUs;
    std::printf("%7d | %14.1f | %18.1f | %.3f\n", n, r.engineUs, r.rawUs, ratio);
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
  }
  ok &= bench::Summary("physics-scaling-spread", hi / lo, false, 1.15, "%.3f",
                       ": the largest engine share over the smallest, 1 to 32 puppets");
  return ok ? 0 : 1;
}
