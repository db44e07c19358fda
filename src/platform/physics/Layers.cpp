/*
 * Keeps layer names and a 32-row collision matrix for each engine, seeded from built-in names and
 * process-wide project settings. Bit b of row a says whether layers a and b collide, and both rows
 * of a pair change together so the matrix stays symmetric. Matrix changes take a new version
 * number, which lets worlds notice them.
 */
#include "platform/physics/Layers.h"

#include <array>
#include <atomic>

#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace physics {
namespace {

bool Valid(int layer) { return layer >= 0 && layer < Layers::kCount; }

// The project's layer names and never-colliding pairs: one list for the process,
// given once by the project (from a static initialiser).
struct Project {
  std::vector<Layers::Named> names;
  std::vector<std::pair<int, int>> ignored;
};
// Being a local static, the list is created on first use, so static initialisers in other files
// can fill it.
Project& P() {
  static Project p;
  return p;
}

// Every matrix version of the process is new, so a world never mistakes one
// engine's table for another's.
std::uint64_t NextVersion() {
  static std::atomic<std::uint64_t> next{1};
  return ++next;
}

// The live names and matrix: one per engine, starting from the defaults.
struct Table {
  std::array<std::string, Layers::kCount> names;
  std::array<std::uint32_t, Layers::kCount> matrix;
  std::uint64_t version = 1;
  Table() { Reset(); }
  void Reset() {
    names = {};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    // Project names come after the built-in ones and replace them on the same layer. The index is
    // in range because SetProjectDefaults drops bad layers.
    for (const Layers::Named& n : P().names) names[std::size_t(n.layer)] = n.name;
    matrix.fill(0xffffffffu);
    for (auto [a, b] : P().ignored) {
      // For the pair (8, 9), row 8 loses bit 9 and row 9 loses bit 8.
      matrix[std::size_t(a)] &= ~(1u << unsigned(b));
      matrix[std::size_t(b)] &= ~(1u << unsigned(a));
    }
    version = NextVersion();
  }
};

Table& T() { return engine::Services::Current().Get<Table>(); }

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  // The table is looked up once: collision hooks and ground probes ask often.
  const auto& names = T().names;
  // If two layers share a name, the lower number wins.
  for (int i = 0; i < kCount; ++i)
    if (names[std::size_t(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) { return Valid(layer) ? T().names[std::size_t(layer)] : std::string(); }

bool Layers::SetLayerName(int layer, std::string name) {
  if (!Valid(layer)) {
    engine::Log::Error("Layers: cannot name layer " + std::to_string(layer) + ", layers are 0..31");
    return false;
  }
  // The version stays the same, since names do not affect collisions.
  T().names[std::size_t(layer)] = std::move(name);
  return true;
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (std::string_view n : names) {
    int l = NameToLayer(n);
    if (l < 0) engine::Log::Error("Layers: no layer named \"" + std::string(n) + "\"");
    else mask |= 1u << unsigned(l);
  }
  // "Default" and "Water" give 1 | 16 = 17. Layer 31 makes the result negative, but its bits are
  // still right.
  return int(mask);
}

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!Valid(a) || !Valid(b)) {
    engine::Log::Error("Layers: IgnoreLayerCollision with a layer outside 0..31");
    return;
  }
  auto& m = T().matrix;
  std::uint32_t ba = 1u << unsigned(a), bb = 1u << unsigned(b);
  if (ignore) {
    m[std::size_t(a)] &= ~bb;
    m[std::size_t(b)] &= ~ba;
  } else {
    m[std::size_t(a)] |= bb;
    m[std::size_t(b)] |= ba;
  }
  T().version = NextVersion();
}

bool Layers::GetIgnoreLayerCollision(int a, int b) {
  // An invalid layer counts as not ignored, in line with the full mask CollisionMask returns for
  // it.
  if (!Valid(a) || !Valid(b)) return false;
  return !(T().matrix[std::size_t(a)] & (1u << unsigned(b)));
}

std::uint32_t Layers::CollisionMask(int layer) { return Valid(layer) ? T().matrix[std::size_t(layer)] : 0xffffffffu; }

void Layers::ResetToDefaults() { T().Reset(); }

void Layers::SetProjectDefaults(std::vector<Named> names, const std::vector<std::pair<int, int>>& ignoredPairs) {
  Project& p = P();
  // Each call replaces the earlier project lists instead of adding to them.
  p.names.clear();
  p.ignored.clear();
  for (Named& n : names) {
    if (Valid(n.layer)) p.names.push_back(std::move(n));
    else engine::Log::Error("Layers: cannot name layer " + std::to_string(n.layer) + ", layers are 0..31");
  }
  for (auto [a, b] : ignoredPairs) {
    if (Valid(a) && Valid(b)) p.ignored.emplace_back(a, b);
    else engine::Log::Error("Layers: IgnoreLayerCollision with a layer outside 0..31");
  }
  // This also discards names and pairs changed at run time in the current engine. Tables that
  // already exist in other engines keep their state until they are reset.
  T().Reset();
}

std::uint64_t Layers::matrixVersion() { return T().version; }

}  // namespace physics
