// The key decoder as a table: per terminal family and mode, the bytes each
// key sends beside the PC key the editor must see; then the timing cases,
// with time as an input.
//
// The terminal types' key strings are fixed here, copied from `infocmp -1`
// of ncurses 6.4 for xterm (xterm-256color lists the same keys), screen
// (tmux-256color lists the same keys), rxvt-unicode-256color and linux.
// PuTTY and mintty set TERM=xterm, VTE, Konsole, Windows Terminal and macOS
// Terminal xterm-256color; kitty, Alacritty and foot have entries of their
// own whose strings for these keys are xterm's, so their rows use xterm's.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_keys.h"

using namespace console;
using scan::FunctionKey;
using scan::Modifier;

namespace {

// One line of a terminal type's entry. The name is what EntryFrom matches against the decoder's
// own list; a name an entry lacks is left out here and turns into a null sequence there.
struct Capability {
  const char* name;
  const char* sequence;
};

// The arrows, Home and End stand here only in their application-mode form (ESC O and a letter).
// The CSI forms that the cursor key rows also send under this entry have to be recognised without
// its help. The keypad strings ka1, kb2 and kc1 are listed too, though the rows expect the digits
// 7, 5 and 1 for them.
const std::vector<Capability> XtermEntry = {
    {"ka1", "\x1bOw"},    {"ka3", "\x1bOy"},   {"kb2", "\x1bOu"},    {"kc1", "\x1bOq"},
    {"kc3", "\x1bOs"},    {"kcbt", "\x1b[Z"},  {"kcub1", "\x1bOD"},  {"kcud1", "\x1bOB"},
    {"kcuf1", "\x1bOC"},  {"kcuu1", "\x1bOA"}, {"kdch1", "\x1b[3~"}, {"kend", "\x1bOF"},
    {"kent", "\x1bOM"},   {"kf1", "\x1bOP"},   {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"},
    {"kf12", "\x1b[24~"}, {"kf2", "\x1bOQ"},   {"kf3", "\x1bOR"},    {"kf4", "\x1bOS"},
    {"kf5", "\x1b[15~"},  {"kf6", "\x1b[17~"}, {"kf7", "\x1b[18~"},  {"kf8", "\x1b[19~"},
    {"kf9", "\x1b[20~"},  {"khome", "\x1bOH"}, {"kich1", "\x1b[2~"}, {"knp", "\x1b[6~"},
    {"kpp", "\x1b[5~"},
};
// Differs from xterm's entry in Home and End, which are numbered here (CSI 1~ and CSI 4~), and in
// having no keypad strings. The screen and tmux rows still send keys that it does not list, such
// as Shift+F1 as CSI 1;2P.
const std::vector<Capability> ScreenEntry = {
    {"kcbt", "\x1b[Z"},   {"kcub1", "\x1bOD"},  {"kcud1", "\x1bOB"},  {"kcuf1", "\x1bOC"},
    {"kcuu1", "\x1bOA"},  {"kdch1", "\x1b[3~"}, {"kend", "\x1b[4~"},  {"kf1", "\x1bOP"},
    {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"}, {"kf2", "\x1bOQ"},
    {"kf3", "\x1bOR"},    {"kf4", "\x1bOS"},    {"kf5", "\x1b[15~"},  {"kf6", "\x1b[17~"},
    {"kf7", "\x1b[18~"},  {"kf8", "\x1b[19~"},  {"kf9", "\x1b[20~"},  {"khome", "\x1b[1~"},
    {"kich1", "\x1b[2~"}, {"knp", "\x1b[6~"},   {"kpp", "\x1b[5~"},
};
// The arrows are listed in their CSI form and F1 to F4 as CSI 11~ to 14~, where xterm's entry has
// ESC O strings for both. Home and End are CSI 7~ and CSI 8~, unlike the 1~ and 4~ of the VT220
// numbering.
const std::vector<Capability> RxvtEntry = {
    {"ka1", "\x1bOw"},    {"ka3", "\x1bOy"},    {"kb2", "\x1bOu"},    {"kc1", "\x1bOq"},
    {"kc3", "\x1bOs"},    {"kcbt", "\x1b[Z"},   {"kcub1", "\x1b[D"},  {"kcud1", "\x1b[B"},
    {"kcuf1", "\x1b[C"},  {"kcuu1", "\x1b[A"},  {"kdch1", "\x1b[3~"}, {"kend", "\x1b[8~"},
    {"kent", "\x1bOM"},   {"kf1", "\x1b[11~"},  {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"},
    {"kf12", "\x1b[24~"}, {"kf2", "\x1b[12~"},  {"kf3", "\x1b[13~"},  {"kf4", "\x1b[14~"},
    {"kf5", "\x1b[15~"},  {"kf6", "\x1b[17~"},  {"kf7", "\x1b[18~"},  {"kf8", "\x1b[19~"},
    {"kf9", "\x1b[20~"},  {"khome", "\x1b[7~"}, {"kich1", "\x1b[2~"}, {"knp", "\x1b[6~"},
    {"kpp", "\x1b[5~"},
};
// Two strings here mean something only because the entry says so: CSI G is the keypad's 5, and ESC
// Tab is Shift+Tab rather than an Alt combination. F1 to F5 have a second bracket after the CSI,
// so a decoder that took that bracket for the final byte would leave the letter behind as typed
// text.
const std::vector<Capability> LinuxEntry = {
    {"kb2", "\x1b[G"},    {"kcbt", "\x1b\t"},   {"kcub1", "\x1b[D"},  {"kcud1", "\x1b[B"},
    {"kcuf1", "\x1b[C"},  {"kcuu1", "\x1b[A"},  {"kdch1", "\x1b[3~"}, {"kend", "\x1b[4~"},
    {"kf1", "\x1b[[A"},   {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"},
    {"kf2", "\x1b[[B"},   {"kf3", "\x1b[[C"},   {"kf4", "\x1b[[D"},   {"kf5", "\x1b[[E"},
    {"kf6", "\x1b[17~"},  {"kf7", "\x1b[18~"},  {"kf8", "\x1b[19~"},  {"kf9", "\x1b[20~"},
    {"khome", "\x1b[1~"}, {"kich1", "\x1b[2~"}, {"knp", "\x1b[6~"},   {"kpp", "\x1b[5~"},
};
// The keypad's corner keys share their strings with the editing keys: ka1 and khome are both CSI
// 1~, kc1 and kend both CSI 4~. So ka1 has to come out as Home here, while xterm's ka1, ESC O w,
// is the digit 7; the bytes decide, not the capability's name.
const std::vector<Capability> StEntry = {
    {"ka1", "\x1b[1~"},   {"ka3", "\x1b[5~"},   {"kb2", "\x1bOu"},    {"kc1", "\x1b[4~"},
    {"kc3", "\x1b[6~"},   {"kcub1", "\x1bOD"},  {"kcud1", "\x1bOB"},  {"kcuf1", "\x1bOC"},
    {"kcuu1", "\x1bOA"},  {"kdch1", "\x1b[3~"}, {"kend", "\x1b[4~"},  {"kf1", "\x1bOP"},
    {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"}, {"kf2", "\x1bOQ"},
    {"kf3", "\x1bOR"},    {"kf4", "\x1bOS"},    {"kf5", "\x1b[15~"},  {"kf6", "\x1b[17~"},
    {"kf7", "\x1b[18~"},  {"kf8", "\x1b[19~"},  {"kf9", "\x1b[20~"},  {"khome", "\x1b[1~"},
    {"kich1", "\x1b[2~"}, {"knp", "\x1b[6~"},   {"kpp", "\x1b[5~"},
};
// SCO console types list their F3 as CSI O, which is otherwise a focus report.
const std::vector<Capability> ScoF3Entry = {{"kf3", "\x1b[O"}};
const std::vector<Capability> NoEntry = {};

// The entry as the terminal back-end builds it: the decoder's capabilities,
// each with the string the entry has for it.
std::vector<EntryKey> EntryFrom(const std::vector<Capability>& caps) {
  // The result follows the order of the decoder's list, not that of the table, and has one element
  // for each capability wanted. Names in the table that the decoder does not ask for are ignored.
  std::vector<EntryKey> entry;
  for (const auto& wanted : EntryCapabilities()) {
    const char* sequence = nullptr;
    // The search runs to the end of the table, so if a name stood there twice the later string
    // would win. The pointer kept is that of the string literal, not of a copy.
    for (const auto& c : caps)
      if (std::string(c.name) == wanted.Name) sequence = c.sequence;
    // A capability the entry lacks is still passed on, with a null sequence. With ScoF3Entry that
    // is the case for each one but kf3.
    entry.push_back({sequence, wanted.Key});
  }
  return entry;
}

// An ordinary key is a single byte, as a PC program reads it: Enter is {13}.
std::vector<int> Ordinary(int code) {
  return {code};
}
// An extended key is two bytes, a 0 and then the scan code. The 0 marks what follows as a scan
// code, which is why a typed NUL cannot be passed on as a plain 0 and has a scan code of its own,
// CtrlAt.
std::vector<int> Extended(int scanCode) {
  return {0, scanCode};
}
// The modifier chooses another scan code instead of adding a byte: Fn(1) is {0, 59}, Fn(1,
// Modifier::Shift) is {0, 84} and Fn(1, Modifier::Ctrl) is {0, 94}.
std::vector<int> Fn(int n, Modifier m = Modifier::None) {
  return Extended(FunctionKey(n, m));
}
// Upper and lower case give the same key: Alt('q') is {0, 16}, and the row for Alt+M expects 50,
// the code that AltLetter returns for a small m.
std::vector<int> Alt(char letter) {
  return Extended(scan::AltLetter(letter));
}
// Two outcomes that must not be mixed up: Unknown is a key press with no PC code, which still
// reaches the reader as one extended key, while Nothing means that the bytes were consumed and no
// key came of them, as with a report from the terminal.
const std::vector<int> Unknown = Extended(scan::Unknown);
const std::vector<int> Nothing = {};

// The conversion to KeyTime is implicit, which std::chrono allows only where no precision is lost.
KeyTime Ms(int ms) {
  return std::chrono::milliseconds(ms);
}

// Chunks have to be given in order of time, and none may be empty: Feed stops as soon as it has
// nothing pending after taking a chunk, even if more chunks follow.
struct Chunk {
  int ms;             // when it arrives
  std::string bytes;  // all at once
};

// The two lists differ in length, since a key of two bytes has a single time. F7 decided at 300 ms
// is bytes {0, 65} and times {300}.
struct Result {
  std::vector<int> bytes;  // the PC key bytes, all keys in a row
  std::vector<int> times;  // when each key was decided
};

// Feeds the chunks to the decoder as the terminal back-end does: decode
// what can be decided, and when the decoder asks to wait, either the next
// chunk comes first or the time runs on to the end of the wait.
Result Feed(const std::vector<Chunk>& chunks, const std::vector<Capability>& caps, bool utf8 = true,
            KeyTime escapeDelay = DefaultEscapeDelay, KeyFamily family = KeyFamily::Xterm) {
  auto entry = EntryFrom(caps);
  DecoderSettings settings{entry, utf8, escapeDelay, family};
  // One state serves the whole feed, as it carries what the buffer no longer shows. When "[18~"
  // arrives after its Esc was already taken as a key, the Esc is gone from the pending bytes, and
  // only the state can tell the decoder to drop that rest instead of typing it.
  DecoderState state;
  // pending and arrived run in parallel: element i of the second is the time at which byte i of
  // the first came in. They are filled and erased together, or the decoder would judge bytes by
  // the times of others.
  std::vector<uint8_t> pending;
  std::vector<KeyTime> arrived;
  Result result;
  // The clock is simulated and starts at 0. It moves only when a chunk is taken or a wait runs
  // out, so the tests do not sleep and their times are exact.
  KeyTime now{0};
  size_t next = 0;
  // A turn either takes bytes off the buffer or moves the clock. The bound ends the loop if a
  // decoder does neither, so that the test fails on its result instead of hanging.
  for (int guard = 0; guard < 10000; ++guard) {
    // A chunk is taken when it is due, or at once when nothing is pending, since then nothing can
    // happen before it comes. At most one is taken in a turn, so the decoder runs between two
    // chunks.
    if (next < chunks.size() && (pending.empty() || Ms(chunks[next].ms) <= now)) {
      // With nothing pending the clock jumps ahead to the chunk: a first chunk at 1000 moves it
      // from 0 to 1000. The max keeps it from running backwards.
      now = std::max(now, Ms(chunks[next].ms));
      for (char c : chunks[next].bytes) {
        pending.push_back(static_cast<uint8_t>(c));
        arrived.push_back(Ms(chunks[next].ms));
      }
      ++next;
    }
    // Reached with an empty buffer only when the chunks are used up, given that each chunk has
    // bytes. While bytes remain, the loop goes on until the decoder has decided them.
    if (pending.empty()) break;
    DecodedKey d = DecodeKey(state, pending, arrived, now, settings);
    // Zero bytes consumed is the decoder's way of asking for time: the bytes so far could still be
    // the start of something longer. The wait must then be positive, or the clock would stand
    // still and the same question would come up again.
    if (d.Consumed == 0) {
      EXPECT_GT(d.Wait.count(), 0);
      // With a delay of 10 ms, an Esc that came at 1000 gives an end of wait at 1010. With no
      // chunk before that the clock goes to 1010, and the next call decides the Esc there.
      KeyTime until = now + d.Wait;
      // A chunk due exactly when the wait ends still comes first, so its bytes are in the buffer
      // when the decoder is asked again. The chunk itself is added by the next turn, which finds
      // it due.
      if (next < chunks.size() && Ms(chunks[next].ms) <= until)
        now = Ms(chunks[next].ms);
      else
        now = until;
      continue;
    }
    // Checked before the erase, which relies on the count staying within the buffer.
    EXPECT_LE(d.Consumed, static_cast<int>(pending.size()));
    pending.erase(pending.begin(), pending.begin() + d.Consumed);
    arrived.erase(arrived.begin(), arrived.begin() + d.Consumed);
    // A count of 0 with bytes consumed is input that was dropped, such as a focus report or a bad
    // UTF-8 byte. It adds neither bytes nor a time.
    for (int i = 0; i < d.Key.Count; ++i) result.bytes.push_back(d.Key.Bytes[i]);
    // The time noted is when the key was decided, not when its bytes came: a lone Esc that arrives
    // at 1000 is noted at 1000 plus the delay. The cast back to milliseconds cuts off any
    // fraction.
    if (d.Key.Count > 0)
      result.times.push_back(
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  }
  return result;
}

// The key's name serves only the failure message. What is tested is that these bytes, as the
// terminal sends them, give exactly the expected PC bytes.
struct KeyRow {
  const char* key;
  std::string bytes;
  std::vector<int> expected;
};

// One terminal in one keyboard setting, so a program with several settings has several of these,
// often with the same TERM and entry. The entry is held by reference and must outlive the family;
// those used are constants at namespace scope.
struct Family {
  const char* terminal;
  const char* term;  // TERM, whose family decides where families disagree
  const std::vector<Capability>& entry;
  std::vector<KeyRow> rows;
};

// The F-keys F1 to F10 of a family, from their sequences.
std::vector<KeyRow> FunctionKeys(std::vector<std::string> sequences) {
  // Rows are paired by position, so a list must have at least ten sequences with F1 first. F11 and
  // F12 are not made here: where a family tests them it adds its own rows, since their bytes do
  // not follow one scheme (CSI 23~ in most places, ESC O Z with the VT100+ keys).
  static const char* names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
  std::vector<KeyRow> rows;
  for (int n = 1; n <= 10; ++n) rows.push_back({names[n - 1], sequences[n - 1], Fn(n)});
  return rows;
}
// F1 to F4 are SS3 sequences and the rest numbered CSI ones. The numbers skip 16 between F5 and
// F6, so a key cannot be computed by counting on from 15.
const std::vector<std::string> XtermF = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",
                                         "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                         "\x1b[20~", "\x1b[21~"};
// Same as xterm's from F5 on; only F1 to F4 differ, being numbered 11 to 14.
const std::vector<std::string> VtF = {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~",
                                      "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
const std::vector<std::string> LinuxF = {"\x1b[[A",  "\x1b[[B",  "\x1b[[C",  "\x1b[[D",
                                         "\x1b[[E",  "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                         "\x1b[20~", "\x1b[21~"};
// All ten are SS3 with the letters P to Y in a row. The family's own rows carry the run on with Z
// for F11 and [ for F12.
const std::vector<std::string> Vt100PlusF = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1bOT",
                                             "\x1bOU", "\x1bOV", "\x1bOW", "\x1bOX", "\x1bOY"};
// The third one, CSI O, is also what a terminal sends when it loses the focus. This list is
// therefore used only with ScoF3Entry, which names that string as F3; the SCO rows under
// TERM=xterm are written out one by one and expect nothing from it.
const std::vector<std::string> ScoF = {"\x1b[M", "\x1b[N", "\x1b[O", "\x1b[P", "\x1b[Q",
                                       "\x1b[R", "\x1b[S", "\x1b[T", "\x1b[U", "\x1b[V"};

// Keys every family sends alike: Alt+digit and Alt+letter as ESC and the
// key, Backspace, Enter, Esc.
std::vector<KeyRow> CommonKeys() {
  // Alt and a digit stands in for a function key: ESC 1 gives F1, {0, 59}, and ESC 0 gives F10,
  // {0, 68}. The literals are split because a hex escape in C++ takes in each hex digit that
  // follows, so \x1b and a 1 written together would be one number; x, q, M and y are no hex digits
  // and need no split.
  return {
      {"Alt+1",
       "\x1b"
       "1",
       Fn(1)},
      {"Alt+7",
       "\x1b"
       "7",
       Fn(7)},
      {"Alt+0",
       "\x1b"
       "0",
       Fn(10)},
      {"Alt+x", "\x1bx", Alt('x')},
      {"Alt+q", "\x1bq", Extended(16)},
      {"Alt+M", "\x1bM", Extended(50)},
      {"Alt+y", "\x1by", Alt('y')},
      {"Backspace as DEL", "\x7f", Ordinary(key::Backspace)},
      {"Backspace as ^H", "\x08", Ordinary(key::Backspace)},
      {"Enter", "\r", Ordinary(key::Enter)},
      {"Esc", "\x1b", Ordinary(key::Esc)},
  };
}

// Cursor keys in normal mode (CSI) and in application mode (SS3).
std::vector<KeyRow> CursorKeys() {
  // Both forms are tried with each family that uses this table, whatever its entry says. xterm's
  // entry has only the ESC O form and rxvt's only the CSI form, so the other one must work without
  // being listed, for instance when a program run earlier left the terminal in the other mode.
  return {
      {"Up", "\x1b[A", Extended(scan::Up)},
      {"Down", "\x1b[B", Extended(scan::Down)},
      {"Right", "\x1b[C", Extended(scan::Right)},
      {"Left", "\x1b[D", Extended(scan::Left)},
      {"Up (application)", "\x1bOA", Extended(scan::Up)},
      {"Down (application)", "\x1bOB", Extended(scan::Down)},
      {"Right (application)", "\x1bOC", Extended(scan::Right)},
      {"Left (application)", "\x1bOD", Extended(scan::Left)},
  };
}

// Insert, Delete, Page Up and Page Down: the same everywhere.
std::vector<KeyRow> EditingKeys() {
  // The exception is st with its keypad in normal mode, which sends CSI P for Delete and CSI 4h
  // for Insert; its rows do not use this table.
  return {
      {"Insert", "\x1b[2~", Extended(scan::Insert)},
      {"Delete", "\x1b[3~", Extended(scan::Delete)},
      {"Page Up", "\x1b[5~", Extended(scan::PageUp)},
      {"Page Down", "\x1b[6~", Extended(scan::PageDown)},
  };
}

// xterm's way of sending modifiers, which VTE, Konsole, Windows Terminal,
// kitty, Alacritty, foot, mintty and PuTTY's Xterm 216+ mode follow.
std::vector<KeyRow> XtermModifiedKeys() {
  // The second parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So CSI 1;5P has
  // 5 - 1 = 4, Ctrl, and is Ctrl+F1, while 6 is Ctrl with Shift. Combinations without a PC code
  // are expected as Unknown, not as the bare key, so that Shift+Up does not move the cursor as Up
  // would. Shift+F3, CSI 1;2R, has the shape of a cursor position report; CSI 12;40R is tested
  // elsewhere as Unknown.
  return {
      {"Shift+F1", "\x1b[1;2P", Fn(1, Modifier::Shift)},
      {"Shift+F3", "\x1b[1;2R", Fn(3, Modifier::Shift)},
      {"Shift+F5", "\x1b[15;2~", Fn(5, Modifier::Shift)},
      {"Shift+F10", "\x1b[21;2~", Fn(10, Modifier::Shift)},
      {"Ctrl+F1", "\x1b[1;5P", Fn(1, Modifier::Ctrl)},
      {"Ctrl+F5", "\x1b[15;5~", Fn(5, Modifier::Ctrl)},
      {"Ctrl+F10", "\x1b[21;5~", Fn(10, Modifier::Ctrl)},
      {"Alt+F1", "\x1b[1;3P", Fn(1, Modifier::Alt)},
      {"Alt+F7", "\x1b[18;3~", Fn(7, Modifier::Alt)},
      {"Ctrl+Shift+F1", "\x1b[1;6P", Unknown},
      {"Meta+F1", "\x1b[1;9P", Unknown},
      {"F11", "\x1b[23~", Fn(11)},
      {"F12", "\x1b[24~", Fn(12)},
      {"Shift+F12", "\x1b[24;2~", Fn(12, Modifier::Shift)},
      {"Ctrl+Left", "\x1b[1;5D", Extended(scan::CtrlLeft)},
      {"Ctrl+Home", "\x1b[1;5H", Extended(scan::CtrlHome)},
      {"Ctrl+Page Down", "\x1b[6;5~", Extended(scan::CtrlPageDown)},
      {"Shift+Up", "\x1b[1;2A", Unknown},
      {"Alt+Delete", "\x1b[3;3~", Unknown},
  };
}

// Keeps the order of the parts and any row that occurs twice, which does no harm since rows are
// checked one by one. The order also decides how the keys follow each other when KeysInOnePiece
// strings them together.
std::vector<KeyRow> Join(std::initializer_list<std::vector<KeyRow>> parts) {
  std::vector<KeyRow> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Home and End as xterm sends them, in normal and application mode.
const std::vector<KeyRow> XtermHomeEnd = {
    {"Home", "\x1b[H", Extended(scan::Home)},
    {"End", "\x1b[F", Extended(scan::End)},
    {"Home (application)", "\x1bOH", Extended(scan::Home)},
    {"End (application)", "\x1bOF", Extended(scan::End)},
};
// Home and End as the VT220 numbers them (PuTTY, the Linux console, screen, tmux).
const std::vector<KeyRow> Vt220HomeEnd = {
    {"Home", "\x1b[1~", Extended(scan::Home)},
    {"End", "\x1b[4~", Extended(scan::End)},
};

// TERM and the entry do not say what a terminal really sends: the PuTTY settings under TERM=xterm
// share one entry and yet send F1 as ESC O P, CSI 11~, CSI [A or CSI M. So the rows test sequences
// the entry lacks as well as those it has.
std::vector<Family> Families() {
  // Some bytes mean different keys in different families, and these rows pin down which one wins.
  // CSI P is F4 under xterm, Delete under st and no key on the Linux console; CSI M is F1 under
  // xterm and scoansi but Unknown under linux and st; CSI S is F7 under xterm and Unknown under
  // screen. A new rule for one family has to leave the others' rows as they are.
  return {
      {"xterm (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(XtermF),
             XtermModifiedKeys(),
             CursorKeys(),
             XtermHomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"keypad Enter (application)", "\x1bOM", Ordinary(key::Enter)},
              // The keypad's keys in application mode are its digits, also
              // those the entry names (ka1 ... kc3): xterm sends them so only
              // as a VT100's keypad, PuTTY whatever Num Lock says.
              {"keypad 7 (application), ka1 by the entry", "\x1bOw", Ordinary('7')},
              {"keypad 5 (application), kb2 by the entry", "\x1bOu", Ordinary('5')},
              {"keypad 1 (application), kc1 by the entry", "\x1bOq", Ordinary('1')},
              {"keypad 0 (application)", "\x1bOp", Ordinary('0')},
              {"keypad . (application)", "\x1bOn", Ordinary('.')},
              {"Shift+Tab", "\x1b[Z", Extended(scan::ShiftTab)}}})},
      {"VTE: GNOME Terminal and others (TERM=xterm-256color)", "xterm-256color", XtermEntry,
       Join({FunctionKeys(XtermF), XtermModifiedKeys(), CursorKeys(), XtermHomeEnd, EditingKeys(),
             CommonKeys()})},
      {"Konsole (TERM=xterm-256color)", "xterm-256color", XtermEntry,
       Join({FunctionKeys(XtermF),
             XtermModifiedKeys(),
             CursorKeys(),
             XtermHomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Shift+F1, older form", "\x1bO2P", Fn(1, Modifier::Shift)},
              {"Ctrl+F4, older form", "\x1bO5S", Fn(4, Modifier::Ctrl)},
              {"Alt+F2, older form", "\x1bO3Q", Fn(2, Modifier::Alt)},
              {"keypad 5", "\x1b[E", Extended(scan::Centre)}}})},
      {"rxvt-unicode (TERM=rxvt-unicode-256color)", "rxvt-unicode-256color", RxvtEntry,
       Join({FunctionKeys(VtF),
             CursorKeys(),
             EditingKeys(),
             CommonKeys(),
             {{"Home", "\x1b[7~", Extended(scan::Home)},
              {"End", "\x1b[8~", Extended(scan::End)},
              {"Shift+F1, the same bytes as F11", "\x1b[23~", Fn(11)},
              {"Shift+F3", "\x1b[25~", Fn(3, Modifier::Shift)},
              {"Shift+F10", "\x1b[34~", Fn(10, Modifier::Shift)},
              {"Shift+F11", "\x1b[23$", Fn(11, Modifier::Shift)},
              {"Ctrl+F1", "\x1b[11^", Fn(1, Modifier::Ctrl)},
              {"Ctrl+F10", "\x1b[21^", Fn(10, Modifier::Ctrl)},
              {"Ctrl+Shift+F3", "\x1b[25^", Unknown},
              {"Alt+F1", "\x1b\x1b[11~", Fn(1, Modifier::Alt)},
              {"Alt+F7", "\x1b\x1b[18~", Fn(7, Modifier::Alt)},
              {"Shift+Up", "\x1b[a", Unknown},
              {"Shift+Home", "\x1b[7$", Unknown},
              {"Ctrl+Left", "\x1bOd", Extended(scan::CtrlLeft)},
              {"Ctrl+Home", "\x1b[7^", Extended(scan::CtrlHome)},
              {"Alt+Up", "\x1b\x1b[A", Unknown}}})},
      {"the Linux console (TERM=linux)", "linux", LinuxEntry,
       Join({FunctionKeys(LinuxF),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Shift+F3", "\x1b[25~", Fn(3, Modifier::Shift)},
              {"Shift+F10", "\x1b[34~", Fn(10, Modifier::Shift)},
              {"keypad 5, by the entry", "\x1b[G", Extended(scan::Centre)},
              {"Shift+Tab, by the entry", "\x1b\t", Extended(scan::ShiftTab)},
              // Not an SCO type: the SCO function keys are no keys.
              {"the SCO F1", "\x1b[M", Unknown},
              {"the SCO F4", "\x1b[P", Unknown},
              {"the SCO Shift+F1", "\x1b[Y", Unknown},
              {"the SCO Ctrl+F10", "\x1b[t", Unknown}}})},
      {"PuTTY, default ESC [n~ keys (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(VtF),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"F11", "\x1b[23~", Fn(11)},
              {"Shift+F3", "\x1b[25~", Fn(3, Modifier::Shift)},
              {"Shift+F10", "\x1b[34~", Fn(10, Modifier::Shift)},
              {"Alt+F1", "\x1b\x1b[11~", Fn(1, Modifier::Alt)},
              {"Alt+F10", "\x1b\x1b[21~", Fn(10, Modifier::Alt)}}})},
      {"PuTTY, Linux keys (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(LinuxF),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Alt+F1", "\x1b\x1b[[A", Fn(1, Modifier::Alt)}}})},
      {"PuTTY, Xterm R6 keys (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(XtermF),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Alt+F1", "\x1b\x1bOP", Fn(1, Modifier::Alt)}}})},
      {"PuTTY, VT400 keys (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(VtF), CursorKeys(), Vt220HomeEnd, EditingKeys(), CommonKeys()})},
      {"PuTTY, VT100+ keys (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(Vt100PlusF),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"F11", "\x1bOZ", Fn(11)}, {"F12", "\x1bO[", Fn(12)}}})},
      {"PuTTY, SCO keys (TERM=scoansi's F3)", "scoansi", ScoF3Entry,
       Join({FunctionKeys(ScoF), CursorKeys(), EditingKeys(), CommonKeys()})},
      {"PuTTY, SCO keys (TERM=xterm)", "xterm", XtermEntry,
       Join({CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"F1", "\x1b[M", Fn(1)},
              {"F2", "\x1b[N", Fn(2)},
              {"F3 reads as a focus report: Alt+3 instead", "\x1b[O", Nothing},
              {"F4", "\x1b[P", Fn(4)},
              {"F5", "\x1b[Q", Fn(5)},
              {"F6", "\x1b[R", Fn(6)},
              {"F7", "\x1b[S", Fn(7)},
              {"F8", "\x1b[T", Fn(8)},
              {"F9", "\x1b[U", Fn(9)},
              {"F10", "\x1b[V", Fn(10)},
              {"F12", "\x1b[X", Fn(12)},
              {"Shift+F1", "\x1b[Y", Fn(1, Modifier::Shift)},
              {"Shift+F7", "\x1b[e", Fn(7, Modifier::Shift)},
              {"Shift+F10", "\x1b[h", Fn(10, Modifier::Shift)},
              {"Ctrl+F1", "\x1b[k", Fn(1, Modifier::Ctrl)},
              {"Ctrl+F10", "\x1b[t", Fn(10, Modifier::Ctrl)},
              {"Ctrl+Shift+F1", "\x1b[w", Unknown}}})},
      {"PuTTY, Xterm 216+ keys (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(XtermF), XtermModifiedKeys(), CursorKeys(), Vt220HomeEnd, EditingKeys(),
             CommonKeys()})},
      {"tmux (TERM=screen)", "screen", ScreenEntry,
       Join({FunctionKeys(XtermF),
             XtermModifiedKeys(),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Home as xterm sends it", "\x1b[H", Extended(scan::Home)},
              {"Shift+F1 with a CSI 1;2P the entry does not list", "\x1b[1;2P",
               Fn(1, Modifier::Shift)},
              {"Ctrl+F5", "\x1b[15;5~", Fn(5, Modifier::Ctrl)}}})},
      {"GNU screen (TERM=screen)", "screen", ScreenEntry,
       Join({FunctionKeys(XtermF),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Shift+F1 passed on from xterm", "\x1b[1;2P", Fn(1, Modifier::Shift)},
              {"the SCO F7 is no key here", "\x1b[S", Unknown}}})},
      {"st, keypad in application mode (TERM=st-256color)", "st-256color", StEntry,
       Join({FunctionKeys(XtermF),
             XtermModifiedKeys(),
             CursorKeys(),
             Vt220HomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Home, keypad (ka1)", "\x1b[1~", Extended(scan::Home)},
              {"the SCO F1 is st's Ctrl+Delete, no key", "\x1b[M", Unknown},
              {"the SCO F5", "\x1b[Q", Unknown}}})},
      // What st sends before the editor has set the keypad mode, or if a
      // program before it left the mode: its own keys, not the SCO ones.
      {"st, keypad in normal mode (TERM=st-256color)",
       "st-256color",
       StEntry,
       {{"Delete", "\x1b[P", Extended(scan::Delete)},
        {"Insert", "\x1b[4h", Extended(scan::Insert)},
        {"End", "\x1b[4~", Extended(scan::End)},
        {"Alt+Delete is no key", "\x1b\x1b[P", Unknown}}},
      {"Windows Terminal (TERM=xterm-256color)", "xterm-256color", XtermEntry,
       Join({FunctionKeys(XtermF), XtermModifiedKeys(), CursorKeys(), XtermHomeEnd, EditingKeys(),
             CommonKeys()})},
      {"macOS Terminal (TERM=xterm-256color)", "xterm-256color", XtermEntry,
       Join({FunctionKeys(XtermF),
             CursorKeys(),
             XtermHomeEnd,
             EditingKeys(),
             CommonKeys(),
             // It sends F13 and on for Shift+F5 and on; the VT220 numbering
             // that PuTTY, rxvt and the Linux console share reads them as
             // Shift+F3 and on. Either way a Shift+F-key, with no action.
             {{"Shift+F5 (sends F13)", "\x1b[25~", Fn(3, Modifier::Shift)},
              {"Shift+F10 (sends F18)", "\x1b[32~", Fn(8, Modifier::Shift)},
              {"Shift+F12 (sends F20)", "\x1b[34~", Fn(10, Modifier::Shift)}}})},
      {"kitty (TERM=xterm-kitty)", "xterm-kitty", XtermEntry,
       Join({FunctionKeys(XtermF),
             XtermModifiedKeys(),
             CursorKeys(),
             XtermHomeEnd,
             EditingKeys(),
             CommonKeys(),
             {{"Shift+F3", "\x1b[13;2~", Fn(3, Modifier::Shift)},
              {"F3 as CSI", "\x1b[13~", Fn(3)}}})},
      {"Alacritty (TERM=alacritty)", "alacritty", XtermEntry,
       Join({FunctionKeys(XtermF), XtermModifiedKeys(), CursorKeys(), XtermHomeEnd, EditingKeys(),
             CommonKeys()})},
      {"foot (TERM=foot)", "foot", XtermEntry,
       Join({FunctionKeys(XtermF), XtermModifiedKeys(), CursorKeys(), XtermHomeEnd, EditingKeys(),
             CommonKeys()})},
      {"mintty (TERM=xterm)", "xterm", XtermEntry,
       Join({FunctionKeys(XtermF), XtermModifiedKeys(), CursorKeys(), XtermHomeEnd, EditingKeys(),
             CommonKeys()})},
  };
}

// Makes a sequence readable in a failure message: the bytes of F7 come out as "ESC [ 1 8 ~ ".
std::string Visible(const std::string& bytes) {
  std::string out;
  // Read as unsigned so that a byte such as 0xc3 stays 195. As a negative char it would be widened
  // to an int with its high bits set and print as eight hex digits, more than the buffer holds.
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC ";
    } else if (c < 32 || c >= 127) {
      // The longest text is a backslash, x, two digits, a space and the closing zero: six
      // characters.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x ", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
      out += ' ';
    }
  }
  return out;
}

TEST(KeyDecoder, EveryTerminalFamily) {
  for (const auto& family : Families()) {
    // Each row gets a feed of its own with a fresh state, its bytes all arriving at 0. Rows that
    // are also the start of something longer, like the lone Esc, are decided once Feed has let the
    // wait run out.
    for (const auto& row : family.rows) {
      Result r =
          Feed({{0, row.bytes}}, family.entry, true, DefaultEscapeDelay, KeyFamilyOf(family.term));
      EXPECT_EQ(r.bytes, row.expected)
          << family.terminal << ", " << row.key << ": " << Visible(row.bytes);
    }
  }
}

// Keys sent back to back in one piece are each taken whole.
TEST(KeyDecoder, KeysInOnePiece) {
  for (const auto& family : Families()) {
    // With all keys arriving at the same moment, time cannot mark where one ends, so the bytes
    // alone must do it. ESC 1 followed by ESC 7 has to give {0, 59, 0, 65}; a key that took a byte
    // too many or too few would spoil those behind it.
    std::string all;
    std::vector<int> expected;
    for (const auto& row : family.rows) {
      if (row.bytes == "\x1b") continue;  // a lone Esc joins the next key
      all += row.bytes;
      // A row that expects nothing adds nothing here, but its bytes are still in the stream, which
      // checks that a dropped report does not take the next key with it.
      expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    }
    EXPECT_EQ(
        Feed({{0, all}}, family.entry, true, DefaultEscapeDelay, KeyFamilyOf(family.term)).bytes,
        expected)
        << family.terminal;
  }
}

// Sequences that name no key, and what the terminal sends on its own.
TEST(KeyDecoder, UnknownSequencesAndReports) {
  // What separates the two outcomes: a plain CSI or SS3 sequence that is not known counts as a key
  // press and gives Unknown, while sequences with a private marker (?, > or <) or an intermediate
  // byte, focus reports and whole control strings are the terminal's own and give nothing. Broken
  // input must not leak as text: the 70 digits of the overlong CSI come out as one Unknown, and
  // none of them as a typed 1.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int> expected;
  } cases[] = {
      {"unknown CSI", "\x1b[99~", Unknown},
      {"unknown CSI with intermediates before its final", "\x1b[5 q", Nothing},
      {"CSI with many parameters", "\x1b[1;2;3;4;5;6x", Unknown},
      {"unknown SS3", "\x1bOz", Unknown},
      {"xterm modifyOtherKeys", "\x1b[27;5;13~", Unknown},
      {"kitty's CSI u", "\x1b[97;5u", Unknown},
      {"focus in", "\x1b[I", Nothing},
      {"focus out", "\x1b[O", Nothing},
      {"cursor position report", "\x1b[12;40R", Unknown},
      {"device attributes", "\x1b[?62;22c", Nothing},
      {"secondary device attributes", "\x1b[>41;371;0c", Nothing},
      {"mode report", "\x1b[?1004;2$y", Nothing},
      {"SGR mouse", "\x1b[<0;10;5M", Nothing},
      {"OSC colour answer, BEL", "\x1b]11;rgb:0000/0000/0000\x07", Nothing},
      {"OSC colour answer, ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", Nothing},
      {"DCS answer", "\x1bP1$r0m\x1b\\", Nothing},
      {"APC", "\x1b_Gi=1;OK\x1b\\", Nothing},
      {"a string cut short by an Esc sequence", "\x1b]11;rgb\x1b[A", Extended(scan::Up)},
      {"CAN ends a string", "\x1b]11;x\x18y", Ordinary('y')},
      {"Alt+P (also a string's start)", "\x1bP", Alt('P')},
      {"Alt+X (also a string's start)", "\x1bX", Alt('X')},
      {"Alt+]", "\x1b]", Unknown},
      {"Alt+O (also SS3)", "\x1bO", Alt('O')},
      {"Alt+[ (also CSI)", "\x1b[", Unknown},
      {"Alt+-", "\x1b-", Extended(scan::AltMinus)},
      {"Alt+=", "\x1b=", Extended(scan::AltEquals)},
      {"Alt+;", "\x1b;", Unknown},
      {"Alt+Enter", "\x1b\r", Unknown},
      {"Alt+Backspace", "\x1b\x7f", Unknown},
      {"Alt+Ctrl-C is still Ctrl-C", "\x1b\x03", Ordinary(key::CtrlC)},
      {"Alt+Esc, as two Escs", "\x1b\x1b", {key::Esc, key::Esc}},
      {"Esc, then Alt+x", "\x1b\x1bx", {key::Esc, 0, scan::AltLetter('x')}},
      {"a CSI broken by a control byte", "\x1b[1\rA", {0, scan::Unknown, key::Enter, 'A'}},
      {"an overlong CSI is one key", "\x1b[" + std::string(70, '1') + "~", Unknown},
      {"an endless CSI is cut off, not waited for", "\x1b[" + std::string(70, '1'), Unknown},
  };
  // Run with the default family, Xterm, in which a bare CSI R is the SCO F6. The position report
  // with its two parameters must not be taken for that key.
  for (const auto& c : cases)
    EXPECT_EQ(Feed({{0, c.bytes}}, XtermEntry).bytes, c.expected)
        << c.what << ": " << Visible(c.bytes);
}

// Typed characters leave the decoder as code page 437 bytes, so é, the two bytes c3 a9, becomes
// the single byte 0x82. What has no byte there is dropped without a key, and bad UTF-8 is dropped
// without taking the valid character behind it along.
TEST(KeyDecoder, TypedText) {
  const struct {
    const char* what;
    std::string bytes;
    // False stands for a locale without UTF-8, where each byte is a character of its own. Bytes
    // above 127 are then dropped in these cases, except 0xb0 to 0xb9, which are Alt and a digit:
    // 0xb1 is '1', 0x31, plus 0x80. In UTF-8 the same key arrives as U+00B1, which the code page
    // has as a glyph, 0xf1, and there the glyph wins.
    bool utf8;
    std::vector<int> expected;
  } cases[] = {
      {"ASCII", "aZ 9~", true, {'a', 'Z', ' ', '9', '~'}},
      {"control keys", "\x01\x04\x06\x13\x1a\t\n", true, {1, 4, 6, 19, 26, 9, 10}},
      {"Ctrl-C", "\x03", true, {key::CtrlC}},
      {"Ctrl-Space sends 0: Ctrl-@, an extended key",
       std::string(1, '\0') + "A",
       true,
       {0, scan::CtrlAt, 'A'}},
      {"UTF-8 to code page 437", "\xc3\xa9\xc3\x9c\xe2\x96\x91", true, {0x82, 0x9a, 0xb0}},
      {"a character the code page lacks",
       "\xe2\x82\xac"
       "a",
       true,
       {'a'}},
      {"the pictures of a control code and of DEL are not typed as those bytes",
       "\xe2\x98\xba\xe2\x8c\x82"
       "a",
       true,
       {'a'}},
      {"a stray continuation byte is dropped alone",
       "a\x80"
       "b\r",
       true,
       {'a', 'b', 13}},
      {"a bad lead byte is dropped alone",
       "\xff\xc0\xc1"
       "x\r",
       true,
       {'x', 13}},
      {"a lead byte without its continuation",
       "\xc3"
       "x\r",
       true,
       {'x', 13}},
      {"an overlong form",
       "\xe0\x80\xaf"
       "x",
       true,
       {'x'}},
      {"a surrogate",
       "\xed\xa0\x80"
       "x",
       true,
       {'x'}},
      {"bytes above 127 in the C locale",
       "\xc3\xa9"
       "ok\r",
       false,
       {'o', 'k', 13}},
      // xterm's 8-bit meta Alt+digit: the digit with its high bit set.
      {"meta Alt+1 to Alt+0 with a glyph: the glyph",
       "\u00b1\u00b2\u00b5\u00b7\u00b0",
       true,
       {0xf1, 0xfd, 0xe6, 0xfa, 0xf8}},
      {"meta Alt+3, 4, 6, 8, 9 without one: Alt+digit",
       "\u00b3\u00b4\u00b6\u00b8\u00b9",
       true,
       {0, scan::AltDigit(3), 0, scan::AltDigit(4), 0, scan::AltDigit(6), 0, scan::AltDigit(8), 0,
        scan::AltDigit(9)}},
      {"beside them, characters as ever", "\u00af\u00ba\u00be", true, {0xa7}},
      {"meta Alt+digit in a single-byte locale",
       "\xb1\xb7\xb0\xb9",
       false,
       {0, scan::AltDigit(1), 0, scan::AltDigit(7), 0, scan::AltDigit(0), 0, scan::AltDigit(9)}},
      {"beside them in a single-byte locale", "\xaf\xba\xb1", false, {0, scan::AltDigit(1)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Feed({{0, c.bytes}}, XtermEntry, c.utf8).bytes, c.expected) << c.what;
}

// Time as an input: when each key is decided, and what bytes that arrive
// apart become.
TEST(KeyDecoder, EscTiming) {
  // The rows are written relative to the default delay, but some have fixed times as well. They
  // hold for a default of at least 40 ms, so that Alt+F7 split at 40 is still joined, and below
  // 100 ms, so that the rest arriving at 100 comes after the Esc was taken.
  const int delay = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(DefaultEscapeDelay).count());
  const struct {
    const char* what;
    // Where the bytes are split is half of the test. A lone Esc waits only for the escape delay,
    // but once an introducer has come the decoder waits longer: ESC [ at 0 is still completed by
    // "18~" at 300, and is given up as Unknown at 500 when nothing comes.
    std::vector<Chunk> chunks;
    std::vector<int> expected;
    std::vector<int> times;  // when each key is decided
    // Rows that leave out the last value get the default. With 0 the decoder has to take an Esc at
    // the end of a piece at once, as Feed accepts no wait of zero; an Esc with a digit right
    // behind it is still Alt and the digit.
    KeyTime escapeDelay = DefaultEscapeDelay;
  } cases[] = {
      {"a lone Esc, within 100 ms", {{1000, "\x1b"}}, {key::Esc}, {1000 + delay}},
      {"a lone Esc with ESCDELAY=10", {{1000, "\x1b"}}, {key::Esc}, {1010}, Ms(10)},
      {"Esc, then a digit within the delay", {{0, "\x1b"}, {delay - 10, "1"}}, Fn(1), {delay - 10}},
      {"Esc, then a digit after the delay",
       {{0, "\x1b"}, {delay + 10, "1"}},
       {key::Esc, '1'},
       {delay, delay + 10}},
      {"Esc, then a letter within the delay", {{0, "\x1b"}, {20, "x"}}, Alt('x'), {20}},
      {"a sequence split after its introducer", {{0, "\x1b["}, {300, "18~"}}, Fn(7), {300}},
      {"a sequence split twice", {{0, "\x1b"}, {30, "[1"}, {400, "8~"}}, Fn(7), {400}},
      {"Alt+F7 split after the first Esc",
       {{0, "\x1b"}, {40, "\x1b[18~"}},
       Fn(7, Modifier::Alt),
       {40}},
      {"a sequence split by longer than the wait",
       {{0, "\x1b["}, {1000, "1"}},
       {0, scan::Unknown, '1'},
       {500, 1000}},
      {"a sequence whose rest came after Esc was taken: the rest is dropped",
       {{0, "\x1b"}, {100, "[18~"}, {300, "y\r"}},
       {key::Esc, 'y', key::Enter},
       {delay, 300, 300}},
      {"the same after an SS3 introducer", {{0, "\x1b"}, {150, "OQ"}}, {key::Esc}, {delay}},
      {"typed [ and a letter long after an Esc stay text",
       {{0, "\x1b"}, {2000, "[A"}},
       {key::Esc, '[', 'A'},
       {delay, 2000, 2000}},
      {"typed O after an Esc, one key at a time, stays text",
       {{0, "\x1b"}, {200, "O"}, {300, "B"}},
       {key::Esc, 'O', 'B'},
       {delay, 200, 300}},
      {"Alt+P with nothing behind it", {{0, "\x1bP"}}, Alt('P'), {delay}},
      {"Alt+P, then a key typed later",
       {{0, "\x1bP"}, {200, "a"}},
       {0, scan::AltLetter('P'), 'a'},
       {delay, 200}},
      {"a string split in two",
       {{0, "\x1b]11;rgb:00"},
        {200,
         "00/0000/0000\x07"
         "a"}},
       {'a'},
       {200}},
      {"a string whose end never comes", {{0, "\x1b]11;rgb"}, {2000, "a"}}, {'a'}, {2000}},
      {"a UTF-8 character split in two", {{0, "\xc3"}, {100, "\xa9"}}, {0x82}, {100}},
      {"ESCDELAY=0: an Esc at the end of a piece is taken at once",
       {{0, "\x1b"}, {1, "1"}},
       {key::Esc, '1'},
       {0, 1},
       Ms(0)},
      {"ESCDELAY=0: Esc and a digit in one piece are still Alt+digit",
       {{0,
         "\x1b"
         "1"}},
       Fn(1),
       {0},
       Ms(0)},
  };
  for (const auto& c : cases) {
    // The bytes alone would not show a key that is right but late, so the times are compared too,
    // with one entry for each key: a broken sequence followed by a 1 gives three bytes and the two
    // times 500 and 1000.
    Result r = Feed(c.chunks, XtermEntry, true, c.escapeDelay);
    EXPECT_EQ(r.bytes, c.expected) << c.what;
    EXPECT_EQ(r.times, c.times) << c.what;
  }
}

// The other tests build their expected values with these same functions, so a wrong number would
// pass there unseen; here the numbers themselves are fixed. Letters follow the rows of the
// keyboard, not the alphabet: q is 16 and P, nine keys on, is 25. F1 to F10 run from 59 to 68, but
// F11 does not follow at 69; it is 133.
TEST(KeyDecoder, PcKeyNames) {
  EXPECT_EQ(scan::AltLetter('q'), 16);
  EXPECT_EQ(scan::AltLetter('P'), 25);
  EXPECT_EQ(scan::AltLetter('a'), 30);
  EXPECT_EQ(scan::AltLetter('l'), 38);
  EXPECT_EQ(scan::AltLetter('z'), 44);
  EXPECT_EQ(scan::AltLetter('m'), 50);
  EXPECT_EQ(FunctionKey(1), 59);
  EXPECT_EQ(FunctionKey(10), 68);
  EXPECT_EQ(FunctionKey(11), 133);
  EXPECT_EQ(FunctionKey(12), 134);
  EXPECT_EQ(FunctionKey(1, Modifier::Shift), 84);
  EXPECT_EQ(FunctionKey(10, Modifier::Shift), 93);
  EXPECT_EQ(FunctionKey(1, Modifier::Ctrl), 94);
  EXPECT_EQ(FunctionKey(10, Modifier::Alt), 113);
  EXPECT_EQ(FunctionKey(12, Modifier::Alt), 140);
}

// TERM's first letters name its family; a type that merely starts like
// one ("stterm" beside "st", "screen" beside "sco") is told apart.
TEST(KeyDecoder, TheFamilyOfATerminalType) {
  const struct {
    // May be null, as for a TERM that is not set. Null and the empty string are both expected to
    // give the Xterm family.
    const char* term;
    KeyFamily family;
  } cases[] = {
      {"xterm", KeyFamily::Xterm},
      {"xterm-256color", KeyFamily::Xterm},
      {"xterm-kitty", KeyFamily::Xterm},
      {"putty", KeyFamily::Xterm},
      {"putty-256color", KeyFamily::Xterm},
      {"scoansi", KeyFamily::Sco},
      {"scoansi-new", KeyFamily::Sco},
      {"st", KeyFamily::St},
      {"st-256color", KeyFamily::St},
      {"st-meta-256color", KeyFamily::St},
      {"stterm-256color", KeyFamily::St},
      {"sterm", KeyFamily::Other},
      {"screen", KeyFamily::Other},
      {"screen-256color", KeyFamily::Other},
      {"tmux-256color", KeyFamily::Other},
      {"linux", KeyFamily::Other},
      {"rxvt-unicode-256color", KeyFamily::Other},
      {"vt100", KeyFamily::Other},
      {"ansi", KeyFamily::Other},
      {"", KeyFamily::Xterm},
      {nullptr, KeyFamily::Xterm},
  };
  // The null row needs the replacement text, since streaming a null char pointer is undefined.
  for (const auto& c : cases)
    EXPECT_EQ(KeyFamilyOf(c.term), c.family) << (c.term ? c.term : "(none)");
}

// What counts as Alt+digit where keys are commands: the 8-bit meta forms
// as the decoder hands them on, and nothing else.
TEST(KeyDecoder, MetaDigits) {
  // -1 means no digit, because 0 is itself an answer, for Alt+0. The digits whose meta form has a
  // glyph in the code page arrive as characters, so U+00B1 comes in as 0xf1 and is read back as 1;
  // 3, 4, 6, 8 and 9 arrive as scan codes. A plain '1' must stay -1, or typing a digit would count
  // as Alt with it, and so must F1, although the decoder turns ESC 1 into that key.
  const struct {
    Key key;
    int digit;
  } cases[] = {
      {Key::Character(0xf8), 0},  // U+00B0
      {Key::Character(0xf1), 1},  // U+00B1
      {Key::Character(0xfd), 2},  // U+00B2
      {Key::Character(0xe6), 5},  // U+00B5
      {Key::Character(0xfa), 7},  // U+00B7
      {Key::ScanCode(scan::AltDigit(0)), 0},
      {Key::ScanCode(scan::AltDigit(3)), 3},
      {Key::ScanCode(scan::AltDigit(9)), 9},
      {Key::ScanCode(129), 0},  // the PC's Alt+0
      {Key::ScanCode(120), 1},  // the PC's Alt+1
      {Key::Character('1'), -1},
      {Key::Character('0'), -1},
      {Key::Character(0xf9), -1},  // U+2219, beside U+00B7
      {Key::Character(0x82), -1},
      {Key::Character(0xb1), -1},  // a shade, not U+00B1
      {Key::ScanCode(scan::F1), -1},
      {Key::ScanCode(scan::AltMinus), -1},
      {Key::ScanCode(scan::Unknown), -1},
  };
  // The message says which kind of key failed, as the same number can be a character or a scan
  // code. The cast to int has the code printed as a number even where its type is a character
  // type.
  for (const auto& c : cases)
    EXPECT_EQ(MetaDigit(c.key), c.digit)
        << (c.key.IsScanCode() ? "scan code " : "character ") << int(c.key.Code());
}

// The text is a number of milliseconds. "0" is a valid setting and must not be confused with a
// missing one, since it makes a lone Esc immediate; text that is no number and negative values
// fall back to the default.
TEST(KeyDecoder, EscapeDelayFromTheEnvironment) {
  EXPECT_EQ(EscapeDelayFrom(nullptr), DefaultEscapeDelay);
  EXPECT_EQ(EscapeDelayFrom(""), DefaultEscapeDelay);
  EXPECT_EQ(EscapeDelayFrom("10"), Ms(10));
  EXPECT_EQ(EscapeDelayFrom("0"), Ms(0));
  EXPECT_EQ(EscapeDelayFrom("abc"), DefaultEscapeDelay);
  EXPECT_EQ(EscapeDelayFrom("-5"), DefaultEscapeDelay);
}

}  // namespace
