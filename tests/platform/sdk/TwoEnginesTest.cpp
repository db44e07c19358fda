// Two engines in one process: the pointer, the screen and the stand-ins of
// outside services are each engine's own, a stand-in's answers arrive in the
// frames of its own engine, and ending one engine leaves the other working.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/render/Screen.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/RemoteSettingsService.h"
#include "platform/sdk/SdkTrace.h"

namespace {

using sdk::RemoteSettingsService;

void UseLocalSettings(const std::string& document) {
  sdk::RemoteSettingsOptions options;
  options.localSettings = std::map<std::string, std::string>{{"RemoteJsonValues", document}};
  RemoteSettingsService::Get().Configure(options);
}

TEST(TwoEnginesTest, EachHoldsItsOwnPointerScreenAndStandIns) {
  auto a = std::make_unique<engine::Engine>();
  input::InputEvent down;
  down.type = input::InputEventType::PointerDown;
  down.position = {10, 20};
  input::Input::Apply(down);
  render::Screen::SetSize(400, 800);
  sdk::SdkTraceEntry entry;
  entry.network = "acorn";
  entry.event = "load";
  sdk::SdkTrace::Get().Write(entry);
  UseLocalSettings(R"({"from":"a"})");

  auto b = std::make_unique<engine::Engine>();
  EXPECT_FALSE(input::Input::GetMouseButton(0)) << "the pointer held in the other engine";
  EXPECT_EQ(render::Screen::width(), render::Screen::kDefaultWidth);
  EXPECT_TRUE(sdk::SdkTrace::Get().Lines().empty());
  EXPECT_TRUE(RemoteSettingsService::Get().options().localSettings == std::nullopt);
  EXPECT_NE(&sdk::AdExchange::Get(), &a->Service<sdk::AdExchange>());

  // A fetch of each engine completes in that engine's frames, with its own document.
  UseLocalSettings(R"({"from":"b"})");
  RemoteSettingsService::Get().FetchAsync({}, {});
  a->Service<RemoteSettingsService>().FetchAsync({}, {});
  b->Frame();
  EXPECT_EQ(RemoteSettingsService::Get().completedFetches(), 1);
  EXPECT_EQ(a->Service<RemoteSettingsService>().completedFetches(), 0) << "answered in the other engine's frame";
  EXPECT_EQ(RemoteSettingsService::Get().GetJson("RemoteJsonValues", ""), R"({"from":"b"})");

  // Ending the newer engine ends its services; the older one goes on with its own.
  b.reset();
  EXPECT_TRUE(input::Input::GetMouseButton(0));
  EXPECT_EQ(input::Input::mousePosition().x, 10);
  EXPECT_EQ(render::Screen::width(), 400);
  EXPECT_EQ(sdk::SdkTrace::Get().Find("load", "acorn").size(), 1u);
  a->Frame();
  EXPECT_EQ(RemoteSettingsService::Get().completedFetches(), 1);
  EXPECT_EQ(RemoteSettingsService::Get().GetJson("RemoteJsonValues", ""), R"({"from":"a"})");
}

TEST(TwoEnginesTest, AnswersStillPendingWhenTheirEngineEndsAreDroppedNotDelivered) {
  auto a = std::make_unique<engine::Engine>();
  auto b = std::make_unique<engine::Engine>();
  int answered = 0;
  RemoteSettingsService::Get().AddFetchCompletedHandler([&](sdk::ConfigOrigin) { ++answered; });
  UseLocalSettings("{}");
  RemoteSettingsService::Get().FetchAsync({}, {});
  b.reset();  // its queue goes with it, the answer still in it
  a->Frame();
  a->Frame();
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(RemoteSettingsService::Get().completedFetches(), 0);
}

}  // namespace
