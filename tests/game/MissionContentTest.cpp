// The missions of "GamePlay Puppet" as the built scene holds them: every
// mission has a goal line that fits its label under the level badge, and no two
// missions share a stage layout (the stage's objects after the scene is built:
// their component types, positions and sizes, whatever prefab files they came from).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameCommands.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

// One line per object of a stage: its component types, its world position and
// its world size (scale times box size where it has a box), rounded to 5 cm so
// that a nudge of a prop does not count as a new layout.
std::vector<std::string> Layout(const engine::Object& stage) {
  std::vector<std::string> lines;
  const auto round = [](float v) { return int(std::lround(v / 0.05f)); };
  std::vector<const engine::Object*> todo{&stage};
  while (!todo.empty()) {
    const engine::Object* o = todo.back();
    todo.pop_back();
    for (const engine::Object* c : o->children()) todo.push_back(c);
    if (o->components().empty()) continue;
    std::vector<std::string> types;
    for (const auto& c : o->components()) types.push_back(c->type().name);
    std::sort(types.begin(), types.end());
    engine::Vec3 size = o->lossyScale();
    if (auto* box = o->GetComponent<physics::BoxCollider>())
      size = {size.x * box->size.x, size.y * box->size.y, size.z * box->size.z};
    const engine::Vec3 p = o->position();
    std::string line;
    for (const std::string& t : types) line += t + "+";
    char where[160];
    std::snprintf(where, sizeof where, " at %d,%d,%d size %d,%d,%d", round(p.x), round(p.y), round(p.z), round(size.x),
                  round(size.y), round(size.z));
    lines.push_back(line + where);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class MissionContentTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    E().LoadSceneAsync("GamePlay Puppet");
    Frames(2);
    ASSERT_EQ(E().activeSceneName(), "GamePlay Puppet");
    gm_ = GameManager::Instance.get();
    ASSERT_NE(gm_, nullptr);
    ASSERT_EQ(gm_->missions.size(), std::size_t(GameManager::kMissionCount));
  }
  engine::Object& Mission(int i) { return *gm_->missions[std::size_t(i)]; }

  GameManager* gm_ = nullptr;
};

TEST_F(MissionContentTest, EveryMissionHasAGoalLineThatFitsTheLabelUnderTheBadge) {
  ASSERT_TRUE(gm_->GoalTxt);
  const ui::Text& label = *gm_->GoalTxt;
  const ui::FontRef font = ui::Font::Load(label.font);
  // The label's rounded ends take some of its width.
  const float room = label.object().GetComponent<ui::RectTransform>()->sizeDelta().x - 2 * 12.0f;
  for (int i = 0; i < GameManager::kMissionCount; ++i) {
    SCOPED_TRACE("mission " + std::to_string(i));
    auto* data = Mission(i).GetComponent<LevelData>();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->goalText.empty());
    EXPECT_EQ(data->goalText.find('\n'), std::string::npos) << "one line";
    EXPECT_LE(font->MeasureWidth(data->goalText, label.fontSize), room) << "\"" << data->goalText << "\" is too wide";
  }
  // The line shown is the played mission's.
  EXPECT_EQ(label.text, Mission(gm_->levelNo).GetComponent<LevelData>()->goalText);
}

TEST_F(MissionContentTest, NoTwoMissionsShareAStageLayout) {
  std::vector<std::vector<std::string>> layouts;
  for (int i = 0; i < GameManager::kMissionCount; ++i) {
    engine::Object* stage = Mission(i).Find("Stage");
    ASSERT_NE(stage, nullptr) << "mission " << i;
    layouts.push_back(Layout(*stage));
    EXPECT_GE(layouts.back().size(), 3u) << "mission " << i << " has a floor and some props";
  }
  for (int i = 0; i < GameManager::kMissionCount; ++i) {
    int sameAs = -1;
    for (int j = 0; j < GameManager::kMissionCount && sameAs < 0; ++j)
      if (j != i && layouts[std::size_t(i)] == layouts[std::size_t(j)]) sameAs = j;
    EXPECT_LT(sameAs, 0) << "mission " << i << " has the same stage layout as mission " << sameAs;
  }
}

// The comparison itself: a repeated stage is caught even when one copy is
// moved by less than the rounding, and a moved prop makes a new layout.
TEST_F(MissionContentTest, TheLayoutComparisonSeesMovedPropsAndIgnoresNudges) {
  engine::Object* a = Mission(7).Find("Stage");
  ASSERT_NE(a, nullptr);
  const std::vector<std::string> before = Layout(*a);
  engine::Object* mine = nullptr;
  for (engine::Object* c : a->children())
    if (c->name() == "Mine") mine = c;
  ASSERT_NE(mine, nullptr);
  const engine::Vec3 at = mine->localPosition();
  mine->SetLocalPosition({at.x + 0.01f, at.y, at.z});
  EXPECT_EQ(Layout(*a), before) << "a centimetre is a nudge";
  mine->SetLocalPosition({at.x + 1.0f, at.y, at.z});
  EXPECT_NE(Layout(*a), before) << "a metre is a new layout";
}

}  // namespace
