// The development settings server: its flags, and documents that are not UTF-8
// text (refused at start; answered with a plain message when edited in later).
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "support/SettingsFixture.h"

namespace {

using testing_support::SettingsServer;
using testing_support::TempDir;

// Runs the server with `flags` until it exits (stopped after 10 s: a server that
// went on serving gives 124); its exit code, with its output in `out`.
int RunServer(const std::string& flags, std::string& out) {
  // Both output streams go into out, so a usage text or an error is matched whichever stream the
  // server writes it to.
  std::string cmd = "timeout 10 " + std::string(RG_SETTINGS_SERVER) + " " + flags + " 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose waits for the command to end and returns its wait status. timeout passes on the
  // server's own exit code when the server ends in time.
  return WEXITSTATUS(::pclose(p));
}

TEST(SettingsServerTest, RunsThatEndAtOnce) {
  TempDir dir;
  struct Row {
    const char* why;
    std::string flags;
    int code;
    std::string says;
  };
  // Writes a document and returns the flag that names it. All the files are written while the
  // table is built, before the first run, so each row needs a file name of its own.
  auto doc = [&](const char* name, const std::string& bytes) { return "--document " + dir.Write(name, bytes); };
  // The text {"k":" takes up offsets 0 to 5, so the first byte of the value is at 6. For the
  // surrogate and the cut-off character the reported offset is that of the character's first byte,
  // not of the byte where it goes wrong.
  const Row rows[] = {
      {"--help prints the usage and succeeds", "--help", 0, "usage: settings_server --document FILE"},
      {"no document is a usage error", "", 2, "usage: settings_server"},
      {"an unknown flag is a usage error", "--documnet x.json", 2, "usage: settings_server"},
      {"a byte that starts no character", doc("ff.json", "{\"k\":\"\xff\"}"), 2, "(bad byte at offset 6)"},
      {"an overlong form of '/'", doc("overlong.json", "{\"k\":\"\xc0\xaf\"}"), 2, "(bad byte at offset 6)"},
      {"an encoded surrogate", doc("surrogate.json", "{\"k\":\"\xed\xa0\x80\"}"), 2, "(bad byte at offset 6)"},
      {"a character cut off at the end", doc("cut.json", "{\"k\":\"\xe2\x82"), 2, "(bad byte at offset 6)"},
      {"latin-1 text", doc("latin1.json", "{\"k\":\"caf\xe9\"}"), 2, "is not UTF-8 text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string out;
    EXPECT_EQ(RunServer(row.flags, out), row.code) << out;
    EXPECT_NE(out.find(row.says), std::string::npos) << out;
  }
}

TEST(SettingsServerTest, ServesUtf8TextAsItStandsAndAnswersABadEditPlainly) {
  TempDir dir;
  // Holds characters of two, three and four bytes, so each length of multi-byte UTF-8 has to come
  // through unchanged.
  const std::string text =
      "{\"Banner\":{\"GamePlay_Banner\":{\"AdType\":\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae\"}}}";
  std::string path = dir.Write("doc.json", text);
  SettingsServer server(path);
  // Must come before the substr below, where size() - 1 would wrap around for an empty address.
  ASSERT_FALSE(server.url().empty());
  // Cuts the closing slash, since httplib's client takes scheme, host and port without a path.
  httplib::Client client(server.url().substr(0, server.url().size() - 1));
  auto good = client.Get("/");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200);
  // The document travels as a string inside the reply's JSON, so after one parse it must equal the
  // file's text byte for byte.
  EXPECT_EQ(nlohmann::json::parse(good->body)["RemoteJsonValues"], text);

  // Overwrites the file under the running server. The next request has to notice, so a server that
  // kept its first reading would fail here.
  dir.Write("doc.json", "{\"k\":\"\xff\"}");
  auto bad = client.Get("/");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 500);
  EXPECT_NE(bad->body.find("is not UTF-8 text (bad byte at offset 6)"), std::string::npos) << bad->body;
  EXPECT_FALSE(bad->has_header("EXCEPTION_WHAT")) << "no exception text in the headers";
}

}  // namespace
