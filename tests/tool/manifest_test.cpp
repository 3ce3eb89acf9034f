// Bad manifests are refused with the field at fault named, before anything is
// written.
#include <gtest/gtest.h>

#include "errors.h"
#include "manifest.h"
#include "record_builder.h"
#include "tool_fixture.h"

namespace orv::tool::test {
namespace {

// Each TBadManifest pairs a manifest text with the field its TManifestError must name and a phrase
// its message must contain. BadManifests lists these cases, and the single test parses each one
// against the scratch folder and turns it into a setup record, expecting a throw from either step.
// The app.txt written first makes every source that names it resolve, so each case trips only on
// the fault it describes. A case that goes through without throwing is reported as "accepted", and
// an exception of any other type leaves the loop and fails the test.
struct TBadManifest {
  const char* what;
  std::string text;   // the manifest
  const char* field;  // the field the error must name
  const char* words;  // and words its message must hold
};

// Builds a JSON array of count copies of "m" and returns it as text so a messages list of any
// length can be spliced into a manifest, e.g. TextArray(2) gives ["m","m"].
std::string TextArray(int count) {
  json texts = json::array();
  for (int i = 0; i < count; ++i) texts.push_back("m");
  return texts.dump();
}

std::vector<TBadManifest> BadManifests() {
  // A valid one-entry files list spliced into the count case, so that setting 67 claiming 3
  // contradicts a list of exactly 1.
  const std::string file = R"("files": [{"source": "app.txt", "target": "a"}])";
  // The expected words spell out the limits being checked: two texts per raw folders entry, 87
  // messages per language with keys up to 87, item kinds within 0..255, and at least one language.
  return {
      {"missing source file", R"({"files": [{"source": "nope.txt", "target": "a"}]})", "files[0].source", "no such file"},
      {"source is a folder", R"({"files": [{"source": ".", "target": "a"}]})", "files[0].source", "not a regular file"},
      {"source not given", R"({"files": [{"target": "a"}]})", "files[0].source", "required"},
      {"unknown entry field", R"({"files": [{"source": "app.txt", "target": "a", "sourse": 1}]})", "files[0].sourse",
       "unknown field"},
      {"text field given a number", R"({"files": [{"source": "app.txt", "target": 5}]})", "files[0].target",
       "expected a string"},
      {"number field given an array", R"({"files": [{"source": "app.txt", "target": "a", "overwrite": [1]}]})",
       "files[0].overwrite", "expected an integer or a string"},
      {"flag given a fraction", R"({"folders": [{"path": "a", "uninstall": 0.5}]})", "folders[0].uninstall",
       "expected true, false"},
      {"required field missing", R"({"registry": [{"key": "Software\\X"}]})", "registry[0].root", "required"},
      {"entry neither object nor array", R"({"fonts": ["Arial"]})", "fonts[0]", "expected an object"},
      {"raw entry of the wrong length", R"({"folders": [["a"]]})", "folders[0]", "holds 2 texts, found 1"},
      {"raw entry with a number", R"({"folders": [["a", 1]]})", "folders[0][1]", "expected a string"},
      {"list not an array", R"({"shortcuts": {}})", "shortcuts", "expected an array"},
      {"setting number out of range", R"({"settings": {"121": "x"}})", "settings.121", "not a setting number"},
      {"setting key not a number", R"({"settings": {"five": "x"}})", "settings.five", "not a setting number"},
      {"setting given an object", R"({"settings": {"5": {}}})", "settings.5", "expected an integer or a string"},
      {"count contradicting its list", "{" + file + R"(, "settings": {"67": "3"}})", "settings.67",
       "number of files entries, 1"},
      {"checksum given by hand", R"({"settings": {"35": "AB"}})", "settings.35", "override_settings"},
      {"password and its digest both", R"({"password": "x", "settings": {"29": "Q"}})", "password", "not both"},
      {"layout flag contradicting the layout", R"({"layout": "per-file", "settings": {"34": "1"}})", "settings.34",
       "layout"},
      {"unknown layout", R"({"layout": "spread"})", "layout", "per-file"},
      {"disks without the per-file layout", R"({"disks": [100]})", "disks", "per-file"},
      {"disk size of zero", R"({"layout": "per-file", "disks": [100, 0]})", "disks[1]", "must lie in"},
      {"86 messages", R"({"languages": [{"name": "English", "messages": )" + TextArray(86) + "}]}",
       "languages[0].messages", "holds 87 messages, found 86"},
      {"message number 88", R"({"languages": [{"name": "English", "messages": {"88": "x"}}]})",
       "languages[0].messages.88", "not a message number"},
      {"no language", R"({"languages": []})", "languages", "at least one language"},
      {"item kind out of range", R"({"items": [{"kind": 300, "source": "app.txt"}]})", "items[0].kind", "0..255"},
      {"item without source", R"({"items": [{"kind": 4}]})", "items[0].source", "required"},
      {"lzma options the decoder refuses", R"({"lzma": {"lc": 4, "lp": 1}})", "lzma", "lc + lp"},
      {"lzma dictionary too large", R"({"lzma": {"dictionary": 67108864}})", "lzma.dictionary", "must lie in"},
      {"unknown compression", R"({"compression": "zip"})", "compression", "lzma"},
      {"unknown top-level key", R"({"colour": 1})", "colour", "unknown key"},
      {"character outside Windows-1252", R"({"product": "Notes \u2192 Pro"})", "product", "Windows-1252"},
      {"zero character in a text", R"({"files": [{"source": "app.txt", "target": "a\u0000b"}]})", "files[0].target",
       "zero character"},
      {"unreadable time", R"({"files": [{"source": "app.txt", "target": "a", "time": "yesterday"}]})",
       "files[0].time", "FILETIME"},
      {"date that does not exist", R"({"files": [{"source": "app.txt", "target": "a", "time": "2023-02-29T00:00:00Z"}]})",
       "files[0].time", "FILETIME"},
      {"not JSON", R"({"files": [})", "manifest", "not valid JSON"},
      {"not an object", R"([1, 2])", "manifest", "expected a JSON object"},
  };
}

class BadManifest : public TToolTest {};

TEST_F(BadManifest, NamesTheField) {
  WriteText(Path("app.txt"), "app");
  for (const auto& bad : BadManifests()) {
    // All cases run in one test body, so the trace labels any failure with the case's description.
    SCOPED_TRACE(bad.what);
    try {
      // Parsing and record making share one try, so a case passes whether its error is raised
      // while reading the manifest or while computing the record.
      MakeSetupRecord(ParseManifest(bad.text, dir_));
      ADD_FAILURE() << "accepted";
    } catch (const TManifestError& error) {
      // Field() must match exactly, while the words need only appear somewhere in what(); the full
      // message is printed on a mismatch.
      EXPECT_EQ(error.Field(), bad.field) << error.what();
      EXPECT_NE(std::string(error.what()).find(bad.words), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace orv::tool::test
