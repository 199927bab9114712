// Input scripts: parsing with line-numbered errors, delivery frame by frame into the input
// state (edges, taps held for one frame, pause and resume), and the recorder's round trip.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/ScriptedInput.h"
#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "support/EngineFixture.h"

using engine::InputEvent;
using engine::Key;

namespace {

// Turns script text into its events through an in-memory stream. The name "script.txt" is what the
// parser puts in front of its error messages. Just the events are handed on, so seeds in the text
// are dropped, and a parse error passes through to the caller.
std::vector<engine::ScriptedEvent> parse(const std::string& text) {
  std::istringstream in(text);
  return engine::parseInputScript(in, "script.txt").events;
}

TEST(InputScript, ParsesEveryEventKind) {
  auto ev = parse(
      "# a comment\n"
      "0 screen 1080 1920\n"
      "120 down 540 300\n"
      "121 move 540 420\n"
      "123 up 540 420\n"
      "\n"
      "200 key W\n"
      "200 keydown s\n"
      "260 keyup S\n"
      "300 pause\r\n"
      "310 resume\n"
      "400 accel -0.2 0 0\n");
  // Twelve lines give ten events: the comment and the blank line add none, and a "key" tap counts
  // as one event, which puts "keydown s" at index 5 and "accel" at index 9. The lower-case s must
  // come out as the same key as S, and the line ended by "\r\n" must parse like the others.
  ASSERT_EQ(ev.size(), 10u);
  EXPECT_EQ(ev[0].event.type, InputEvent::Type::Screen);
  EXPECT_EQ(ev[1].frame, 120u);
  EXPECT_FLOAT_EQ(ev[2].event.y, 420);
  EXPECT_EQ(ev[5].event.type, InputEvent::Type::KeyDown);
  EXPECT_EQ(ev[5].event.key, Key::S);
  EXPECT_FLOAT_EQ(ev[9].event.x, -0.2f);
}

struct BadLine {
  const char* line;
  const char* message;
};

class InputScriptErrors : public ::testing::TestWithParam<BadLine> {};

// The bad line comes second, behind a valid one, so the reported number must be 2. Location and
// message are searched for as one string: the right message on the wrong line fails, while text
// after the message is allowed.
TEST_P(InputScriptErrors, NameTheLineAndWhatIsWrong) {
  std::string text = std::string("0 screen 1080 1920\n") + GetParam().line + "\n";
  try {
    parse(text);
    FAIL() << "accepted " << GetParam().line;
  } catch (const engine::InputScriptError& e) {
    EXPECT_NE(std::string(e.what()).find(std::string("script.txt:2: ") + GetParam().message),
              std::string::npos)
        << e.what();
  }
}

// Some rows sit on the edge of a rule: "nan" is refused although C number parsing accepts it, and
// 4294967296 is 2^32, one more than a 32-bit seed can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptErrors,
    ::testing::Values(BadLine{"x down 1 2", "\"x\" is not a frame number"},
                      BadLine{"-3 down 1 2", "\"-3\" is not a frame number"},
                      BadLine{"5", "an event is missing"},
                      BadLine{"5 jump", "unknown event \"jump\""},
                      BadLine{"5 down 1", "\"down\" takes 2 argument(s), got 1"},
                      BadLine{"5 down 1 2 3", "\"down\" takes 2 argument(s), got 3"},
                      BadLine{"5 down 1 two", "\"two\" is not a number"},
                      BadLine{"5 down 1 nan", "\"nan\" is not a number"},
                      BadLine{"5 key Q", "unknown key \"Q\""},
                      BadLine{"5 screen 0 100", "a screen size is two whole numbers"},
                      BadLine{"5 screen 10.5 100", "a screen size is two whole numbers"},
                      BadLine{"5 seed", "\"seed\" takes one whole number"},
                      BadLine{"5 seed -1", "\"seed\" takes one whole number"},
                      BadLine{"5 seed 4294967296", "\"seed\" takes one whole number"},
                      BadLine{"5 seed 1 2", "\"seed\" takes one whole number"}));

TEST(InputScript, ReportsEveryBadLineAtOnce) {
  try {
    parse("1 jump\n2 down 1 2\n3 key Q\n");
    FAIL();
  } catch (const engine::InputScriptError& e) {
    std::string w = e.what();
    EXPECT_NE(w.find("script.txt:1:"), std::string::npos);
    EXPECT_NE(w.find("script.txt:3:"), std::string::npos);
    EXPECT_EQ(w.find("script.txt:2:"), std::string::npos);
  }
}

struct Delivery : testing_support::EngineFixture {
  // Pointer and key state as seen by a component's frame hook, frame by frame.
  struct Watcher : engine::Component {
    ENGINE_COMPONENT_INLINE(Watcher)
   public:
    // One entry for each update, an empty string when nothing happened, so with a watcher added
    // before the first frame the index is the frame number.
    std::vector<std::string> seen;
    // Letters are appended in a fixed order, so a press seen together with its hold reads "PH" or
    // "wW". Lower-case w marks the key's press edge, W its held state and u its release.
    void update() override {
      const auto& in = engine().input();
      std::string s;
      if (in.pointerPressed()) s += "P";
      if (in.pointerHeld()) s += "H";
      if (in.pointerReleased()) s += "R";
      if (in.keyPressed(Key::W)) s += "w";
      if (in.keyHeld(Key::W)) s += "W";
      if (in.keyReleased(Key::W)) s += "u";
      seen.push_back(s);
    }
  };
};

TEST_F(Delivery, EdgesLastOneFrameAndAKeyTapIsHeldForOneFrame) {
  engine::ScriptedInput device(
      parse("1 down 10 20\n3 up 12 22\n4 key W\n6 keydown W\n8 keyup W\n"));
  engine->setInputDevice(&device);
  auto& w = scene().createNode("W").addComponent<Watcher>();
  frames(10);
  // The tap on frame 4 reads "wW" and its release follows on frame 5 with no script line for it.
  // The keydown on 6 stays held through 7 until the keyup on 8. A release frame no longer counts
  // as held, hence "R" and "u" alone.
  EXPECT_EQ(w.seen, (std::vector<std::string>{"", "PH", "H", "R", "wW", "u", "wW", "W", "u", ""}));
  EXPECT_EQ(engine->input().pointerPosition(), (engine::Vec2{12, 22}));
  EXPECT_TRUE(device.finished());
}

TEST_F(Delivery, PauseAndResumeLinesReachTheComponents) {
  loadScene(R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "tag": "a"}]}]})");
  engine::ScriptedInput device(parse("2 pause\n4 resume\n"));
  engine->setInputDevice(&device);
  frames(6);
  // The probe journals other hooks too, so just pause and resume are kept; each must appear once,
  // in this order.
  std::vector<std::string> hooks;
  for (const auto& j : testing_support::journal())
    if (j == "a:pause" || j == "a:resume") hooks.push_back(j);
  EXPECT_EQ(hooks, (std::vector<std::string>{"a:pause", "a:resume"}));
}

// Restarts the shared generator from the local clock in its start hook, as the game does, and
// keeps its first draw.
struct ClockSeeded : engine::Component {
  ENGINE_COMPONENT_INLINE(ClockSeeded)
 public:
  static void describe(engine::TypeBuilder<ClockSeeded>&) {}
  // Draws start at 0, so -1 can only mean that start has not run.
  int firstDraw = -1;
  void start() override {
    engine::Random::setSeed(1234);
    firstDraw = engine::Random::range(0, 1 << 30);
  }
};

TEST_F(Delivery, RecordedSeedsReplaceTheGamesOwnSeedFromTheirFrameOnUnlessTurnedOff) {
  engine::ComponentRegistry::global().add<ClockSeeded>();
  // Runs a fresh component's start under a device with an optional seed for frame 3 and returns
  // its first draw. The override is shared by the whole process, so it is cleared on both sides to
  // keep one call from colouring the next.
  auto drawAfter = [&](std::optional<uint32_t> scriptSeed, bool useSeeds) {
    engine::Random::setSeedOverride(std::nullopt);
    engine::InputScript script;
    if (scriptSeed) script.seeds.push_back({3, *scriptSeed});
    engine::ScriptedInput device(script, useSeeds);
    engine->setInputDevice(&device);
    frames(3);
    auto& node = scene().createNode("Seeded");
    auto& c = node.addComponent<ClockSeeded>();
    frames(1);  // frame 3: the seed is due, then the component starts
    // The device is a local of this lambda, so the engine must let go of it before it is
    // destroyed.
    engine->setInputDevice(nullptr);
    engine::Random::setSeedOverride(std::nullopt);
    return c.firstDraw;
  };
  engine::Random::setSeed(77);
  // The comma operator seeds first and draws second, giving the first number each seed leads to:
  // 1234 for the component's own, 77 for the recorded one.
  const int own = (engine::Random::setSeed(1234), engine::Random::range(0, 1 << 30));
  const int recorded = (engine::Random::setSeed(77), engine::Random::range(0, 1 << 30));
  EXPECT_EQ(drawAfter(std::nullopt, true), own);
  // The component still asks for 1234 here, but the script's seed wins, so its draw is the one 77
  // gives. With seeds turned off, the same script changes nothing.
  EXPECT_EQ(drawAfter(77, true), recorded);
  EXPECT_EQ(drawAfter(77, false), own);

  // The recorder writes each seed at the frame it was set in.
  std::ostringstream out;
  {
    // This inner scope ends the recorder's life before the seed 5 is set below, which must
    // therefore not show up in the output.
    engine::InputRecorder recorder(out, engine.get());
    frames(2);
    scene().createNode("Again").addComponent<ClockSeeded>();
    frames(1);
  }
  engine::Random::setSeed(5);  // no longer recorded
  // The count has already moved past the last frame run, the one in which the component started
  // and set its seed, hence the minus one.
  const uint64_t frame = engine->clock().frameCount() - 1;
  EXPECT_EQ(out.str(), std::to_string(frame) + " seed 1234\n");
}

TEST_F(Delivery, TheRecorderWritesAScriptThatReplaysTheSameEvents) {
  // The recording is compared as text, so this script must be spelled as the recorder writes it,
  // down to number format and the tap staying a single "key" line.
  const std::string script =
      "0 screen 1920 1080\n1 down 10.5 20\n2 move 11 21\n3 up 11 21\n"
      "4 key Space\n5 keydown Left\n7 keyup Left\n8 accel 0.25 -1 0\n"
      "9 pause\n10 resume\n";
  engine::ScriptedInput device(parse(script));
  std::ostringstream recorded;
  engine::InputRecorder recorder(recorded);
  engine->setInputDevice(&device);
  // Attached before the first frame runs, or the screen event of frame 0 would be missing from the
  // recording.
  engine->input().setListener(&recorder);
  // Frames 0 to 11, enough to pass the last line at frame 10.
  frames(12);
  EXPECT_EQ(recorded.str(), script);
  EXPECT_EQ(engine->input().orientation(), engine::ScreenOrientation::Landscape);
}

}  // namespace
