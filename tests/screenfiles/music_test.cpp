// ANSI music: what the speaker is asked to do for the tunes in a screen.

#include "screenfiles/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_screen.h"

namespace canvaro::screenfiles {
namespace {

using namespace std::string_literals;
using Event = platform::RecordingSpeaker::Event;
using Kind = Event::Kind;
using test::EditScreen;
using test::Visible;

// Feeds ANSI music sequences to an interpreter and compares the exact run of speaker calls that
// comes out, then looks at what a tune leaves behind: settings, buffered bytes, state and picture.
// Expected runs are put together from single events by Note and Join, and both sides become text
// through ToText before they are compared, so a failure reads as a tune. The table cases share one
// test body and each get their own screen. The tests after them feed a screen of their own and
// also read the interpreter's state.
Event On(unsigned hz) { return {Kind::ToneOn, hz}; }
Event Off() { return {Kind::ToneOff, 0}; }
Event Wait(unsigned ms) { return {Kind::Wait, ms}; }

// A note with a rest after it: tone, sounding time, tone off, the rest.
std::vector<Event> Note(unsigned hz, unsigned sounding, unsigned rest) {
  return {On(hz), Wait(sounding), Off(), Wait(rest)};
}

// Lets a case list notes and single events side by side. The {Off()} that closes most lists is a
// part with one event: the player switches the tone off once more at the end of a tune, even after
// a note that ended in a rest.
std::vector<Event> Join(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<Event> kQuarterC = Note(262, 438, 62);

// kQuarterC becomes "on 262 wait 438 off wait 62 ". The value of a ToneOff is left out and so
// plays no part in a comparison.
std::string ToText(const std::vector<Event>& events) {
  std::string text;
  for (const Event& e : events) {
    switch (e.kind) {
      case Kind::ToneOn:
        text += "on " + std::to_string(e.value) + " ";
        break;
      case Kind::ToneOff:
        text += "off ";
        break;
      case Kind::Wait:
        text += "wait " + std::to_string(e.value) + " ";
        break;
    }
  }
  return text;
}

// The events are the whole recording, not a part of it, so a surplus call fails a case just as a
// missing one does. An empty list means that the speaker must not be called at all.
struct TuneCase {
  const char* name;
  std::string bytes;
  std::vector<Event> events;
};

// Each case runs on a fresh interpreter, so the player has its start values:
// octave 3, length 4, tempo 120.
const TuneCase kTuneCases[] = {
    {"middle C, D and E as quarter notes", "\x1b[MFT120O3L4CDE\x0e",
     Join({kQuarterC, Note(294, 438, 62), Note(330, 438, 62), {Off()}})},
    {"a CR plays what was collected", "\x1b[MCEG\r", Join({kQuarterC, Note(330, 438, 62), Note(392, 438, 62), {Off()}})},
    {"C sharp as an eighth note", "\x1b[MC#8\x0e", Join({Note(277, 219, 31), {Off()}})},
    {"+ is a sharp too", "\x1b[ME+\x0e", Join({Note(349, 438, 62), {Off()}})},
    {"a flat is the sharp of the key below", "\x1b[MD-\x0e", Join({Note(277, 438, 62), {Off()}})},
    {"C flat sounds as C", "\x1b[MC-\x0e", Join({kQuarterC, {Off()}})},
    {"a dotted quarter lasts 750 ms", "\x1b[MC.\x0e", Join({Note(262, 656, 94), {Off()}})},
    {"two dots", "\x1b[MC..\x0e", Join({Note(262, 984, 141), {Off()}})},
    {"dots past the third add nothing", "\x1b[MC.....\x0e", Join({Note(262, 1477, 211), {Off()}})},
    {"P4 waits 480 ms", "\x1b[MP4\x0e", {Off(), Wait(480), Off()}},
    {"a pause outside 1..64 takes the default length", "\x1b[MP99\x0e", {Off(), Wait(480), Off()}},
    {"a dotted pause", "\x1b[MP4.\x0e", {Off(), Wait(720), Off()}},
    {"length 0 is the default length", "\x1b[MC0\x0e", Join({kQuarterC, {Off()}})},
    {"a length past 32767 is the default length", "\x1b[MC40000\x0e", Join({kQuarterC, {Off()}})},
    {"a whole note", "\x1b[MC1\x0e", Join({Note(262, 1750, 250), {Off()}})},
    {"a very short note", "\x1b[MC255\x0e", Join({Note(262, 7, 1), {Off()}})},
    {"a note without a rest sounds into the next", "\x1b[MC667D\x0e",
     Join({{On(262), Wait(3)}, Note(294, 438, 62), {Off()}})},
    {"O9 selects octave 3", "\x1b[MO9C\x0e", Join({kQuarterC, {Off()}})},
    {"O0 A is A1", "\x1b[MO0A\x0e", Join({Note(55, 438, 62), {Off()}})},
    {"O without digits reads 0 and selects octave 0", "\x1b[MOC\x0e", Join({Note(33, 438, 62), {Off()}})},
    {"O7 G is the table's last white key", "\x1b[MO7G\x0e", Join({Note(6272, 438, 62), {Off()}})},
    {"O7 A lies beyond the table and sounds as A8", "\x1b[MO7A\x0e", Join({Note(7040, 438, 62), {Off()}})},
    {"O7 B sharp sounds as C9", "\x1b[MO7B#\x0e", Join({Note(8372, 438, 62), {Off()}})},
    {"L0 selects length 4", "\x1b[ML8L0C\x0e", Join({kQuarterC, {Off()}})},
    {"L65 selects length 4", "\x1b[ML8L65C\x0e", Join({kQuarterC, {Off()}})},
    {"L8 makes eighth notes", "\x1b[ML8C\x0e", Join({Note(262, 219, 31), {Off()}})},
    {"T20 selects tempo 120", "\x1b[MT200T20C\x0e", Join({kQuarterC, {Off()}})},
    {"T200 is faster", "\x1b[MT200C\x0e", Join({Note(262, 263, 37), {Off()}})},
    {"small letters are notes", "\x1b[Mcde\x0e", Join({kQuarterC, Note(294, 438, 62), Note(330, 438, 62), {Off()}})},
    {"a small f first is the note F", "\x1b[MfC\x0e", Join({Note(349, 438, 62), kQuarterC, {Off()}})},
    {"a capital B first is dropped", "\x1b[MBC\x0e", Join({kQuarterC, {Off()}})},
    {"space, N, S, < and > are skipped", "\x1b[M C N S<>\x0e", Join({kQuarterC, {Off()}})},
    {"ESC [0M starts music too", "\x1b[0MC\x0e", Join({kQuarterC, {Off()}})},
    {"an ESC ends the tune", "\x1b[MC\x1b[m", Join({kQuarterC, {Off()}})},
    {"a byte outside the alphabet ends the tune", "\x1b[MCMD", Join({kQuarterC, {Off()}})},
    {"LF is ignored", "\x1b[MC\nD\x0e", Join({kQuarterC, Note(294, 438, 62), {Off()}})},
    {"an empty tune plays nothing", "\x1b[M\x0e", {}},
    {"ESC [2M is no music", "\x1b[2MC", {}},
};

class TuneTest : public testing::TestWithParam<TuneCase> {};

TEST_P(TuneTest, SpeakerEvents) {
  const TuneCase& c = GetParam();
  EditScreen screen;
  screen.Feed(c.bytes);
  EXPECT_EQ(ToText(screen.speaker.events), ToText(c.events)) << "bytes: " << Visible(c.bytes);
}

// GoogleTest wants parameter names that are unique and hold no spaces or punctuation. The case
// names are plain sentences, so they are passed on together with the index to be made into test
// names.
std::string TuneName(const testing::TestParamInfo<TuneCase>& info) {
  return test::CaseTestName(info.param.name, info.index);
}

INSTANTIATE_TEST_SUITE_P(Music, TuneTest, testing::ValuesIn(kTuneCases), TuneName);

TEST(MusicTest, NoteTableSamples) {
  struct Case {
    int note;
    unsigned hz;
  };
  // Numbers 1 to 58 are the white keys from A0 up to B8, and a sharp lies 60 above its key: 24 is
  // middle C with 262 Hz, 84 is C sharp with 277 Hz. The numbers 0, 59 and 119 belong to no key
  // and must give 0.
  const Case cases[] = {{1, 28},   {2, 31},    {3, 33},   {24, 262},  {29, 440},  {56, 6272},
                        {61, 29},  {84, 277},  {89, 466}, {116, 6645}, {57, 7040}, {58, 7902},
                        {117, 7459}, {118, 8372}, {0, 0},  {59, 0},    {119, 0}};
  for (const Case& c : cases) EXPECT_EQ(NoteFrequency(c.note), c.hz) << "note " << c.note;
}

TEST(MusicTest, SettingsLastForTheWholeRun) {
  EditScreen screen;
  screen.Feed("\x1b[MT200O4L8\x0e");
  // Only the second tune is to be compared, so anything recorded while the settings were made is
  // dropped.
  screen.speaker.events.clear();
  // A later tune, as in a file loaded later, keeps tempo, octave and length.
  screen.Feed("\x0c\x1b[MC\x0e");
  // Tempo 200 makes a quarter note 300 ms and an eighth 150 ms, which splits into 131 and 19.
  // Octave 4 turns the C from 262 Hz into 523 Hz.
  EXPECT_EQ(ToText(screen.speaker.events), ToText(Join({Note(523, 131, 19), {Off()}})));
  EXPECT_EQ(screen.interpreter.Player().Tempo(), 200);
  EXPECT_EQ(screen.interpreter.Player().Octave(), 4);
  EXPECT_EQ(screen.interpreter.Player().DefaultLength(), 8);
}

TEST(MusicTest, LongTunesArePlayedInPiecesOf121) {
  EditScreen screen;
  // 120 notes and a T fill the first piece; it is played when the digits
  // come, so "200" is skipped as stray digits and the tempo stays 120
  // (T without digits reads 0, which selects 120).
  screen.Feed("\x1b[M" + std::string(120, 'C') + "T200C\x0e");
  const auto& events = screen.speaker.events;
  // Stops the test before end() - 5 could point in front of the first event. Five events are one
  // note (tone, wait, off, rest) and the closing off; at tempo 200 the last note would show 263
  // and 37 instead.
  ASSERT_GE(events.size(), 5u);
  const std::vector<Event> tail(events.end() - 5, events.end());
  EXPECT_EQ(ToText(tail), ToText(Join({kQuarterC, {Off()}})));
  EXPECT_EQ(screen.interpreter.Player().Tempo(), 120);
  EXPECT_EQ(screen.interpreter.MusicBuffered(), 0u);
}

TEST(MusicTest, TuneWritesNothingIntoThePicture) {
  EditScreen screen;
  // The X must come straight after 0x0E to show that drawing resumes there. It can stand in the
  // same literal because X is no hex digit; a letter from A to F would be taken into the escape.
  screen.Feed("\x1b[MFT120O3L4CDE\x0eX");
  EXPECT_EQ(screen.Row(1), "X");
}

// A CR plays and empties the buffer but leaves the interpreter in the Music state, so the next C
// is collected and not drawn.
TEST(MusicTest, CollectingGoesOnAfterACr) {
  EditScreen screen;
  screen.Feed("\x1b[MCEG\r");
  EXPECT_EQ(screen.interpreter.State(), InterpreterState::Music);
  EXPECT_EQ(screen.interpreter.MusicBuffered(), 0u);
  screen.Feed("C");
  EXPECT_EQ(screen.interpreter.MusicBuffered(), 1u);
}

}  // namespace
}  // namespace canvaro::screenfiles
