#pragma once
// The 32 named object layers, layer masks and the layer collision matrix.
//
// Layer names and the matrix are project settings: each engine has its own
// table (a service, see engine/Services.h), starting from the defaults.
// Defaults: the built-in layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water" and 5 "UI", then the project's own layers and ignored pairs (given
// once by the project with SetProjectDefaults); every other pair collides.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace physics {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  // A mask with every layer.
  static constexpr int kAllLayers = -1;
  // What raycasts hit by default: every layer but "Ignore Raycast".
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycast);

  // The layer named `name`, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // The name of `layer`; empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // Names a layer (0..31); logs and returns false out of range.
  static bool SetLayerName(int layer, std::string name);
  // The mask of the named layers; unknown names are logged and left out.
  static int GetMask(std::initializer_list<std::string_view> names);
  // Whether a mask includes a layer.
  static bool InMask(int layer, int mask) { return layer >= 0 && layer < kCount && (mask >> layer) & 1; }

  // Makes contacts between bodies of layers `a` and `b` ignored (or collide again).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  // True when contacts between the two layers are ignored.
  static bool GetIgnoreLayerCollision(int a, int b);
  // The layers that `layer` collides with, as a mask.
  static std::uint32_t CollisionMask(int layer);
  // Restores the current engine's names and matrix to the defaults (built-in and project layers).
  static void ResetToDefaults();
  // The project's layer names and the layer pairs that never collide, made part
  // of the defaults of every engine and applied to the current one at once.
  // Layers out of range are logged and skipped.
  struct Named {
    int layer;
    std::string name;
  };
  static void SetProjectDefaults(std::vector<Named> names, const std::vector<std::pair<int, int>>& ignoredPairs = {});
  // Increases on every matrix change, so worlds can refresh their contact filters.
  static std::uint64_t matrixVersion();
};

}  // namespace physics
