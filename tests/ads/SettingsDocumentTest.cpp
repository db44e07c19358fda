// --settings-document: a local document is applied as a fetched one would be.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/SettingsFixture.h"

namespace {

TEST(SettingsDocument, TheGameAppliesALocalDocumentAsIfFetched) {
  testing_support::TempDir dir;
  // The document's own interstitial unit reaches the first network's requests, which
  // only the apply step's identifier copy can do.
  const std::string doc = dir.Write(
      "doc.json", R"({"AdIds":{"AcornIds":{"AcornIntersitialId1":"acorn-doc-0000000000000042/2000000042"}}})");
  const std::string trace = dir.File("trace.ndjson"), log = dir.File("log.txt");
  const std::string cmd = "timeout 60 " + std::string(RG_GAME_EXE) + " --headless --frames 30 --data-dir " +
                          dir.File("data") + " --settings-document " + doc + " --sdk-trace " + trace + " --log-file " +
                          log + " > /dev/null 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  std::stringstream logText, traceText;
  logText << std::ifstream(log).rdbuf();
  traceText << std::ifstream(trace).rdbuf();
  EXPECT_NE(logText.str().find("Downloading New Remote Values"), std::string::npos) << logText.str();
  EXPECT_EQ(logText.str().find("was not applied"), std::string::npos) << logText.str();
  EXPECT_NE(traceText.str().find("acorn-doc-0000000000000042/2000000042"), std::string::npos) << traceText.str();
}

}  // namespace
