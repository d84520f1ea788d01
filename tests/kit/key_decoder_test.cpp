// Terminal input bytes in, PC key words and mouse events out.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "kit/key_decoder.h"

namespace canvaro::kit {
namespace {

// Feeds terminal input to a KeyDecoder and compares the events that come out with literal
// expectations. Describe empties the decoder's queue into one line of text, so a table row can
// state a whole run of events, order included, as a string. The rows of kCases run twice, as one
// piece and byte by byte, and a call to Timeout stands for the Esc delay running out. A second
// table checks the editor's keys in the form of each terminal through Decoded and Expected, and
// the last test checks the Alt keys against literal scan codes.
struct DecoderCase {
  const char* name;
  // A std::string with its own length, not a C string, because the Ctrl-@ row consists of a single
  // NUL byte.
  std::string bytes;
  bool timeout;           // the Esc delay passes after the bytes
  std::string expected;   // the events, as Describe writes them
  // The byte this terminal's Backspace key sends, handed to the decoder's constructor. It comes
  // last and has a default so that most rows can leave it out. With 0x08 here, an incoming 0x7F is
  // the separate key word 007F; with the default it is Backspace, 0008.
  std::uint8_t backspace = 0x7F;
};

// Lets gtest show a failing row by its name. The rows hold escape sequences and control bytes that
// would be hard to read in a report.
void PrintTo(const DecoderCase& c, std::ostream* os) { *os << c.name; }

// "k2D00" for a key, "c EF00@10,5" for a mouse button, "m7,8" for motion;
// separated by spaces.
std::string Describe(KeyDecoder& decoder) {
  std::string out;
  // Popping until nothing is left makes extra events show up as extra text, so a row fails on a
  // surplus event as well as on a missing one. It also means a second call gives an empty string
  // unless more input was fed.
  while (decoder.HasEvent()) {
    const InputEvent e = decoder.PopEvent();
    // Room for the longest move: 'm', two numbers of up to 11 characters, a comma and the
    // terminator make 25 bytes. snprintf is given the size, so longer text would be cut, not
    // written past the end.
    char buf[32];
    // Motion is tested before IsMouse and is printed with its position alone, without a key word.
    // The report \x1b[<35;7;8M has the motion bit 32 set in its 35 and comes out as m7,8.
    if (e.kind == InputEvent::Kind::MouseMove)
      std::snprintf(buf, sizeof buf, "m%d,%d", e.mouseCol, e.mouseRow);
    else if (e.IsMouse())
      std::snprintf(buf, sizeof buf, "c%04X@%d,%d", e.key, e.mouseCol, e.mouseRow);
    else
      std::snprintf(buf, sizeof buf, "k%04X", e.key);
    // The space goes before every event but the first, so the text has none at its end and no
    // events at all give "", which is what the rows for ignored or unfinished input expect.
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// Some literals are split, as in "\x1b" "1", because a hex escape takes in every hex digit that
// follows it: "\x1b1" would be read as one number. In the xterm forms the number after the
// semicolon is one more than the modifier bits, Shift 1, Alt 2 and Ctrl 4, so 1;5P is Ctrl-F1 and
// 1;7Q is Ctrl-Alt-F2. In the expected words a plain character sits in the low byte, and a key
// without one has its code in the high byte with a low byte of zero.
const DecoderCase kCases[] = {
    // Alt with letters and digits, as an Esc prefix or with the meta bit.
    {"Alt-x as ESC x", "\x1bx", false, "k2D00"},
    {"Alt-X shifted", "\x1bX", false, "k2D00"},
    {"Alt-q", "\x1bq", false, "k1000"},
    {"Alt-m", "\x1bm", false, "k3200"},
    {"Alt-1", "\x1b" "1", false, "k7800"},
    {"Alt-9", "\x1b" "9", false, "k8000"},
    {"Alt-0", "\x1b" "0", false, "k8100"},
    {"Alt-minus", "\x1b-", false, "k8200"},
    {"meta-x is not UTF-8", "\xF8", false, "k2D00"},
    {"meta-a before a letter", "\xE1" "b", false, "k1E00 k0062"},
    {"meta-q at the delay", "\xF1", true, "k1000"},
    {"meta-5 stray continuation", "\xB5", false, "k7C00"},
    {"Alt with punctuation dropped", "\x1b!a", false, "k0061"},
    {"Alt with a control key dropped", "\x1b\x01" "a", false, "k0061"},
    {"Alt-Backspace as ESC DEL", "\x1b\x7f" "a", false, "k0E00 k0061"},
    {"Alt-Backspace as ESC BS", "\x1b\x08" "a", false, "k0E00 k0061"},
    {"Alt with non-ASCII dropped", "\x1b\xC3\xA9" "a", false, "k0061"},
    // Function keys.
    {"F1 SS3", "\x1bOP", false, "k3B00"},
    {"F4 SS3", "\x1bOS", false, "k3E00"},
    {"F1 CSI 11~", "\x1b[11~", false, "k3B00"},
    {"F3 CSI 13~", "\x1b[13~", false, "k3D00"},
    {"F5", "\x1b[15~", false, "k3F00"},
    {"F6", "\x1b[17~", false, "k4000"},
    {"F10", "\x1b[21~", false, "k4400"},
    {"F11", "\x1b[23~", false, "k8500"},
    {"F12", "\x1b[24~", false, "k8600"},
    {"F1 Linux console", "\x1b[[A", false, "k3B00"},
    {"F5 Linux console", "\x1b[[E", false, "k3F00"},
    {"Shift-F1", "\x1b[1;2P", false, "k5400"},
    {"Alt-F1", "\x1b[1;3P", false, "k6800"},
    {"Ctrl-F1", "\x1b[1;5P", false, "k5E00"},
    {"Ctrl-F4", "\x1b[1;5S", false, "k6100"},
    {"Shift-F5", "\x1b[15;2~", false, "k5800"},
    {"Alt-F5", "\x1b[15;3~", false, "k6C00"},
    {"Ctrl-F5", "\x1b[15;5~", false, "k6200"},
    {"Shift-F10", "\x1b[21;2~", false, "k5D00"},
    {"Ctrl-F10", "\x1b[21;5~", false, "k6700"},
    {"Alt-F10", "\x1b[21;3~", false, "k7100"},
    {"Ctrl-Alt-F2 is Alt", "\x1b[1;7Q", false, "k6900"},
    {"Shift-F12", "\x1b[24;2~", false, "k8800"},
    {"Ctrl-F1 older SS3 form", "\x1bO5P", false, "k5E00"},
    {"Ctrl-F1 rxvt", "\x1b[11^", false, "k5E00"},
    {"Shift-F6 rxvt", "\x1b[17$", false, "k5900"},
    {"Shift-F3 as F13", "\x1b[25~", false, "k5600"},
    {"Shift-F10 as F20", "\x1b[34~", false, "k5D00"},
    // Cursor keys in every form.
    {"Home 1~", "\x1b[1~", false, "k4700"},
    {"Home 7~", "\x1b[7~", false, "k4700"},
    {"Home CSI H", "\x1b[H", false, "k4700"},
    {"Home SS3 H", "\x1bOH", false, "k4700"},
    {"End 4~", "\x1b[4~", false, "k4F00"},
    {"End 8~", "\x1b[8~", false, "k4F00"},
    {"End CSI F", "\x1b[F", false, "k4F00"},
    {"End SS3 F", "\x1bOF", false, "k4F00"},
    {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", false, "k4800 k5000 k4D00 k4B00"},
    {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", false, "k4800 k5000 k4D00 k4B00"},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", false, "k5200 k5300 k4900 k5100"},
    {"Ctrl-Left", "\x1b[1;5D", false, "k7300"},
    {"Ctrl-Right", "\x1b[1;5C", false, "k7400"},
    {"Ctrl-Home", "\x1b[1;5H", false, "k7700"},
    {"Ctrl-End", "\x1b[1;5F", false, "k7500"},
    {"Ctrl-PgUp", "\x1b[5;5~", false, "k8400"},
    {"Ctrl-PgDn", "\x1b[6;5~", false, "k7600"},
    {"Ctrl-Home rxvt", "\x1b[7^", false, "k7700"},
    {"Ctrl-Left rxvt", "\x1bOd", false, "k7300"},
    {"Shift-Up is Up", "\x1b[1;2A", false, "k4800"},
    {"Shift-Left rxvt is Left", "\x1b[d", false, "k4B00"},
    {"Shift-Tab", "\x1b[Z", false, "k0F00"},
    {"Shift-Tab as the Linux console sends it", "\x1b\t", false, "k0F00"},
    {"keypad Enter", "\x1bOM", false, "k000D"},
    // Plain bytes.
    {"Backspace as DEL", "\x7f", false, "k0008"},
    {"Backspace as BS", "\x08", false, "k0008"},
    {"DEL stays when Backspace sends BS", "\x7f\x08", false, "k007F k0008", 0x08},
    {"Enter", "\r", false, "k000D"},
    {"Tab", "\t", false, "k0009"},
    {"control characters", "\x03\x11\x13\x1a\x1c", false, "k0003 k0011 k0013 k001A k001C"},
    {"Ctrl-@", std::string(1, '\0'), false, "k0300"},
    {"ASCII text", "aZ ~", false, "k0061 k005A k0020 k007E"},
    // UTF-8 text becomes code page 437.
    {"e acute", "\xC3\xA9", false, "k0082"},
    {"light shade", "\xE2\x96\x91", false, "k00B0"},
    // A glyph whose byte is a control key's is the character, with the text
    // mark: never Enter, Backspace, Tab, Esc or DEL.
    {"smiling face", "\xE2\x98\xBA", false, "kFF01"},
    {"inverse bullet, not Backspace", "\xE2\x97\x98", false, "kFF08"},
    {"circle, not Tab", "\xE2\x97\x8B", false, "kFF09"},
    {"note, not Enter", "\xE2\x99\xAA", false, "kFF0D"},
    {"left arrow, not Esc", "\xE2\x86\x90", false, "kFF1B"},
    {"house, not DEL", "\xE2\x8C\x82", false, "kFF7F"},
    {"no-break space", "\xC2\xA0", false, "k00FF"},
    {"euro has no byte", "\xE2\x82\xAC" "a", false, "k0061"},
    {"emoji has no byte", "\xF0\x9F\x98\x80" "a", false, "k0061"},
    {"unfinished UTF-8 waits", "\xC3", false, ""},
    {"unfinished UTF-8 after the delay is meta", "\xC3", true, "k2E00"},
    // Esc alone.
    {"lone Esc waits", "\x1b", false, ""},
    {"lone Esc after the delay", "\x1b", true, "k001B"},
    {"Esc Esc", "\x1b\x1b", true, "k001B k001B"},
    {"Esc Esc then a letter", "\x1b\x1bx", false, "k001B k2D00"},
    {"Esc Esc O after the delay is Esc then Alt-O", "\x1b\x1bO", true, "k001B k1800"},
    {"Esc before a mouse report stays Esc", "\x1b\x1b[<0;10;5M", false, "k001B cEF00@10,5"},
    {"Esc before an unknown sequence stays Esc", "\x1b\x1b[99~a", false, "k001B k0061"},
    {"Esc before an unfinished sequence waits", "\x1b\x1b[1", false, ""},
    // Alt as an Esc prefix before a key's own sequence.
    {"Alt-F1 as Esc and CSI 11~", "\x1b\x1b[11~", false, "k6800"},
    {"Alt-F1 as Esc and SS3 P", "\x1b\x1bOP", false, "k6800"},
    {"Alt-F1 as Esc and the console's F1", "\x1b\x1b[[A", false, "k6800"},
    {"Alt-F10 as Esc and CSI 21~", "\x1b\x1b[21~", false, "k7100"},
    {"Alt-Ctrl-F2 as Esc and rxvt's Ctrl-F2", "\x1b\x1b[12^", false, "k6900"},
    {"Alt-Up as Esc and Up is Up", "\x1b\x1b[A", false, "k4800"},
    {"Alt-F1 then a letter", "\x1b\x1bOPa", false, "k6800 k0061"},
    // Alt-Backspace: Esc before the Backspace byte.
    {"Alt-Backspace as ESC DEL", "\x1b\x7f", false, "k0E00"},
    {"Alt-Backspace as ESC BS", "\x1b\x08", false, "k0E00"},
    {"Alt-Backspace as ESC BS when Backspace sends BS", "\x1b\x08", false, "k0E00", 0x08},
    {"ESC O after the delay is Alt-O", "\x1bO", true, "k1800"},
    {"ESC [ after the delay is dropped", "\x1b[", true, ""},
    {"unfinished CSI after the delay is dropped", "\x1b[1;5", true, ""},
    // Mouse reports.
    {"SGR left press", "\x1b[<0;10;5M", false, "cEF00@10,5"},
    {"SGR right press", "\x1b[<2;3;4M", false, "cEE00@3,4"},
    {"SGR press with Ctrl", "\x1b[<16;80;25M", false, "cEF00@80,25"},
    {"SGR release ignored", "\x1b[<0;10;5m", false, ""},
    {"SGR middle ignored", "\x1b[<1;10;5M", false, ""},
    {"SGR motion", "\x1b[<35;7;8M", false, "m7,8"},
    {"SGR drag is motion", "\x1b[<32;9;2M", false, "m9,2"},
    {"SGR wheel up and down", "\x1b[<64;1;1M\x1b[<65;3;4M", false, "cED00@1,1 cEC00@3,4"},
    {"SGR sideways wheel ignored", "\x1b[<66;1;1M\x1b[<67;1;1M", false, ""},
    {"old mouse wheel", "\x1b[M\x60\x2a\x25\x1b[M\x61\x2a\x25", false, "cED00@10,5 cEC00@10,5"},
    {"SGR short report dropped", "\x1b[<0;10Ma", false, "k0061"},
    {"old mouse report", "\x1b[M\x20\x2a\x25", false, "cEF00@10,5"},
    {"old mouse release", "\x1b[M\x23\x2a\x25", false, ""},
    // Unknown and broken sequences are dropped whole.
    {"unknown tilde key", "\x1b[99~a", false, "k0061"},
    {"device attributes reply", "\x1b[?1;2c" "a", false, "k0061"},
    {"cursor position reply", "\x1b[12;40R" "a", false, "k0061"},
    {"focus report", "\x1b[I\x1b[O" "a", false, "k0061"},
    {"paste bracket", "\x1b[200~" "a", false, "k0061"},
    {"intermediate byte", "\x1b[2 q" "a", false, "k0061"},
    {"unknown SS3", "\x1bOz" "a", false, "k0061"},
    {"broken by a new Esc", "\x1b[1;\x1b[A", false, "k4800"},
    {"broken by a control byte", "\x1b[1\r", false, "k000D"},
    {"Linux console unknown letter", "\x1b[[Za", false, "k0061"},
};

// Adds nothing to the gtest base; it ties both tests below to the same rows, so a row added to
// kCases is checked in both ways of feeding.
class DecoderCases : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderCases, WholeInput) {
  const DecoderCase& c = GetParam();
  KeyDecoder decoder(c.backspace);
  decoder.Feed(c.bytes);
  // The delay passes once, after all the bytes. The byte C3 shows what it decides: without the
  // timeout it may still begin a UTF-8 character and gives no event, with it the meta bit is taken
  // off, 0xC3 becomes 0x43, 'C', and the event is Alt-C, 2E00.
  if (c.timeout) decoder.Timeout();
  EXPECT_EQ(Describe(decoder), c.expected);
}

// A terminal's bytes may come in any pieces; the result is the same.
TEST_P(DecoderCases, ByteByByte) {
  const DecoderCase& c = GetParam();
  KeyDecoder decoder(c.backspace);
  // The view covers one byte of the loop's own variable, which changes with the next pass, so the
  // decoder has to keep its own copy of whatever it holds back. The explicit length lets a NUL
  // byte through. No Timeout comes between the pieces, so an Esc at the start of a sequence is not
  // settled too early.
  for (char ch : c.bytes) decoder.Feed(std::string_view(&ch, 1));
  if (c.timeout) decoder.Timeout();
  EXPECT_EQ(Describe(decoder), c.expected);
}

// gtest numbers the rows by their place in the table, so a row put in the middle changes the test
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Keys, DecoderCases, ::testing::ValuesIn(kCases));

TEST(KeyDecoder, WaitingOnlyWhileASequenceIsUnfinished) {
  KeyDecoder decoder;
  // The sequence stops after the semicolon of its parameters, so there is neither a key to report
  // nor a reason to drop the bytes yet.
  decoder.Feed("\x1b[1;");
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_FALSE(decoder.HasEvent());
  decoder.Feed("5D");
  // Asked while the finished key is still in the queue: Waiting is about bytes held back, not
  // about events that nobody has taken.
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(Describe(decoder), "k7300");
}

TEST(KeyDecoder, TimeoutWithNothingHeldDoesNothing) {
  KeyDecoder decoder;
  decoder.Feed("a");
  // The first call comes with an event queued and must neither lose nor repeat it. The second
  // comes with the queue empty and must not make one up.
  decoder.Timeout();
  EXPECT_EQ(Describe(decoder), "k0061");
  decoder.Timeout();
  EXPECT_FALSE(decoder.HasEvent());
}

// Every key the editor binds, in the form each kind of terminal sends it
// (without keypad transmit mode, as the editor runs it). An empty form is a
// key that terminal keeps for itself or cannot send: the Linux console
// switches consoles with Alt-F1..F12 and Alt-Left/Right and gives Ctrl-F1..F5
// no sequences of their own. screen and tmux pass on what the outer terminal
// sends after their own translation: screen puts its Esc prefix before its
// own sequence, tmux (with its xterm keys) writes the xterm form.
struct TerminalForms {
  const char* key;
  // The one word that every form in the row has to decode to, whichever terminal sent it.
  KeyWord word;
  const char* xterm;
  const char* rxvt;
  const char* putty;
  const char* screen;
  const char* tmux;
  const char* linuxConsole;
};

// The same key differs mostly in how a modifier is written: Ctrl-F1 is 1;5P from xterm, 11^ from
// rxvt and 11;5~ from PuTTY. Alt-Up and Alt-Left expect the words of the plain arrows, while
// Alt-PgUp and Alt-PgDn have words of their own. In the mouse rows every form reports column 10,
// row 5, and Expected relies on that. The screen column uses the old report, where each value has
// 32 added: 0x2A is 42, column 10, and 0x25 is 37, row 5.
const TerminalForms kEditorKeys[] = {
    {"Enter", 0x000D, "\r", "\r", "\r", "\r", "\r", "\r"},
    {"Esc", 0x001B, "\x1b", "\x1b", "\x1b", "\x1b", "\x1b", "\x1b"},
    {"Tab", 0x0009, "\t", "\t", "\t", "\t", "\t", "\t"},
    {"Shift-Tab", 0x0F00, "\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b\t"},
    {"Backspace", 0x0008, "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f"},
    {"Alt-Backspace", 0x0E00, "\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f"},
    {"Home", 0x4700, "\x1b[H", "\x1b[7~", "\x1b[1~", "\x1b[1~", "\x1b[1~", "\x1b[1~"},
    {"End", 0x4F00, "\x1b[F", "\x1b[8~", "\x1b[4~", "\x1b[4~", "\x1b[4~", "\x1b[4~"},
    {"Up", 0x4800, "\x1b[A", "\x1b[A", "\x1b[A", "\x1b[A", "\x1b[A", "\x1b[A"},
    {"Down", 0x5000, "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B"},
    {"Right", 0x4D00, "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C"},
    {"Left", 0x4B00, "\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D"},
    {"Alt-Up", 0x4800, "\x1b[1;3A", "\x1b\x1b[A", "\x1b\x1b[A", "\x1b\x1b[A", "\x1b[1;3A", "\x1b\x1b[A"},
    {"Alt-Left", 0x4B00, "\x1b[1;3D", "\x1b\x1b[D", "\x1b\x1b[D", "\x1b\x1b[D", "\x1b[1;3D", ""},
    {"PgUp", 0x4900, "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~"},
    {"PgDn", 0x5100, "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~"},
    {"Ctrl-PgUp", 0x8400, "\x1b[5;5~", "\x1b[5^", "", "\x1b[5;5~", "\x1b[5;5~", ""},
    {"Ctrl-PgDn", 0x7600, "\x1b[6;5~", "\x1b[6^", "", "\x1b[6;5~", "\x1b[6;5~", ""},
    {"Alt-PgUp", 0x9900, "\x1b[5;3~", "\x1b\x1b[5~", "\x1b\x1b[5~", "\x1b\x1b[5~", "\x1b[5;3~", "\x1b\x1b[5~"},
    {"Alt-PgDn", 0xA100, "\x1b[6;3~", "\x1b\x1b[6~", "\x1b\x1b[6~", "\x1b\x1b[6~", "\x1b[6;3~", "\x1b\x1b[6~"},
    {"Ins", 0x5200, "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~"},
    {"Del", 0x5300, "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"},
    {"F1", 0x3B00, "\x1bOP", "\x1b[11~", "\x1b[11~", "\x1bOP", "\x1bOP", "\x1b[[A"},
    {"F2", 0x3C00, "\x1bOQ", "\x1b[12~", "\x1b[12~", "\x1bOQ", "\x1bOQ", "\x1b[[B"},
    {"F3", 0x3D00, "\x1bOR", "\x1b[13~", "\x1b[13~", "\x1bOR", "\x1bOR", "\x1b[[C"},
    {"F4", 0x3E00, "\x1bOS", "\x1b[14~", "\x1b[14~", "\x1bOS", "\x1bOS", "\x1b[[D"},
    {"F5", 0x3F00, "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[[E"},
    {"F6", 0x4000, "\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~"},
    {"F7", 0x4100, "\x1b[18~", "\x1b[18~", "\x1b[18~", "\x1b[18~", "\x1b[18~", "\x1b[18~"},
    {"F8", 0x4200, "\x1b[19~", "\x1b[19~", "\x1b[19~", "\x1b[19~", "\x1b[19~", "\x1b[19~"},
    {"F9", 0x4300, "\x1b[20~", "\x1b[20~", "\x1b[20~", "\x1b[20~", "\x1b[20~", "\x1b[20~"},
    {"F10", 0x4400, "\x1b[21~", "\x1b[21~", "\x1b[21~", "\x1b[21~", "\x1b[21~", "\x1b[21~"},
    {"F11", 0x8500, "\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~"},
    {"F12", 0x8600, "\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~"},
    {"Alt-F1", 0x6800, "\x1b[1;3P", "\x1b\x1b[11~", "\x1b\x1b[11~", "\x1b\x1bOP", "\x1b[1;3P", ""},
    {"Alt-F2", 0x6900, "\x1b[1;3Q", "\x1b\x1b[12~", "\x1b\x1b[12~", "\x1b\x1bOQ", "\x1b[1;3Q", ""},
    {"Alt-F3", 0x6A00, "\x1b[1;3R", "\x1b\x1b[13~", "\x1b\x1b[13~", "\x1b\x1bOR", "\x1b[1;3R", ""},
    {"Alt-F4", 0x6B00, "\x1b[1;3S", "\x1b\x1b[14~", "\x1b\x1b[14~", "\x1b\x1bOS", "\x1b[1;3S", ""},
    {"Alt-F5", 0x6C00, "\x1b[15;3~", "\x1b\x1b[15~", "\x1b\x1b[15~", "\x1b\x1b[15~", "\x1b[15;3~", ""},
    {"Alt-F6", 0x6D00, "\x1b[17;3~", "\x1b\x1b[17~", "\x1b\x1b[17~", "\x1b\x1b[17~", "\x1b[17;3~", ""},
    {"Alt-F7", 0x6E00, "\x1b[18;3~", "\x1b\x1b[18~", "\x1b\x1b[18~", "\x1b\x1b[18~", "\x1b[18;3~", ""},
    {"Alt-F8", 0x6F00, "\x1b[19;3~", "\x1b\x1b[19~", "\x1b\x1b[19~", "\x1b\x1b[19~", "\x1b[19;3~", ""},
    {"Alt-F9", 0x7000, "\x1b[20;3~", "\x1b\x1b[20~", "\x1b\x1b[20~", "\x1b\x1b[20~", "\x1b[20;3~", ""},
    {"Alt-F10", 0x7100, "\x1b[21;3~", "\x1b\x1b[21~", "\x1b\x1b[21~", "\x1b\x1b[21~", "\x1b[21;3~", ""},
    {"Ctrl-F1", 0x5E00, "\x1b[1;5P", "\x1b[11^", "\x1b[11;5~", "\x1b[1;5P", "\x1b[1;5P", ""},
    {"Ctrl-F2", 0x5F00, "\x1b[1;5Q", "\x1b[12^", "\x1b[12;5~", "\x1b[1;5Q", "\x1b[1;5Q", ""},
    {"Ctrl-F3", 0x6000, "\x1b[1;5R", "\x1b[13^", "\x1b[13;5~", "\x1b[1;5R", "\x1b[1;5R", ""},
    {"Ctrl-F4", 0x6100, "\x1b[1;5S", "\x1b[14^", "\x1b[14;5~", "\x1b[1;5S", "\x1b[1;5S", ""},
    {"Ctrl-F5", 0x6200, "\x1b[15;5~", "\x1b[15^", "\x1b[15;5~", "\x1b[15;5~", "\x1b[15;5~", ""},
    {"left button", 0xEF00, "\x1b[<0;10;5M", "\x1b[<0;10;5M", "\x1b[<0;10;5M", "\x1b[M\x20\x2a\x25",
     "\x1b[<0;10;5M", ""},
    {"right button", 0xEE00, "\x1b[<2;10;5M", "\x1b[<2;10;5M", "\x1b[<2;10;5M", "\x1b[M\x22\x2a\x25",
     "\x1b[<2;10;5M", ""},
    {"wheel up", 0xED00, "\x1b[<64;10;5M", "\x1b[<64;10;5M", "\x1b[<64;10;5M", "\x1b[M\x60\x2a\x25",
     "\x1b[<64;10;5M", ""},
    {"wheel down", 0xEC00, "\x1b[<65;10;5M", "\x1b[<65;10;5M", "\x1b[<65;10;5M", "\x1b[M\x61\x2a\x25",
     "\x1b[<65;10;5M", ""},
};

// The Alt-letter and Alt-digit keys of the editor: ESC and the key on
// every terminal here.
constexpr char kEditorAltKeys[] = "hxsaublzfmcrjpigvydewt1234567890";

// A new decoder for each call keeps one form from affecting the next.
std::string Decoded(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  // Needed for the lone Esc, which gives no event until the delay has passed. Because it runs for
  // every form, this helper does not show whether a key was reported at once; the rows of kCases
  // without a timeout do that.
  decoder.Timeout();
  return Describe(decoder);
}

// Builds the text Describe would give for one key, so both sides of a comparison have the same
// format.
std::string Expected(KeyWord word) {
  char buf[32];
  InputEvent event;
  event.key = word;
  // Asks the same question as Describe does, so a word counts as a mouse button here exactly when
  // IsMouse says so for an event with nothing but its key set. A new mouse row at another position
  // would need this fixed 10,5 changed.
  if (event.IsMouse())
    std::snprintf(buf, sizeof buf, "c%04X@10,5", word);
  else
    std::snprintf(buf, sizeof buf, "k%04X", word);
  return buf;
}

TEST(KeyDecoder, EveryEditorKeyInEveryTerminalsForm) {
  for (const TerminalForms& k : kEditorKeys) {
    const std::pair<const char*, const char*> forms[] = {
        {"xterm", k.xterm}, {"rxvt", k.rxvt}, {"PuTTY", k.putty},
        {"screen", k.screen}, {"tmux", k.tmux}, {"Linux console", k.linuxConsole},
    };
    for (const auto& [terminal, bytes] : forms) {
      // An empty form would decode to no events and could never match the word, so it is passed
      // over.
      if (*bytes == '\0') continue;
      // EXPECT, not ASSERT, so that one run lists every key and terminal that fails.
      EXPECT_EQ(Decoded(bytes), Expected(k.word)) << k.key << " from " << terminal;
      // The same key twice in one read: nothing of the first is left over.
      const std::string twice = std::string(bytes) + bytes;
      // Esc is left out because it is also the first byte of other keys' sequences, so a second
      // one is not simply a second key. Two in a row have their own case in kCases.
      if (k.word != key::kEsc) {
        EXPECT_EQ(Decoded(twice), Expected(k.word) + " " + Expected(k.word)) << k.key << " twice from " << terminal;
      }
    }
  }
  // Walks the string up to its terminator; a letter or digit added to kEditorAltKeys is tested
  // without any other change.
  for (const char* c = kEditorAltKeys; *c != '\0'; ++c) {
    // The expected word comes from the key helpers, so this loop shows that decoder and helpers
    // agree. It would not notice both being wrong in the same way; the test below, with its
    // literal numbers, would.
    const KeyWord word = *c >= '0' && *c <= '9' ? key::AltDigit(*c) : key::Alt(*c);
    EXPECT_EQ(Decoded(std::string("\x1b") + *c), Expected(word)) << "Alt-" << *c;
  }
}

// Every Alt-letter and Alt-digit of the PC keyboard, as ESC and the key, in
// either case, and with the meta bit.
TEST(KeyDecoder, AltLettersAndDigitsGiveThePcScanCodes) {
  struct AltCase {
    char key;
    KeyWord word;
  };
  // The codes follow the rows of the keyboard, not the alphabet: q to p run from 0x10 to 0x19, a
  // to l from 0x1E to 0x26, z to m from 0x2C to 0x32. The digits run from 0x78 for 1 to 0x81 for
  // 0, which comes last.
  const AltCase cases[] = {
      {'q', 0x1000}, {'w', 0x1100}, {'e', 0x1200}, {'r', 0x1300}, {'t', 0x1400}, {'y', 0x1500},
      {'u', 0x1600}, {'i', 0x1700}, {'o', 0x1800}, {'p', 0x1900}, {'a', 0x1E00}, {'s', 0x1F00},
      {'d', 0x2000}, {'f', 0x2100}, {'g', 0x2200}, {'h', 0x2300}, {'j', 0x2400}, {'k', 0x2500},
      {'l', 0x2600}, {'z', 0x2C00}, {'x', 0x2D00}, {'c', 0x2E00}, {'v', 0x2F00}, {'b', 0x3000},
      {'n', 0x3100}, {'m', 0x3200}, {'1', 0x7800}, {'2', 0x7900}, {'3', 0x7A00}, {'4', 0x7B00},
      {'5', 0x7C00}, {'6', 0x7D00}, {'7', 0x7E00}, {'8', 0x7F00}, {'9', 0x8000}, {'0', 0x8100},
  };
  for (const AltCase& c : cases) {
    // Digits sort below 'a' and stay as they are, so for them the two inputs below are the same; a
    // letter such as 'x' becomes 'X'.
    const char upper = static_cast<char>(c.key >= 'a' ? c.key - 'a' + 'A' : c.key);
    // ESC O alone waits for an SS3 sequence; its Alt form is decided after the delay.
    const bool waits = upper == 'O';
    // Holds 'k', four hex digits and the terminator, six bytes in all.
    char expected[8];
    std::snprintf(expected, sizeof expected, "k%04X", c.word);
    // Both cases must give the same word, since Alt with Shift has no code of its own for these
    // keys.
    for (const std::string& bytes : {std::string("\x1b") + c.key, std::string("\x1b") + upper}) {
      KeyDecoder decoder;
      decoder.Feed(bytes);
      // Called for the letter o alone, so every other key here must give its event without waiting
      // for the delay.
      if (waits) decoder.Timeout();
      EXPECT_EQ(Describe(decoder), expected) << "ESC " << bytes[1];
    }
    KeyDecoder meta;
    // Setting the top bit makes the meta form: 'x' is 0x78 and is sent as 0xF8.
    meta.Feed(std::string(1, static_cast<char>(c.key | 0x80)));
    // Some of these bytes could also begin a UTF-8 character, such as 0xE1 for 'a' and 0xF1 for
    // 'q', and are held until more input or the delay decides. Without this call they would give
    // no event.
    meta.Timeout();
    EXPECT_EQ(Describe(meta), expected) << "meta " << c.key;
  }
}

}  // namespace
}  // namespace canvaro::kit
