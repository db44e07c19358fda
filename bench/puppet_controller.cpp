// Cost of one puppet's controller step (target following, pin forces, muscle
// torques) beside the Bullet step of the same world, measured in the same run:
// each physics step times the controller, then the world's step, whose Bullet
// part is timed from Bullet's own pre- and post-step callbacks.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>

#include "BenchSummary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"
#include "platform/puppet/PuppetBuilder.h"
#include "platform/puppet/PuppetController.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_tickStart;
double g_bulletNs = 0;

void PreTick(btDynamicsWorld*, btScalar) { g_tickStart = Clock::now(); }
void PostTick(btDynamicsWorld*, btScalar) {
  g_bulletNs += std::chrono::duration<double, std::nano>(Clock::now() - g_tickStart).count();
}

// One puppet on the ground at the given weights; the controller is stepped by hand.
void RunPuppet(benchmark::State& state, float pin, float muscle) {
  engine::EngineConfig config;
  config.frameDelta = engine::Time::kFixedDelta;
  engine::Engine e(config);
  auto& world = physics::PhysicsWorld::For(e);
  auto* ground = e.CreateObject("Ground");
  ground->SetPosition({0, -0.5f, 0});
  ground->AddComponent<physics::BoxCollider>()->size = {40, 1, 40};
  auto* o = e.CreateObject("Puppet");
  auto* builder = o->AddComponent<puppet::PuppetBuilder>();
  auto* pc = builder->controller();
  pc->SetWeights(pin, muscle);
  e.RunFrames(50);  // settle with the engine driving everything
  pc->SetEnabled(false);
  pc->SetWeights(pin, muscle);

  btDiscreteDynamicsWorld& bw = physics::BulletWorld(world);
  bw.setInternalTickCallback(PreTick, nullptr, true);
  bw.setInternalTickCallback(PostTick, nullptr, false);
  double controllerNs = 0;
  g_bulletNs = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    pc->ApplyForces(engine::Time::kFixedDelta);
    controllerNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    world.PhysicsStep(engine::Time::kFixedDelta);
    ++steps;
  }
  bw.setInternalTickCallback(nullptr, nullptr, true);
  bw.setInternalTickCallback(nullptr, nullptr, false);
  state.counters["controller_ns"] = controllerNs / double(steps);
  state.counters["bullet_ns"] = g_bulletNs / double(steps);
  state.counters["share"] = g_bulletNs > 0 ? controllerNs / g_bulletNs : -1;
}

void BM_PuppetStanding(benchmark::State& state) { RunPuppet(state, 0.55f, 0.55f); }
BENCHMARK(BM_PuppetStanding)->Iterations(3000);

void BM_PuppetDragWeights(benchmark::State& state) { RunPuppet(state, 0.01f, 0.35f); }
BENCHMARK(BM_PuppetDragWeights)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  auto r = bench::RunAll(argc, argv);
  double worst = -1;
  for (const char* name : {"BM_PuppetStanding/iterations:3000", "BM_PuppetDragWeights/iterations:3000"}) {
    double c = r.Counter(name, "controller_ns"), b = r.Counter(name, "bullet_ns");
    std::printf("%s: controller %.0f ns, Bullet step %.0f ns per physics step\n", name, c, b);
    if (b > 0 && c > 0) worst = std::max(worst, c / b);
  }
  return bench::Summary("puppet-controller-share", worst, false, 0.20) ? 0 : 1;
}
