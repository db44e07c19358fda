// The consent form as a player sees it: on landscape and portrait screens its
// panel, texts and buttons stay whole on the screen, on both pages (the three
// choices, and the purpose list under Manage options).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/sdk/ConsentService.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/EngineFixture.h"

namespace {

// A window that draws nothing: the form is put up only when there is one.
class NullBackend : public render::RenderBackend {
 public:
  void BeginFrame(int, int, engine::Color, engine::Color) override {}
  void SetView(const render::DrawView&) override {}
  void Draw(const render::DrawItem&) override {}
  void EndFrame() override {}
  bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
};

class ConsentFormLayoutTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    auto renderer = std::make_unique<render::Renderer>(std::make_unique<NullBackend>());
    E().AdoptSubsystem(std::make_unique<input::InputSystem>(&touches_));
    E().AdoptSubsystem(std::make_unique<ui::UISystem>(renderer.get()));
    E().AdoptSubsystem(std::move(renderer));
  }

  engine::Object* OpenForm() {
    sdk::ConsentForm form;
    form.Show([](std::optional<sdk::FormError>) {});
    Frames(1);
    for (engine::Object* o : E().AllRoots())
      if (o->name() == "ConsentForm") return o;
    return nullptr;
  }

  // Every drawn rectangle of `page` (and the panel) lies on the screen.
  void ExpectOnScreen(engine::Object* root, const std::string& page) {
    const float w = float(render::Screen::width()), h = float(render::Screen::height());
    auto check = [&](engine::Object* o, const std::string& path) {
      const ui::Rect r = o->GetComponent<ui::RectTransform>()->screenRect();
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= w + 0.5f && r.y + r.height <= h + 0.5f)
          << path << " at (" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ") on " << w << "x" << h;
    };
    engine::Object* panel = root->child(1);
    ASSERT_EQ(panel->name(), "Panel");
    check(panel, "Panel");
    engine::Object* p = nullptr;
    for (engine::Object* c : panel->children())
      if (c->name() == page) p = c;
    ASSERT_NE(p, nullptr) << page;
    int buttons = 0;
    for (engine::Object* c : p->children()) {
      if (!c->GetComponent<ui::Text>() && !c->GetComponent<ui::Button>()) continue;
      buttons += c->GetComponent<ui::Button>() ? 1 : 0;
      check(c, page + "/" + c->name());
    }
    EXPECT_GE(buttons, 1) << page << " has its buttons";
  }

  input::TouchScript touches_;
};

TEST_F(ConsentFormLayoutTest, BothPagesStayWholeOnLandscapeAndPortraitScreens) {
  struct Shape {
    int width, height;
  };
  for (const Shape s : {Shape{1280, 720}, Shape{720, 1280}, Shape{1080, 2340}, Shape{540, 960}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    render::Screen::SetSize(s.width, s.height);
    engine::Object* root = OpenForm();
    ASSERT_NE(root, nullptr) << "the form is put up when there is a window";
    Frames(1);
    ExpectOnScreen(root, "Main");
    // Manage options: the taller purpose list.
    engine::Object* manage = nullptr;
    for (engine::Object* c : root->child(1)->children())
      if (c->name() == "Main")
        for (engine::Object* b : c->children())
          if (b->name() == "ManageOptions") manage = b;
    ASSERT_NE(manage, nullptr);
    manage->GetComponent<ui::Button>()->Click();
    Frames(1);
    ExpectOnScreen(root, "Manage");
    E().Destroy(root);
    Frames(1);
  }
}

}  // namespace
