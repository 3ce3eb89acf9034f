// The command line: help and exit codes, the build command's refusal of a bad
// manifest, and the JSON listing read back against the manifest.
#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace orv::tool::test {
namespace {

// Shares the tool fixture's helpers for running the tool, writing manifests and listing files; it
// adds only quoting for the command strings built below.
class Cli : public TToolTest {
 protected:
  // Wraps a path in single quotes so that a folder name containing spaces still reaches the tool
  // as one argument.
  std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }
};

TEST_F(Cli, HelpAndUsageErrors) {
  const TRun help = RunTool("help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("exit codes"), std::string::npos);
  // Each case pairs a bad command line with words its message must contain. Every case must end
  // with exit code 1, which keeps usage errors apart from the code 2 that the damage tests expect.
  struct Case { const char* arguments; const char* words; };
  const Case cases[] = {
      {"", "no command"},
      {"pack x", "unknown command"},
      {"verify", "usage: pkgtool verify"},
      {"inspect --yaml x", "usage: pkgtool inspect"},
      {"verify /nonexistent/setup.exe", "cannot open"},
  };
  for (const auto& c : cases) {
    const TRun run = RunTool(c.arguments);
    EXPECT_EQ(run.code, 1) << c.arguments;
    EXPECT_NE(run.out.find(c.words), std::string::npos) << c.arguments << ": " << run.out;
  }
}

// A missing source file must stop the build before any output is written. The error names the
// manifest field by its path, as in files[0].source, and afterwards the folder holds only the
// three files that were there before the run.
TEST_F(Cli, BadManifestNamesTheFieldAndWritesNothing) {
  WriteText(Path("setup.exe"), "older installer");
  const fs::path manifest = WriteManifest({{"files", {{{"source", "missing.bin"}, {"target", "a"}}}}});
  const TRun run = RunTool("build " + Quote(manifest) + " " + Quote(Stub()) + " " + Quote(Path("setup.exe")));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("files[0].source: no such file"), std::string::npos) << run.out;
  EXPECT_EQ(FilesUnder(dir_), (std::vector<std::string>{"manifest.json", "setup.exe", "stub.exe"}));
  // An installer already at the output path keeps its old content, so a failed build neither
  // truncates nor replaces it.
  const auto older = ReadBytes(Path("setup.exe"));
  EXPECT_EQ(std::string(older.begin(), older.end()), "older installer");
}

TEST_F(Cli, JsonListingUsesTheManifestNames) {
  WriteText(Path("app.txt"), "app");
  // A setting far longer than one line checks that the text listing prints the value whole; the
  // loop at the end looks for the full text.
  const std::string longText(2000, 'w');
  const json manifest = {
      {"product", "Northwind Notes"},
      {"settings", {{"37", longText}}},
      {"files", {{{"source", "app.txt"}, {"target", "@$&%04\\app.txt"}, {"time", "2024-01-02T03:04:05.678Z"}}}},
      {"shortcuts", {{{"location", 1}, {"name", "Notes.lnk"}, {"target", "@$&%04\\app.txt"}}}},
      {"uninstall_commands", {{{"file", "@$&%04\\cleanup.exe"}, {"timing", 0}}}},
      {"ini", {{{"file", "@$&%04\\notes.ini"}, {"section", "Main"}, {"key", "Caf\u00e9"}, {"value", "1"}}}},
  };
  const fs::path installer = Path("setup.exe");
  const TRun build = RunTool("build " + Quote(WriteManifest(manifest)) + " " + Quote(Stub()) + " " + Quote(installer));
  ASSERT_EQ(build.code, 0) << build.out;
  const TRun run = RunTool("inspect --json " + Quote(installer));
  ASSERT_EQ(run.code, 0) << run.out;
  const json listing = json::parse(run.out);
  EXPECT_EQ(listing["settings"].size(), 121u);
  // The text listing labels setting 67 "file entries", and its value follows the one file in the
  // manifest.
  EXPECT_EQ(listing["settings"]["67"], "1");
  EXPECT_EQ(listing["files"][0]["target"], "@$&%04\\app.txt");
  // The JSON gives the file time as a decimal string. Its last seven digits carry the manifest's
  // .678 seconds in 100-nanosecond units, as the ISO form printed beside the same number in the
  // text listing shows.
  EXPECT_EQ(listing["files"][0]["time"], "133486382456780000");
  EXPECT_EQ(listing["shortcuts"][0]["name"], "Notes.lnk");
  // The manifest gave only uninstall commands, so the install command list stays empty and is not
  // filled from them.
  EXPECT_EQ(listing["commands"].size(), 0u);
  EXPECT_EQ(listing["uninstall_commands"][0]["file"], "@$&%04\\cleanup.exe");
  EXPECT_EQ(listing["ini"][0]["key"], "Caf\u00e9");
  EXPECT_EQ(listing["languages"][0]["messages"].size(), 87u);
  EXPECT_EQ(listing["items"][0]["use"], "setup record");
  EXPECT_EQ(listing["trailer"]["signature"], 0xF1);

  const TRun text = RunTool("inspect " + Quote(installer));
  ASSERT_EQ(text.code, 0);
  for (const char* line : {"files (1)\n  [0] target=\"@$&%04\\app.txt\" overwrite=1 time=133486382456780000 "
                           "(2024-01-02T03:04:05.6780000Z) uninstall=1 attributes=32",
                           "  67   file entries                       \"1\"", "uninstall_commands (1)",
                           longText.c_str()})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
}

}  // namespace
}  // namespace orv::tool::test
