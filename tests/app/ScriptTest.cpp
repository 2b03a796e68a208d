/*
 * Checks scripted sessions from text to effect. The parsing tests run tables of script text
 * through ParseScript and compare the steps, or the line and reason of the refusal. The conversion
 * tests cover the way from window and script points, measured from the top left, to screen pixels,
 * measured from the bottom left. The running tests pass parsed steps to RunScript with a FakeHost
 * that ticks the test world, while components in that world log the pointer and key events that
 * arrive. Exit codes, frame counts and printed text are then compared exactly, so a change in how
 * many frames a command takes shows up here.
 */
#include "app/Script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/WorldFixture.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "platform/sdl/SdlInput.h"

namespace quarrow {
namespace {

// ---------------------------------------------------------------- parsing

TEST(ScriptParseTest, GoodLines) {
  struct Case {
    const char* line;
    ScriptOp op;
    long count;
    Vector2 from;
    Vector2 to;
    std::string argument;
    // Has a default so that rows for other commands can leave it out; it is compared only for Key
    // steps.
    KeyCode key = KeyCode::Escape;
  };
  // A wait is turned into frames at 60 a second, so 0.5 gives 30. "wait 0" is accepted as no
  // frames, though "frames 0" is refused in the next table. The corner 540 960 is still inside the
  // range of a tap. Key rows keep a count of 0, as the frames a key press takes are not part of
  // the parsed step.
  const Case cases[] = {
      {"frames 3", ScriptOp::Frames, 3, {}, {}, ""},
      {"wait 0.5", ScriptOp::Frames, 30, {}, {}, ""},
      {"wait 0.01", ScriptOp::Frames, 1, {}, {}, ""},  // 0.6 frames: the nearest is one
      {"wait 0", ScriptOp::Frames, 0, {}, {}, ""},
      {"key left", ScriptOp::Key, 0, {}, {}, "", KeyCode::LeftArrow},
      {"key right", ScriptOp::Key, 0, {}, {}, "", KeyCode::RightArrow},
      {"key down", ScriptOp::Key, 0, {}, {}, "", KeyCode::DownArrow},
      {"key escape", ScriptOp::Key, 0, {}, {}, "", KeyCode::Escape},
      {"key up", ScriptOp::Key, 0, {}, {}, "", KeyCode::UpArrow},
      {"key space", ScriptOp::Key, 0, {}, {}, "", KeyCode::Space},
      {"key enter", ScriptOp::Key, 0, {}, {}, "", KeyCode::Return},
      {"key return", ScriptOp::Key, 0, {}, {}, "", KeyCode::Return},
      {"type Ann-Marie 2", ScriptOp::Type, 0, {}, {}, "Ann-Marie 2"},
      {"tap 10 20.5", ScriptOp::Tap, 0, {10, 20.5F}, {}, ""},
      {"tap 540 960", ScriptOp::Tap, 0, {540, 960}, {}, ""},
      {"drag 0 0 540 960 4", ScriptOp::Drag, 4, {0, 0}, {540, 960}, ""},
      {"click Main Camera", ScriptOp::Click, 0, {}, {}, "Main Camera"},
      {"screenshot out dir/a b.png", ScriptOp::Screenshot, 0, {}, {}, "out dir/a b.png"},
      {"dump", ScriptOp::Dump, 0, {}, {}, ""},
      {"   tap 1 2   # the corner", ScriptOp::Tap, 0, {1, 2}, {}, ""},
      {"\ttap\t1\t2\r", ScriptOp::Tap, 0, {1, 2}, {}, ""},
      {"click Title # comment", ScriptOp::Click, 0, {}, {}, "Title"},
      {"click-if-shown ConfirmRestartButton", ScriptOp::ClickIfShown, 0, {}, {}, "ConfirmRestartButton"},
      {"inspect Ad Banner", ScriptOp::Inspect, 0, {}, {}, "Ad Banner"},
      {"tap-cell 4 7", ScriptOp::TapCell, 0, {}, {}, ""},
  };
  for (const Case& c : cases) {
    ScriptError error;
    const auto steps = ParseScript(c.line, error);
    ASSERT_TRUE(steps) << c.line << ": " << error.reason;
    ASSERT_EQ(steps->size(), 1U) << c.line;
    const ScriptStep& s = steps->front();
    EXPECT_EQ(s.op, c.op) << c.line;
    EXPECT_EQ(s.line, 1) << c.line;
    EXPECT_EQ(s.count, c.count) << c.line;
    EXPECT_EQ(s.from, c.from) << c.line;
    EXPECT_EQ(s.to, c.to) << c.line;
    EXPECT_EQ(s.argument, c.argument) << c.line;
    if (c.op == ScriptOp::Key) {
      EXPECT_EQ(s.key, c.key) << c.line;
    }
    // The table has no column for a cell, so the numbers of its one tap-cell row are repeated
    // here; a second such row would need a column.
    if (c.op == ScriptOp::TapCell) {
      EXPECT_EQ(s.cell, (Vector2Int{4, 7})) << c.line;
    }
  }
}

TEST(ScriptParseTest, BadLinesNameTheProblem) {
  struct Case {
    const char* line;
    const char* reason;  // a part of the reason
  };
  // Commands and key names are case-sensitive, extra arguments are refused as well as missing
  // ones, and numbers must be finite and in range. Points end at 540 and 960 inclusive, so "tap
  // 541 0" fails by one. A drag has two different complaints, and the rows with a bad step count
  // ask for the longer text to tell them apart.
  const Case cases[] = {
      {"jump 3", "unknown command \"jump\""},
      {"Frames 3", "unknown command \"Frames\""},
      {"frames", "frames needs"},
      {"frames 0", "frames needs"},
      {"frames -1", "frames needs"},
      {"frames 2.5", "frames needs"},
      {"frames 3 4", "frames needs"},
      {"frames 99999999999", "frames needs"},
      {"wait -1", "wait needs"},
      {"wait soon", "wait needs"},
      {"wait nan", "wait needs"},
      {"wait inf", "wait needs"},
      {"wait 1e9", "wait needs"},
      {"key Space", "key needs"},
      {"key", "key needs"},
      {"key left right", "key needs"},
      {"type", "type needs"},
      {"type caf\xC3\xA9", "type needs"},
      {"tap 1", "tap needs"},
      {"tap 1 2 3", "tap needs"},
      {"tap 541 0", "tap needs"},
      {"tap 0 -1", "tap needs"},
      {"tap a b", "tap needs"},
      {"drag 0 0 1 1", "drag needs"},
      {"drag 0 0 1 999 3", "drag needs"},
      {"drag 0 0 1 1 0", "drag needs a whole number of steps"},
      {"drag 0 0 1 1 1.5", "drag needs a whole number of steps"},
      {"click", "click needs"},
      {"click   # nobody", "click needs"},
      {"screenshot", "screenshot needs"},
      {"dump now", "dump takes no arguments"},
      {"crash now", "crash takes no arguments"},
      {"inspect", "inspect needs an object name"},
      {"tap-cell 1", "tap-cell needs"},
      {"tap-cell -1 0", "tap-cell needs"},
      {"tap-cell 0 1.5", "tap-cell needs"},
      {"tap-cell 1001 0", "tap-cell needs"},
  };
  for (const Case& c : cases) {
    ScriptError error;
    const std::string text = std::string("frames 1\n") + c.line + "\nframes 1\n";
    EXPECT_FALSE(ParseScript(text, error)) << c.line;
    EXPECT_EQ(error.line, 2) << c.line;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.line << " gave: " << error.reason;
  }
}

TEST(ScriptParseTest, AWholeScriptIsBoundInLinesAndFrames) {
  struct Case {
    const char* name;
    std::string text;
    int badLine;  // 0: accepted
  };
  // Ends every copy with a newline, so text appended to the result starts on line times + 1.
  const auto repeat = [](const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
      text += line + "\n";
    }
    return text;
  };
  const std::string full = "frames " + std::to_string(kMaxScriptFrames);
  // The frame limit applies to the running total, and the error names the line that passes it. A
  // key press costs two frames, so limit - 1 + 2 is one too many. A drag costs its steps plus two,
  // so limit - 10 + 11 is also one over. One wait of 100000 seconds is 6000000 frames and fits,
  // but a second does not. Blank and comment lines count towards the line limit.
  const Case cases[] = {
      {"FramesUpToTheLimit", "frames 1\nframes " + std::to_string(kMaxScriptFrames - 1) + "\n", 0},
      {"FramesOverTheLimit", full + "\nframes 1\n", 2},
      {"WaitsAddUp", repeat("wait 100000", 2), 2},
      {"KeysCountTheirFrames", "frames " + std::to_string(kMaxScriptFrames - 1) + "\nkey left\n", 2},
      {"DragsCountTheirSteps", "frames " + std::to_string(kMaxScriptFrames - 10) + "\ndrag 0 0 1 1 9\n", 2},
      {"LinesUpToTheLimit", repeat("# note", kMaxScriptLines - 1) + "dump", 0},
      {"LinesOverTheLimit", repeat("", kMaxScriptLines) + "dump", kMaxScriptLines + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptError error;
    const auto steps = ParseScript(c.text, error);
    EXPECT_EQ(steps.has_value(), c.badLine == 0) << error.reason;
    if (c.badLine != 0) {
      EXPECT_EQ(error.line, c.badLine);
      EXPECT_NE(error.reason.find("at most"), std::string::npos) << error.reason;
    }
  }
}

TEST(ScriptParseTest, AScriptFileAboveTheSizeLimitIsRefusedUnread) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quarrow-script-" + std::to_string(getpid()) + ".txt");
  // The exact limit must load and one byte more must not, which pins the boundary from both sides.
  for (const std::size_t size : {kMaxScriptBytes, kMaxScriptBytes + 1}) {
    SCOPED_TRACE(size);
    // One long comment line is a valid script, so only its size can get it refused. The temporary
    // stream is closed at the end of this statement, so the bytes are on file before LoadScript
    // reads them, and opening it again truncates what the previous size left.
    std::ofstream(file, std::ios::binary) << std::string(size - 1, '#') << '\n';
    std::string error;
    const auto script = LoadScript(file.string(), error);
    EXPECT_EQ(script.has_value(), size <= kMaxScriptBytes) << error;
    if (!script) {
      EXPECT_NE(error.find("larger than 4194304 bytes"), std::string::npos) << error;
    }
  }
  std::filesystem::remove(file);
}

TEST(ScriptParseTest, CommentsAndBlankLinesKeepLineNumbers) {
  const char* text = "# a scripted session\n"
                     "frames 2\n"
                     "\n"
                     "tap 1 1 # first\n"
                     "   \t\n"
                     "dump";
  ScriptError error;
  const auto steps = ParseScript(text, error);
  ASSERT_TRUE(steps) << error.reason;
  ASSERT_EQ(steps->size(), 3U);
  EXPECT_EQ((*steps)[0].line, 2);
  EXPECT_EQ((*steps)[1].line, 4);
  EXPECT_EQ((*steps)[2].line, 6);

  // A CRLF ending counts as one line break, so the bad line is the fourth.
  EXPECT_FALSE(ParseScript("# fine\n\nframes 1\r\nframes x\r\ndump\n", error));
  EXPECT_EQ(error.line, 4);
}

// ---------------------------------------------------------------- coordinates

TEST(PointerConversionTest, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
  struct Case {
    Vector2 point;
    Vector2 window;
    Vector2 screen;
    Vector2 expected;
  };
  // A point is divided by the window size, multiplied by the screen size and flipped in y. For the
  // HiDPI row, 100 / 960 * 1920 = 200 from the top, which is 1920 - 200 = 1720 from the bottom.
  const Case cases[] = {
      {{0, 0}, {540, 960}, {540, 960}, {0, 960}},           // top-left corner
      {{540, 960}, {540, 960}, {540, 960}, {540, 0}},       // bottom-right corner
      {{100, 100}, {540, 960}, {1080, 1920}, {200, 1720}},  // HiDPI: two pixels a point
      {{300, 200}, {600, 400}, {600, 400}, {300, 200}},     // a landscape window
      {{0.5F, 0.25F}, {1, 1}, {1080, 1920}, {540, 1440}},   // a touch, normalised
  };
  for (const Case& c : cases) {
    const Vector2 got = WindowPointToScreen(c.point, c.window, c.screen);
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
  }
  // Script points are points of the default window on the game, which keeps its proportions
  // centred in a screen of another shape.
  struct ScriptCase {
    Vector2 screen;
    Vector2 expected;  // of the script point (135, 240), origin bottom-left
  };
  // The point is 960 - 240 = 720 above the bottom of the default window. At 1000 x 1000 the scale
  // is 1000 / 960, the game is 562.5 wide with margins of 218.75, and the point lands at (359.375,
  // 750). At 300 x 900 the width decides the scale, and the margin of about 183.3 goes below the
  // game instead.
  const ScriptCase scriptCases[] = {
      {{540, 960}, {135, 720}},
      {{270, 480}, {67.5F, 360}},
      {{1000, 1000}, {(1000 - 540 * 1000 / 960.0F) / 2 + 135 * 1000 / 960.0F, 720 * 1000 / 960.0F}},  // wide
      {{300, 900}, {75, (900 - 960 * 300 / 540.0F) / 2 + 720 * 300 / 540.0F}},                        // tall
  };
  for (const ScriptCase& c : scriptCases) {
    const Vector2 got = ScriptPointToScreen({135, 240}, c.screen);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.screen.x << "x" << c.screen.y;
  }
}

// ---------------------------------------------------------------- running

class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IDragHandler {
 public:
  struct Entry {
    char kind;  // d(own), u(p), c(lick), m(ove while dragging)
    Vector2 at;
  };
  std::vector<Entry> entries;
  void OnPointerDown(const PointerEventData& e) override { entries.push_back({'d', e.position}); }
  void OnPointerUp(const PointerEventData& e) override { entries.push_back({'u', e.position}); }
  void OnPointerClick(const PointerEventData& e) override { entries.push_back({'c', e.position}); }
  void OnDrag(const PointerEventData& e) override { entries.push_back({'m', e.position}); }
};

// Writes one letter for each update, so the string shows in which frame a key changed as well as
// that it did. Press and release are asked before hold, so a frame in which the key also counts as
// held still gets the letter of the change.
class KeyLog : public Component {
 public:
  std::string frames;  // per frame: D pressed, H held, U released, . nothing
  void Update() override {
    frames += Input::GetKeyDown(KeyCode::LeftArrow) ? 'D'
              : Input::GetKeyUp(KeyCode::LeftArrow) ? 'U'
              : Input::GetKey(KeyCode::LeftArrow)   ? 'H'
                                                    : '.';
  }
};

// Stands in for the application: each frame requested by the script advances the world by a
// sixtieth of a second and is counted. A screenshot only records its path, also when failShots
// makes it report an error.
class FakeHost : public ScriptHost {
 public:
  explicit FakeHost(World& w) : world_(w) {}
  void Frame() override {
    ++frames;
    world_.Tick(1.0F / 60);
  }
  bool Screenshot(const std::string& path, std::string& error) override {
    shots.push_back(path);
    if (failShots) {
      error = "cannot write " + path;
    }
    return !failShots;
  }
  int frames = 0;
  bool failShots = false;
  std::vector<std::string> shots;

 private:
  World& world_;
};

// Fills the canvas with one Image that logs pointer events and keys, so a tap or drag anywhere has
// a receiver. Objects that a test adds to the canvas later come after it as siblings and lie above
// it.
class ScriptRunTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    GameObject* canvas = CreateCanvas();
    GameObject* surface = GameObject::Create("Surface", canvas);
    surface->transform().StretchToParent();
    surface->AddComponent<Image>();
    log = surface->AddComponent<PointerLog>();
    keys = surface->AddComponent<KeyLog>();
    Frame();
    // Drops the letter of the set-up frame, so the log starts with the first frame of the script.
    keys->frames.clear();
  }

  // Parses and runs the text, and returns the result of RunScript, or -1 when the text does not
  // parse, which differs from the 0 and 1 the tests expect of a run. The frame count starts anew
  // with each call, but out, err and host.shots keep growing, so a test that runs twice must clear
  // them or allow for the earlier output.
  int Run(const std::string& text, Vector2 screen = {540, 960}) {
    ScriptError error;
    auto steps = ParseScript(text, error);
    EXPECT_TRUE(steps) << error.reason;
    if (!steps) {
      return -1;
    }
    // This name is the prefix of the error messages that the tests compare in full.
    const Script script{"s.txt", std::move(*steps)};
    host.frames = 0;
    return RunScript(script, host, screen, out, err);
  }

  PointerLog* log = nullptr;
  KeyLog* keys = nullptr;
  FakeHost host{world};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ScriptRunTest, TapsAndDragsArriveInScreenPixelsOfAnyScreenSize) {
  for (const Vector2 scale : {Vector2{1, 1}, Vector2{2, 2}, Vector2{0.5F, 0.5F}}) {
    const Vector2 screen = Vector2::Scale({540, 960}, scale);
    // The screen of the world and the size passed to Run must agree, or the converted points would
    // not match the layout that receives them.
    Screen::Set(static_cast<int>(screen.x), static_cast<int>(screen.y));
    log->entries.clear();
    ASSERT_EQ(Run("tap 54 96\ndrag 100 100 300 100 4", screen), 0) << err.str();
    // The tap takes two frames; the drag takes its four steps plus one frame each for press and
    // release.
    EXPECT_EQ(host.frames, 2 + 6);
    const std::string kinds = [&] {
      std::string k;
      for (const auto& e : log->entries) {
        k += e.kind;
      }
      return k;
    }();
    // The tap gives down, up and click. The drag gives down, four moves and up, without a click at
    // the end.
    ASSERT_EQ(kinds, "ducdmmmmu") << "scale " << scale.x;
    // Script points count y from the top, so 96 becomes 960 - 96 = 864 before scaling. The drag
    // covers 200 units in four steps of 50, so its first move is already at 150 and its last is at
    // 300, where the release follows.
    EXPECT_EQ(log->entries[0].at, Vector2::Scale({54, 864}, scale));
    EXPECT_EQ(log->entries[3].at, Vector2::Scale({100, 860}, scale));
    EXPECT_EQ(log->entries[4].at, Vector2::Scale({150, 860}, scale));
    EXPECT_EQ(log->entries[7].at, Vector2::Scale({300, 860}, scale));
    EXPECT_EQ(log->entries[8].at, Vector2::Scale({300, 860}, scale));
  }
}

TEST_F(ScriptRunTest, KeyIsPressedInOneFrameAndReleasedInTheNext) {
  ASSERT_EQ(Run("key left\nframes 1"), 0);
  EXPECT_EQ(keys->frames, "DU.");
}

TEST_F(ScriptRunTest, FramesAndWaitsRunWholeFixedFrames) {
  ASSERT_EQ(Run("frames 3\nwait 0.5\nwait 0.01\nwait 0"), 0);
  // 3 + 30 + 1 + 0 frames.
  EXPECT_EQ(host.frames, 34);
}

TEST_F(ScriptRunTest, ClickTapsTheCentreOfTheFirstActiveObjectWithThatName) {
  GameObject* canvas = GameObject::Find("Canvas");
  // Created first under the same name, so a search that ignored the active state would find this
  // one and the click would miss.
  GameObject* hidden = GameObject::Create("Target", canvas);
  hidden->SetActive(false);
  GameObject* target = GameObject::Create("Target", canvas);
  target->transform().Anchor({0, 0}, {100, 50}, {100, 200});  // centre at (100, 200)
  target->AddComponent<Image>();
  int clicks = 0;
  target->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  Frame();
  ASSERT_EQ(Run("click Target"), 0) << err.str();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host.frames, 2);

  EXPECT_EQ(Run("frames 1\nclick Gone\nframes 5"), 1);
  EXPECT_EQ(err.str(), "quarrow: s.txt:2: no active object named Gone\n");
  EXPECT_EQ(host.frames, 1);  // nothing after the failing line ran

  // click-if-shown clicks a shown object, and passes over a hidden or missing one with the
  // same two frames, the script going on.
  clicks = 0;
  target->SetActive(false);
  // Two frames for each passed-over click and one for the last line make 5, so a script keeps its
  // timing whether or not the object is shown.
  EXPECT_EQ(Run("click-if-shown Target\nclick-if-shown Gone\nframes 1"), 0) << err.str();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(host.frames, 5);
  target->SetActive(true);
  Frame();
  EXPECT_EQ(Run("click-if-shown Target"), 0) << err.str();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host.frames, 2);
}

TEST_F(ScriptRunTest, DumpPrintsTheWholeStoreOnOneLine) {
  EXPECT_EQ(PlayerPrefs::SetString("A", "x"), SaveResult::Saved);
  EXPECT_EQ(PlayerPrefs::SetInt("B", 2), SaveResult::Saved);
  ASSERT_EQ(Run("dump\nframes 1\ndump"), 0);
  // The exact match needs a store that holds nothing but these two keys. The second line being
  // equal shows that dumping leaves the store unchanged.
  EXPECT_EQ(out.str(), "{\"A\":\"x\",\"B\":2}\n{\"A\":\"x\",\"B\":2}\n");
}

TEST_F(ScriptRunTest, AFailedScreenshotStopsTheScript) {
  ASSERT_EQ(Run("screenshot a.png\nframes 1"), 0);
  EXPECT_EQ(host.shots, std::vector<std::string>{"a.png"});
  host.failShots = true;
  EXPECT_EQ(Run("frames 1\nscreenshot b.png\nframes 1"), 1);
  EXPECT_EQ(err.str(), "quarrow: s.txt:2: cannot write b.png\n");
  // Only the frame before the failing line ran; a screenshot itself asks the host for no frame.
  EXPECT_EQ(host.frames, 1);
}

TEST_F(ScriptRunTest, InspectPrintsOneLinePerObject) {
  GameObject* canvas = GameObject::Find("Canvas");
  GameObject* panel = GameObject::Create("Panel", canvas);
  panel->transform().Anchor({0, 0}, {200, 100}, {100, 860});  // window rect [0, 50, 200, 100]
  panel->AddComponent<Image>();
  GameObject* button = GameObject::Create("Buy \"now\"", panel);
  button->transform().StretchToParent();
  button->AddComponent<Image>();
  button->AddComponent<Button>();
  // The button has no text of its own, so the "Buy" reported for it comes from this child.
  GameObject::Create("Label", button)->AddComponent<Text>()->text = "Buy";
  GameObject* covered = GameObject::Create("Covered", canvas);
  covered->transform().Anchor({0, 0}, {200, 100}, {100, 860});
  covered->SetSiblingIndex(0);  // under the panel
  covered->AddComponent<Image>();
  covered->AddComponent<Button>();
  // Inactive but present: inspect still finds it, whereas click looks for active objects only. It
  // keeps its default size of 100 x 100 at the centre, hence the rect starting at 270 - 50 = 220
  // and 480 - 50 = 430.
  GameObject* off = GameObject::Create("Off", canvas);
  off->AddComponent<Toggle>();
  off->SetActive(false);
  Frame();

  ASSERT_EQ(Run("inspect Buy \"now\"\ninspect Covered\ninspect Off\ninspect Nobody"), 0) << err.str();
  // Rects are x, y, width and height with y from the top: the panel's upper edge is at 860 + 50 =
  // 910 from the bottom, so 960 - 910 = 50. Covered has a button, but the panel above it takes the
  // tap, so it is not clickable. An unknown name gives a line of empty values and does not fail
  // the script. Quotes in a name are escaped.
  EXPECT_EQ(out.str(), "{\"inspect\": \"Buy \\\"now\\\"\", \"found\": true, \"active\": true, \"text\": \"Buy\", "
                       "\"clickable\": true, \"rect\": [0, 50, 200, 100]}\n"
                       "{\"inspect\": \"Covered\", \"found\": true, \"active\": true, \"text\": null, "
                       "\"clickable\": false, \"rect\": [0, 50, 200, 100]}\n"
                       "{\"inspect\": \"Off\", \"found\": true, \"active\": false, \"text\": null, "
                       "\"clickable\": false, \"rect\": [220, 430, 100, 100]}\n"
                       "{\"inspect\": \"Nobody\", \"found\": false, \"active\": false, \"text\": null, "
                       "\"clickable\": false, \"rect\": [0, 0, 0, 0]}\n");
  EXPECT_EQ(host.frames, 0) << "inspecting takes no frame";

  // The same object in a screen twice as large, and in one with margins at the sides.
  out.str("");
  Screen::Set(1080, 1920);
  Frame();
  // The rect is given in units of the 540 x 960 window, so doubling the screen leaves the numbers
  // unchanged.
  ASSERT_EQ(Run("inspect Panel", {1080, 1920}), 0);
  EXPECT_NE(out.str().find("\"rect\": [0, 50, 200, 100]"), std::string::npos) << out.str();
  // The screen size is shared state outside the world's objects, so it is put back for whatever
  // runs next.
  Screen::Set(540, 960);
}

}  // namespace
}  // namespace quarrow
