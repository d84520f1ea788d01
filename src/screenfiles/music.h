#pragma once
// ANSI music: the collector that gathers the bytes of a tune after ESC [M,
// and the player that sounds a tune of the play language (notes A to G with
// sharps, flats, lengths and dots; the L, O, T and P commands) on the
// speaker. Playing is synchronous: PlayMusic returns when the tune is over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace canvaro::platform {
class Speaker;
}

namespace canvaro::screenfiles {

// A tune is played in pieces of at most this many characters.
inline constexpr std::size_t kMusicPieceLength = 121;

// The frequency in Hz of a note number: 1..56 are the white piano keys from
// A0 upwards, 61..116 the key one semitone above each of them; equal
// temperament with A4 = 440 Hz, rounded to the nearest Hz. The numbers a tune
// can reach beyond the table (A and B of octave 7, 57 and 58, and their
// sharps, 117 and 118) follow the same rule: A8, B8, A sharp 8 and C9. Any
// other number is silence (0).
unsigned NoteFrequency(int note);

// The player and its settings, which live for the whole program run: one
// tune's octave, default length and tempo stay in force for every later
// tune, also in later files.
class MusicPlayer {
 public:
  // What a load asks of its surroundings while its tunes play.
  class Break {
   public:
    // Puts the picture drawn so far on the terminal (before each piece).
    virtual void ShowPicture() = 0;
    // Takes a key press if one is waiting; true when it did.
    virtual bool KeyPressed() = 0;

   protected:
    ~Break() = default;
  };

  explicit MusicPlayer(platform::Speaker& speaker) : speaker_(speaker) {}

  // Sets (or with nullptr removes) the break of the load now running; the
  // tunes sound again.
  void SetBreak(Break* musicBreak) {
    break_ = musicBreak;
    silenced_ = false;
  }

  // Plays the tune; returns when it is over. Without a break, key presses
  // do not stop it. With one, the picture is shown first, and a key press
  // during a wait stops the sound at once: this tune and every later one of
  // the load are silent (their L, O and T settings still count).
  void PlayMusic(std::string_view tune);

  int Octave() const { return octave_; }
  int DefaultLength() const { return defaultLength_; }
  int Tempo() const { return tempo_; }

 private:
  void Tone(unsigned hz);
  void Silence();
  void Pause(unsigned ms);

  platform::Speaker& speaker_;
  Break* break_ = nullptr;
  bool silenced_ = false;
  int octave_ = 3;
  int defaultLength_ = 4;
  int tempo_ = 120;
};

// The collector behind the interpreter's music states: it receives each
// byte of a tune upper-cased, keeps the characters of the music alphabet,
// plays what it holds at a CR, when the buffer is full and when the tune
// ends, and tells the interpreter how the tune ended.
class MusicCollector {
 public:
  enum class Outcome {
    Collecting,  // the tune goes on
    Text,        // the tune is over; back to plain text
    Escape,      // an ESC ended the tune and starts a new escape sequence
  };

  explicit MusicCollector(platform::Speaker& speaker) : player_(speaker) {}

  // Empties the buffer (ESC [M was recognised).
  void Clear() { length_ = 0; }
  // Takes one upper-cased byte of the tune.
  Outcome Collect(std::uint8_t byte);
  std::size_t Buffered() const { return length_; }

  MusicPlayer& Player() { return player_; }

 private:
  void Flush();

  std::array<char, kMusicPieceLength> buffer_{};
  std::size_t length_ = 0;
  MusicPlayer player_;
};

}  // namespace canvaro::screenfiles
