// Skeleton descriptions: the shipped humanoid loads and is sound; broken files
// give one clear error naming the file and the bone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/AssetService.h"
#include "platform/puppet/SkeletonLoader.h"

namespace {

using puppet::SkeletonLoader;

// Reads the shipped description straight from its file, without the loader's checks, so a test
// gets the raw document to damage. Each call parses the file afresh, so one caller's edits never
// reach another's. If the file cannot be opened, the parse throws on the empty input.
nlohmann::json Humanoid() {
  std::ifstream in(SkeletonLoader::PathFor("humanoid"));
  return nlohmann::json::parse(in);
}

// Returns a reference into the document, so an assignment through it edits the document itself.
// The reference holds only until the bones array grows or shrinks.
nlohmann::json& Bone(nlohmann::json& doc, const std::string& name) {
  for (auto& b : doc["bones"])
    if (b["name"] == name) return b;
  // A misspelt bone name in a test stops here instead of leaving the document unbroken.
  throw std::runtime_error("no bone " + name);
}

TEST(SkeletonLoader, ShippedHumanoidIsComplete) {
  auto r = SkeletonLoader::Load("humanoid");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& sk = r.skeleton;
  for (const auto& name : SkeletonLoader::RequiredBones()) EXPECT_GE(sk.Find(name), 0) << name;
  // The starting values lie outside the expected masses, so the first bone sets both.
  float lo = 1e9f, hi = 0;
  for (const auto& b : sk.bones) {
    lo = std::min(lo, b.mass);
    hi = std::max(hi, b.mass);
    if (!b.parent.empty()) {
      // Find gives a bone's place in the list. A parent has to stand before its children, so that
      // a walk from front to back meets it first.
      EXPECT_LT(sk.Find(b.parent), sk.Find(b.name)) << b.name;
    }
  }
  // The heaviest bone may weigh at most ten times the lightest: 10 against 1 passes, 10 against
  // 0.9 does not.
  EXPECT_LE(hi / lo, 10.0f);
  EXPECT_EQ(sk.bones.front().name, "pelvis");
  EXPECT_FALSE(sk.ignoredPairs.empty());
  // The feet stand on y = 0.
  const auto& foot = sk.bones[sk.Find("footL")];
  // The underside of the foot's box: the bone's height plus the box's offset, less half the box's
  // height.
  EXPECT_NEAR(foot.position.y + foot.center.y - foot.size.y / 2, 0.0f, 1e-4f);
}

TEST(SkeletonLoader, BrokenDescriptionsNameTheFileAndBone) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the edits capture nothing.
    void (*edit)(nlohmann::json&);
    // The word the error must give in double quotes. This is mostly a bone, but for the unknown
    // pair it is the name that matches no bone, and for the skeleton's own name it is the key.
    const char* bone;
    // A fragment of the error, not its whole text.
    const char* message;
  };
  const Case cases[] = {
      {"missing bone",
       [](nlohmann::json& d) {
         auto& bones = d["bones"];
         for (auto it = bones.begin(); it != bones.end(); ++it)
           if ((*it)["name"] == "handR") {
             // Erasing invalidates the iterator, so the loop has to end before it is advanced.
             bones.erase(it);
             break;
           }
       },
       "handR", "missing"},
      {"zero mass", [](nlohmann::json& d) { Bone(d, "lowerArmL")["mass"] = 0; }, "lowerArmL",
       "mass: 0 is not a finite number greater than 0"},
      {"negative mass", [](nlohmann::json& d) { Bone(d, "head")["mass"] = -2; }, "head",
       "mass: -2 is not a finite number greater than 0"},
      {"mass not a number", [](nlohmann::json& d) { Bone(d, "head")["mass"] = "heavy"; }, "head",
       "mass: expected float"},
      {"no mass", [](nlohmann::json& d) { Bone(d, "head").erase("mass"); }, "head", "missing \"mass\""},
      {"unknown parent", [](nlohmann::json& d) { Bone(d, "footL")["parent"] = "ankle"; }, "footL",
       "unknown bone \"ankle\""},
      {"unknown pair",
       [](nlohmann::json& d) {
         // Adds one pair, a two-element array, whose first name is a real bone and whose second is
         // not.
         d["ignoreCollisions"].push_back({"handL", "tail"});
       },
       "tail", "not a bone"},
      {"mass ratio", [](nlohmann::json& d) { Bone(d, "handL")["mass"] = 0.5; }, "handL", "10 times lighter"},
      {"duplicate", [](nlohmann::json& d) { d["bones"].push_back(Bone(d, "chest")); }, "chest", "declared twice"},
      {"bad limits", [](nlohmann::json& d) { Bone(d, "spine")["joint"]["lowX"] = 50; }, "spine", "joint limits"},
      {"bad shape", [](nlohmann::json& d) { Bone(d, "spine")["shape"] = "cone"; }, "spine", "unknown shape"},
      {"zero capsule", [](nlohmann::json& d) { Bone(d, "upperLegR")["radius"] = 0; }, "upperLegR", "positive"},
      {"shape not text", [](nlohmann::json& d) { Bone(d, "spine")["shape"] = 2; }, "spine", "shape: expected text"},
      {"skeleton name not text", [](nlohmann::json& d) { d["name"] = {"humanoid"}; }, "name", "must be text"},
      {"mass beyond a float", [](nlohmann::json& d) { Bone(d, "head")["mass"] = 1e300; }, "head",
       "mass: 1e+300 is not a finite number"},
      {"size beyond a float",
       [](nlohmann::json& d) {
         // -1e39 is finite as a double but beyond the largest float, about 3.4e38, so the check
         // has to look at the value as a float.
         Bone(d, "chest")["size"] = {0.3, -1e39, 0.2};
       },
       "chest", "size: [x, y, z] must be finite numbers"},
      {"direction 2^32 + 1", [](nlohmann::json& d) { Bone(d, "upperArmL")["direction"] = 4294967297LL; }, "upperArmL",
       "direction: expected int"},
      {"direction 3", [](nlohmann::json& d) { Bone(d, "upperArmL")["direction"] = 3; }, "upperArmL",
       "direction: 3 is not 0, 1 or 2"},
      {"swing limit past a half turn", [](nlohmann::json& d) { Bone(d, "chest")["joint"]["limitY"] = 190; }, "chest",
       "joint: limitY: 190 is not an angle from 0 to 180"},
      {"misspelt key", [](nlohmann::json& d) { Bone(d, "chest")["radius_"] = 0.1; }, "chest",
       "unknown key \"radius_\""},
  };
  for (const Case& c : cases) {
    // A fresh copy for every case, so that each error comes from one edit alone.
    auto doc = Humanoid();
    c.edit(doc);
    auto r = SkeletonLoader::Parse(doc, "assets/skeletons/broken.json");
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find("assets/skeletons/broken.json"), std::string::npos) << c.what << ": " << r.error;
    // The quotes are part of the search, so the name inside a longer word does not count.
    EXPECT_NE(r.error.find(std::string("\"") + c.bone + "\""), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(SkeletonLoader, UnreadableFilesAreErrorsNotCrashes) {
  auto dir = std::filesystem::temp_directory_path() / "rg_skeleton_test";
  std::filesystem::create_directories(dir);
  auto bad = (dir / "garbage.json").string();
  // The JSON breaks off in the middle of a value. The unnamed stream closes at the end of the
  // statement, so the text is on disk before Load reads it.
  std::ofstream(bad) << "{ \"bones\": [ {\"name\": ";
  // One file that cannot be parsed and one that was never written; Load takes a path here as well
  // as a bare name.
  for (const std::string& path : {bad, (dir / "absent.json").string()}) {
    auto r = SkeletonLoader::Load(path);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
  }
  // Valid JSON can still be no skeleton: first the root is an array instead of an object, then the
  // list of bones is empty.
  EXPECT_FALSE(SkeletonLoader::Parse(nlohmann::json::array(), "x.json").ok);
  EXPECT_FALSE(SkeletonLoader::Parse({{"bones", nlohmann::json::array()}}, "x.json").ok);
}

}  // namespace

// A skeleton read once is kept for the run: a change on disk is seen only once
// the asset cache is cleared.
TEST(SkeletonLoader, AFileIsReadOnceARun) {
  auto dir = std::filesystem::temp_directory_path() / "rg_skeleton_kept_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "kept.json").string();
  nlohmann::json doc = Humanoid();
  std::ofstream(path) << doc.dump();
  auto first = SkeletonLoader::Load(path);
  ASSERT_TRUE(first.ok) << first.error;

  Bone(doc, "head")["mass"] = -1;
  // The file now holds a mass the loader refuses, and the indentation changes its length too. A
  // second read would therefore fail, so success on the next line can only come from the kept
  // result.
  std::ofstream(path) << doc.dump(2);
  EXPECT_TRUE(SkeletonLoader::Load(path).ok) << "the kept result";
  engine::Assets().Clear();
  auto changed = SkeletonLoader::Load(path);
  EXPECT_FALSE(changed.ok);
  EXPECT_NE(changed.error.find("\"head\""), std::string::npos) << changed.error;
  std::filesystem::remove_all(dir);
}
