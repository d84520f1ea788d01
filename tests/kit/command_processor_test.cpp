// The command processor's key matching, and the Alt key words.

#include "kit/command_processor.h"

#include <gtest/gtest.h>

#include "kit/headless_backend.h"
#include "kit/keys.h"
#include "kit/kit.h"
#include "platform/clock.h"

namespace canvaro::kit {
namespace {

// Feeds keys and clicks to a command processor through a headless backend and compares the command
// code and key word that come out. The backend and the clock are declared before the kit, and the
// kit before the processor, because members are constructed in that order and each later one is
// built from the earlier ones. Bindings and switches live in the processor, so a new fixture for
// each test starts without them. The key word tests at the end need no fixture, since they only
// call functions that build key words.
struct ProcessorFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
  CommandProcessor processor{kit};
};

TEST_F(ProcessorFixture, LookupFollowsTheMatchingRules) {
  processor.Bind(key::kEnter, 3);
  processor.Bind(key::kEsc, 4);
  processor.Bind(key::kHome, 8);
  processor.Bind(key::Alt('S'), 113);
  processor.Bind(0x2F00 | 'q', 50);  // a character key: the scan byte is not part of the match
  processor.Bind(key::kUp, 20);
  processor.Bind(key::kUp, 12);  // rebinding replaces
  processor.Bind(static_cast<KeyWord>('z'), 60);
  processor.Unbind(static_cast<KeyWord>('z'));
  processor.Bind(key::kPgUp, 18);
  processor.Bind(key::kPgUp, cmd::kChar);  // binding to 1 makes the key plain again

  struct Case {
    const char* name;
    KeyWord key;
    bool controlChars;
    std::uint8_t want;
  };
  // The low byte decides when it is not zero: 0x320D and 0xE00D both end in 0x0D and so find the
  // Enter binding, whatever the scan byte. With a zero low byte the scan byte is compared, as for
  // 0x4700. Unbound keys give 1 when they count as typed characters and 0 otherwise.
  const Case cases[] = {
      {"bound Enter", 0x000D, false, 3},
      {"Ctrl-M is Enter", 0x320D, false, 3},
      {"Enter with the keypad scan code", 0xE00D, false, 3},
      {"bound Esc", 0x011B, false, 4},
      {"bound Home by scan code", 0x4700, false, 8},
      {"Alt-S", 0x1F00, false, 113},
      {"char key bound with a scan byte", 'q', false, 50},
      {"rebound Up", 0x4800, false, 12},
      {"unbound printable", 'a', false, 1},
      {"unbound printable with scan", 0x1E61, false, 1},
      {"space", ' ', false, 1},
      {"tilde", '~', false, 1},
      {"DEL 127 is not typed", 0x007F, false, 0},
      {"DEL 127 with the option", 0x007F, true, 0},
      {"high byte 128", 0x0080, false, 1},
      {"high byte 255", 0x00FF, false, 1},
      {"unbound back to plain", 'z', false, 1},
      {"control char without the option", 0x0001, false, 0},
      {"control char with the option", 0x0001, true, 1},
      {"control 31 with the option", 0x001F, true, 1},
      {"unbound extended", 0x3B00, false, 0},
      {"unbound extended with the option", 0x3B00, true, 0},
      {"plain again extended", 0x4900, false, 0},
      {"nul key", 0x0000, true, 0},
      {"unbound mouse button", key::kMouseLeft, false, 0},
  };
  for (const Case& c : cases) {
    // Set for each row because the switch stays as the previous row left it; 0x0001 gives 0 or 1
    // depending on it.
    processor.SetControlCharsTyped(c.controlChars);
    EXPECT_EQ(processor.Lookup(c.key), c.want) << c.name << " (key 0x" << std::hex << c.key << ")";
  }
}

TEST_F(ProcessorFixture, GetNextReturnsTheCodeAndTheKey) {
  processor.Bind(key::kEnter, 3);
  backend.PushKeys({key::kEnter, 'x', key::F(1)});
  const Command enter = processor.GetNext();
  EXPECT_EQ(enter.code, 3);
  EXPECT_EQ(enter.key, key::kEnter);
  const Command typed = processor.GetNext();
  EXPECT_EQ(typed.code, 1);
  EXPECT_EQ(typed.key, 'x');
  const Command unbound = processor.GetNext();
  EXPECT_EQ(unbound.code, 0);
  EXPECT_EQ(unbound.key, key::F(1));
  // Three keys were queued, so a fourth read finds the queue empty and throws instead of waiting.
  EXPECT_THROW(processor.GetNext(), HeadlessInputExhausted);
}

TEST_F(ProcessorFixture, MouseButtonsAreReadOnlyWhenTheyAreKeys) {
  processor.Bind(key::kMouseRight, 4);
  processor.Bind(key::kMouseLeft, 6);
  // Queued ahead of 'a', so the processor has to consume the click to reach the letter, even
  // though the button has a binding.
  backend.PushClick(key::kMouseLeft, 10, 5);
  backend.PushKey('a');
  const Command skipped = processor.GetNext();
  EXPECT_EQ(skipped.key, 'a') << "the click is skipped";
  EXPECT_EQ(kit.MouseX(), 10) << "but the pointer went there";

  processor.SetMouseButtonsAreKeys(true);
  backend.PushClick(key::kMouseRight, 70, 20);
  const Command right = processor.GetNext();
  EXPECT_EQ(right.code, 4);
  EXPECT_EQ(right.key, key::kMouseRight);
  EXPECT_EQ(kit.MouseX(), 70);
  EXPECT_EQ(kit.MouseY(), 20);
}

TEST(KeyWords, AltLettersAndDigitsUseThePcScanCodes) {
  struct Case {
    char ch;
    KeyWord want;
  };
  // The scan code sits in the high byte over a zero low byte, and both cases of a letter are
  // accepted. Alt gives 0 for anything but a letter, AltDigit for anything but a digit. The digit
  // row ends with 0, so '9' is 0x8000 and '0' follows at 0x8100.
  const Case letters[] = {{'Q', 0x1000}, {'w', 0x1100}, {'P', 0x1900}, {'A', 0x1E00},
                          {'s', 0x1F00}, {'L', 0x2600}, {'Z', 0x2C00}, {'x', 0x2D00},
                          {'M', 0x3200}, {'H', 0x2300}, {'1', 0},      {'@', 0}};
  for (const Case& c : letters) EXPECT_EQ(key::Alt(c.ch), c.want) << "Alt-" << c.ch;
  const Case digits[] = {{'1', 0x7800}, {'5', 0x7C00}, {'9', 0x8000}, {'0', 0x8100}, {'a', 0}};
  for (const Case& c : digits) EXPECT_EQ(key::AltDigit(c.ch), c.want) << "Alt-" << c.ch;
  EXPECT_EQ(key::F(1), 0x3B00);
  EXPECT_EQ(key::AltF(10), 0x7100);
  EXPECT_EQ(key::Ctrl('A'), 0x0001);
}

}  // namespace
}  // namespace canvaro::kit
