// The game executable.
#include <cstdio>

#include "platform/engine/CommandLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

int main(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  engine::EngineConfig config;
  engine::Engine e(config);
  int frames = cl.GetInt("frames", 60);
  e.RunFrames(frames);
  engine::Log::Info("ran " + std::to_string(e.frameCount()) + " frames");
  return 0;
}
