#pragma once
// The game's own object layers, on top of the engine's built-in ones:
//   8 "Ragdoll"    puppet bones (damage watchers, acid, lightning, treadmills)
//   9 "HitObject"  hard props: lethal on a fast hit, and draggable
//  10 "DragOnly"   props that can be dragged but do not kill
//  11 "Player"     kit characters held by the limp-timer dragger
//  12 "Player1"    kit characters held by the plain dragger
// Every pair collides. The table is given to the layer settings when the game
// library is loaded, so scenes, prefabs and every component see it from the start.
class GameLayers {
 public:
  // Makes the table above the project's default layers (and applies it).
  static void Register();
};
