// The update writer as tables: for given capabilities, what the terminal
// shows and what the model holds, the exact bytes of one update.
//
// Expected bytes are written readably: \E is Esc, ^X a control byte.
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "console/terminfo_capabilities.h"

using namespace console;
using namespace console;

namespace {

// Entries as the terminfo database has them (infocmp -1).
TerminalCapabilities Xterm256() {
  // Capabilities not set here keep the struct's defaults. In the strings %i makes the zero-based
  // parameters count from one, as the terminal expects.
  TerminalCapabilities c;
  c.CursorAddress = "\x1b[%i%p1%d;%p2%dH";
  c.ColumnAddress = "\x1b[%i%p1%dG";
  c.RowAddress = "\x1b[%i%p1%dd";
  c.CursorRight = "\x1b[C";
  c.CursorLeft = "\b";
  c.CursorDown = "\n";
  c.CursorUp = "\x1b[A";
  c.ParmRight = "\x1b[%p1%dC";
  c.ParmLeft = "\x1b[%p1%dD";
  c.ParmDown = "\x1b[%p1%dB";
  c.ParmUp = "\x1b[%p1%dA";
  c.CarriageReturn = "\r";
  c.Home = "\x1b[H";
  c.ClearScreen = "\x1b[H\x1b[2J";
  c.ExitAttributes = "\x1b(B\x1b[m";
  c.Bold = "\x1b[1m";
  c.Blink = "\x1b[5m";
  c.Reverse = "\x1b[7m";
  c.Bell = "\a";
  // Three ranges: colours below 8 give 3n, 8 to 15 give 9 and n-8, the rest 38;5;n. The PC's light
  // red, 12, is 9 in ANSI order and so goes out as \E[91m.
  c.SetAnsiForeground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.SetAnsiBackground = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.Colours = 256;
  // AutoMargins with NewlineGlitch means that a character in the last column does not scroll the
  // screen at once; BackColourErase means that clearing paints in the current background.
  c.AutoMargins = c.NewlineGlitch = c.BackColourErase = c.MoveInStandout = true;
  return c;
}

// With 8 colours there is no code for a bright one, so the writer has to add bold: light red
// becomes \E[1m\E[31m.
TerminalCapabilities Xterm8() {
  TerminalCapabilities c = Xterm256();
  c.SetAnsiForeground = "\x1b[3%p1%dm";
  c.SetAnsiBackground = "\x1b[4%p1%dm";
  c.Colours = 8;
  return c;
}

// screen: no back-colour erase, reverse index for up.
TerminalCapabilities Screen8() {
  TerminalCapabilities c = Xterm8();
  c.ClearScreen = "\x1b[H\x1b[J";
  c.ExitAttributes = "\x1b[m\x0f";
  c.CursorUp = "\x1bM";
  c.BackColourErase = false;
  return c;
}

// An old terminal with colours only in the PC's order.
TerminalCapabilities PcColours() {
  TerminalCapabilities c = Xterm8();
  // The ANSI pair must be null for the PC pair to be used. Red then keeps its PC number 4 and goes
  // out as \E[34m, not \E[31m.
  c.SetAnsiForeground = c.SetAnsiBackground = nullptr;
  c.SetForeground = "\x1b[3%p1%dm";
  c.SetBackground = "\x1b[4%p1%dm";
  return c;
}

// With no colours a bright foreground can show only as bold and a background other than black as
// reverse.
TerminalCapabilities Monochrome() {
  TerminalCapabilities c = Xterm8();
  c.SetAnsiForeground = c.SetAnsiBackground = nullptr;
  c.Colours = 0;
  return c;
}

// Nothing but cursor addressing, and margins that scroll at once.
TerminalCapabilities CupOnly() {
  // NewlineGlitch is left unset, so the bottom right cell cannot be written without scrolling and
  // the tests expect it to be left out.
  TerminalCapabilities c;
  c.CursorAddress = "\x1b[%i%p1%d;%p2%dH";
  c.AutoMargins = true;
  return c;
}

std::string Readable(const std::string& bytes) {
  std::string out;
  // Read as unsigned, since a byte from 128 up would be negative in a signed char and pass for a
  // control code. A line feed, 10, becomes ^J because 10 + 64 is J.
  for (unsigned char b : bytes) {
    if (b == 0x1b) {
      out += "\\E";
    } else if (b < 32 || b == 127) {
      out += '^';
      out += static_cast<char>(b == 127 ? '?' : b + 64);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// Holds one terminal's output state together with the memory it writes to. The buffer points into
// storage and out points to the buffer, so a Writer must stay where it was built: a copy would
// still write through the first one's pointers.
struct Writer {
  explicit Writer(const TerminalCapabilities& caps, bool utf8 = true, int rows = 25,
                  int columns = 80) {
    buffer.Data = storage;
    buffer.Capacity = sizeof storage;
    SetUpOutput(out, caps, utf8);
    out.Rows = rows;
    out.Columns = columns;
    out.Buffer = &buffer;
  }
  std::string Update(const Screen& model) {
    // Emptying the buffer first makes the result the bytes of this update alone. What the terminal
    // shows is remembered in out, so the result depends on the updates made before it.
    buffer.Length = 0;
    AppendUpdate(out, model);
    return std::string(buffer.Data, buffer.Length);
  }
  // Ample for 25 rows of 80 cells with their motions, so these tests need no sink to flush to.
  char storage[1 << 16];
  OutputBuffer buffer;
  TerminalOutput out;
};

// The editor's usual screen: black, nothing on it, cursor at (1,1).
Screen Blank() {
  Screen s;
  s.TextAttribute = 0x07;
  s.Clear();
  return s;
}

// Leaves the cursor behind the text and the attribute changed. Tests that expect the cursor at
// home must move it back afterwards.
void Put(Screen& s, int column, int row, std::string_view text, int attribute = 0x0F) {
  s.TextAttribute = static_cast<uint8_t>(attribute);
  s.MoveCursor(column, row);
  s.WriteText(text);
}

// One light red cell on four kinds of terminal. Attribute 12 is red, 4, plus 8 for bright: 91 with
// 256 colours, bold and 31 with 8, bold and 34 in the PC's order, bold alone without colours. The
// background is set before the clear so that the erased cells come out black.
TEST(TerminalOutput, FirstUpdateClearsAndSendsOnlyWhatIsNotBlank) {
  const struct {
    const char* what;
    TerminalCapabilities caps;
    std::string bytes;
  } cases[] = {
      // Reset, clear in black (back-colour erase), then down one and over
      // two blanks, which is cheaper than any cursor motion; back by home.
      {"xterm-256color", Xterm256(), "\\E(B\\E[m\\E[40m\\E[H\\E[2J^J  \\E[91mA\\E[H"},
      {"xterm: bright is bold", Xterm8(), "\\E(B\\E[m\\E[40m\\E[H\\E[2J^J  \\E[1m\\E[31mA\\E[H"},
      {"colours in the PC's order", PcColours(),
       "\\E(B\\E[m\\E[40m\\E[H\\E[2J^J  \\E[1m\\E[34mA\\E[H"},
      {"no colours: bright is bold", Monochrome(), "\\E(B\\E[m\\E[H\\E[2J^J  \\E[1mA\\E[H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(c.caps);
    Screen model = Blank();
    Put(model, 3, 2, "A", 12);  // light red
    model.MoveCursor(1, 1);
    EXPECT_EQ(Readable(w.Update(model)), c.bytes);
    // The first update recorded the cells and the cursor as shown, so the same model has nothing
    // left to send.
    EXPECT_EQ(w.Update(model), "") << "nothing changed";
  }
}

TEST(TerminalOutput, WithoutBackColourEraseEveryCellIsWritten) {
  // Clearing here does not paint in the background colour, so the cleared cells do not count as
  // black blanks and 80 spaces go out for every row.
  Writer w(Screen8());
  Screen model = Blank();
  std::string bytes = w.Update(model);
  // The pen stays as it is for blanks. Past the right edge the position is
  // not known, so each row starts with cup.
  std::string expected = "\x1b[m\x0f\x1b[H\x1b[J\x1b[40m" + std::string(80, ' ');
  // Rows 2 and 3 are cheaper from home.
  for (int r = 2; r <= 25; ++r) {
    // Home and one line feed take 4 bytes, home and two take 5, while cup takes 6. For row 4 home
    // and three line feeds would take 6 as well, and the tie goes to cup.
    expected += r == 2 ? "\x1b[H\n" : r == 3 ? "\x1b[H\n\n" : "\x1b[" + std::to_string(r) + ";1H";
    expected += std::string(80, ' ');
  }
  expected += "\x1b[H";
  EXPECT_EQ(Readable(bytes), Readable(expected));
}

TEST(TerminalOutput, ChangesTakeTheCheapestMotion) {
  struct Case {
    const char* what;
    // Applied and sent before the change; its bytes are not checked.
    std::function<void(Screen&)> before;  // already on the terminal
    std::function<void(Screen&)> change;
    std::string bytes;
  };
  auto none = [](Screen&) {};
  // Costs are counted in bytes sent. From home to row 5, vpa and four line feeds both take 4, and
  // vpa is taken.
  const Case cases[] = {
      {"far away: cup", none, [](Screen& s) { Put(s, 40, 12, "x"); }, "\\E[12;40H\\E[97mx\\E[H"},
      {"the start of a row: vpa", none, [](Screen& s) { Put(s, 1, 5, "x"); },
       "\\E[5d\\E[97mx\\E[H"},
      {"a short gap on the row is written over", none,
       [](Screen& s) {
         // After the a the cursor is in column 11. Writing the two blanks up to column 13 takes 2
         // bytes, where cuf would take 4.
         Put(s, 10, 5, "a");
         Put(s, 13, 5, "b");
       },
       "\\E[5;10H\\E[97ma  b\\E[H"},
      {"a long gap: hpa or cuf, whichever is shorter", none,
       [](Screen& s) {
         // From column 11 to 40 both \E[40G and \E[29C take 5 bytes, and hpa wins the tie. From 41
         // to 45, \E[4C takes 4 bytes against 5 for hpa.
         Put(s, 10, 5, "a");
         Put(s, 40, 5, "b");
         Put(s, 45, 5, "c");
       },
       "\\E[5;10H\\E[97ma\\E[40Gb\\E[4Cc\\E[H"},
      {"the next row: lf and back", none,
       [](Screen& s) {
         // After the a the cursor is in column 2, so b needs a line feed and one step back, while
         // c in column 2 needs the line feed alone.
         Put(s, 1, 5, "a");
         Put(s, 1, 6, "b");
         Put(s, 2, 7, "c");
       },
       "\\E[5d\\E[97ma^J^Hb^Jc\\E[H"},
      {"back and up", none,
       [](Screen& s) {
         // The last move goes from column 80 of row 6 to column 78 of row 5: cuu1 and two cub1
         // take 5 bytes, cup would take 7.
         Put(s, 10, 5, "ab");
         Put(s, 10, 6, "c");
         Put(s, 79, 6, "d");
         s.MoveCursor(78, 5);
       },
       "\\E[5;10H\\E[97mab^J^H^Hc\\E[79Gd\\E[A^H^H"},
      {"cells written over must look alike under the pen",
       [](Screen& s) { Put(s, 11, 5, "-", 0x0A); },
       [](Screen& s) {
         // Column 11 holds a light green "-", which the white pen would recolour. The gap is
         // therefore crossed with cuf1, though that is longer than one character.
         Put(s, 10, 5, "a", 0x0F);
         Put(s, 12, 5, "b", 0x0F);
       },
       "\\E[5;10H\\E[97ma\\E[Cb\\E[H"},
      {"the cursor where the model has it", none, [](Screen& s) { s.MoveCursor(16, 4); },
       "\\E[4;16H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(Xterm256());
    Screen model = Blank();
    c.before(model);
    // Starts the change from a known place, home, on which the expected motions are reckoned.
    model.MoveCursor(1, 1);
    w.Update(model);
    model.MoveCursor(1, 1);
    c.change(model);
    // Goes by the case's name: one with "cursor" in it, or "back and up", keeps the cursor its
    // change set. The others are put back to home, hence the \E[H at their ends. Renaming a case
    // can change what it tests.
    if (std::string(c.what).find("cursor") == std::string::npos &&
        std::string(c.what) != "back and up")
      model.MoveCursor(1, 1);
    EXPECT_EQ(Readable(w.Update(model)), c.bytes);
  }
}

TEST(TerminalOutput, ColoursAreSentOnlyWhenTheyChange) {
  struct Case {
    const char* what;
    TerminalCapabilities caps;
    // The low four bits are the foreground with 8 for bright, the next three the background, and
    // 0x80 is blink.
    int before, after;  // attribute of the two cells on the terminal, then in the model
    std::string bytes;
  };
  // The cursor stands behind the two cells, so each update goes back over
  // them with two cub1.
  const Case cases[] = {
      {"foreground only", Xterm256(), 0x0F, 0x0E, "^H^H\\E[93mab"},
      {"background only", Xterm256(), 0x1F, 0x0F, "^H^H\\E[40mab"},
      {"both", Xterm256(), 0x0F, 0x1E, "^H^H\\E[93m\\E[44mab"},
      {"a blank's foreground does not show", Xterm256(), 0x0F, 0x0E, ""},
      {"8 colours: bright to bright keeps bold", Xterm8(), 0x0F, 0x0E, "^H^H\\E[33mab"},
      {"8 colours: bold must go", Xterm8(), 0x0F, 0x07, "^H^H\\E(B\\E[m\\E[37m\\E[40mab"},
      {"8 colours: bold comes", Xterm8(), 0x07, 0x0F, "^H^H\\E[1mab"},
      {"blink comes", Xterm256(), 0x0F, 0x8F, "^H^H\\E[5mab"},
      {"blink goes", Xterm256(), 0x8F, 0x0F, "^H^H\\E(B\\E[m\\E[97m\\E[40mab"},
      {"no colours: a background is reverse", Monochrome(), 0x07, 0x17, "^H^H\\E[7mab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Chosen by the case's name. Blanks show no foreground, so going from 0x0F to 0x0E must send
    // nothing.
    bool blank = std::string(c.what).find("blank") != std::string::npos;
    std::string text = blank ? "  " : "ab";
    Writer w(c.caps);
    Screen model = Blank();
    Put(model, 5, 3, text, c.before);
    w.Update(model);
    // Writes the same text at the same place, so the cells differ in attribute alone. The cursor
    // ends in column 7 both times and needs no motion after the text.
    Put(model, 5, 3, text, c.after);
    EXPECT_EQ(Readable(w.Update(model)), c.bytes);
  }
}

// A cell's byte may go out as two or three bytes of UTF-8 and still takes one column. Without
// UTF-8 each character beyond ASCII becomes a single ?, which keeps the columns in step.
TEST(TerminalOutput, GlyphsFollowTheLocale) {
  const struct {
    const char* what;
    bool utf8;
    std::string text;
    std::string sent;
  } cases[] = {
      {"UTF-8", true, "\x01\x82\xc9\x7f", "\xe2\x98\xba\xc3\xa9\xe2\x95\x94\xe2\x8c\x82"},
      {"not UTF-8: beyond ASCII is ?", false, "\x01\x82z", "??z"},
      {"byte 0 is a blank", true, std::string("x\0y", 3), "x y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(Xterm256(), c.utf8);
    Screen model = Blank();
    w.Update(model);
    model.TextAttribute = 0x07;
    // The cells are set directly because WriteText acts on some codes instead of storing them; \a,
    // for one, rings the bell.
    for (size_t i = 0; i < c.text.size(); ++i)
      model.At(1 + static_cast<int>(i), 2).Char = static_cast<uint8_t>(c.text[i]);
    EXPECT_EQ(w.Update(model), "\n\x1b[37m" + c.sent + "\x1b[H") << Readable(w.Update(model));
  }
}

TEST(TerminalOutput, TheBottomRightCellScrollsOnlyWithoutTheNewlineGlitch) {
  for (bool glitch : {true, false}) {
    SCOPED_TRACE(glitch);
    TerminalCapabilities caps = Xterm256();
    // With the glitch the terminal waits at the edge after the z. Without it the z would scroll
    // the whole screen up, so it has to be left out.
    caps.NewlineGlitch = glitch;
    Writer w(caps);
    Screen model = Blank();
    w.Update(model);
    model.At(79, 25) = Cell{'y', 0x0F};
    model.At(80, 25) = Cell{'z', 0x0F};
    // After the last column the position is not known: cup.
    EXPECT_EQ(Readable(w.Update(model)),
              glitch ? "\\E[25;79H\\E[97myz\\E[H" : "\\E[25;79H\\E[97my\\E[H");
    // Not written, and not tried again either.
    EXPECT_EQ(Readable(w.Update(model)), "");
  }
}

TEST(TerminalOutput, TerminalsOfOtherSizes) {
  {
    SCOPED_TRACE("22 rows: rows beyond are not drawn, nor the cursor placed there");
    Writer w(Xterm256(), true, 22, 80);
    Screen model = Blank();
    Put(model, 1, 22, "a");
    Put(model, 1, 23, "b");
    // Row 24 does not exist on this terminal, so no motion follows the a. Row 23 with its b is
    // skipped for the same reason.
    model.MoveCursor(5, 24);
    EXPECT_EQ(Readable(w.Update(model)), "\\E(B\\E[m\\E[40m\\E[H\\E[2J\\E[22d\\E[97ma");
  }
  {
    SCOPED_TRACE("wider: column 80 is no edge, so the cursor stays known");
    TerminalCapabilities caps = CupOnly();
    caps.CarriageReturn = "\r";
    caps.CursorDown = "\n";
    caps.ClearScreen = "\x1b[H\x1b[2J";
    // With 100 columns, writing column 80 leaves the cursor in column 81, a known place. A line
    // feed and a carriage return then reach row 4 in 2 bytes, where cup takes 6.
    Writer w(caps, true, 30, 100);
    Screen model = Blank();
    w.Update(model);
    Put(model, 80, 3, "a");
    Put(model, 1, 4, "b");
    model.MoveCursor(1, 1);
    EXPECT_EQ(Readable(w.Update(model)), "\\E[3;80Ha^J^Mb\\E[1;1H");
  }
}

TEST(TerminalOutput, CupAloneStillDrawsEverything) {
  Writer w(CupOnly());
  Screen model = Blank();
  // The attribute has no effect on the bytes, as this terminal can show neither colours nor
  // reverse. The cursor stays behind the text, which gives the closing move to column 3.
  Put(model, 1, 1, "ab", 0x1F);
  std::string bytes = w.Update(model);
  // No clear, no colours: every cell, each row by cup, and the bottom right
  // one left out, as it would scroll.
  std::string expected = "\x1b[1;1Hab" + std::string(78, ' ');
  for (int r = 2; r <= 25; ++r)
    expected += "\x1b[" + std::to_string(r) + ";1H" + std::string(r == 25 ? 79 : 80, ' ');
  expected += "\x1b[1;3H";
  EXPECT_EQ(Readable(bytes), Readable(expected));
}

TEST(TerminalOutput, TheBellRingsOncePerRing) {
  Writer w(Xterm256());
  Screen model = Blank();
  w.Update(model);
  // Changes no cell and does not move the cursor, so the ring is the whole update. Sending it must
  // also use it up, or the next update would ring again.
  model.WriteText("\a");
  EXPECT_EQ(Readable(w.Update(model)), "^G");
  EXPECT_EQ(Readable(w.Update(model)), "");
}

TEST(TerminalOutput, TheNoticeWrapsAndStopsAtTheLastRow) {
  const struct {
    const char* what;
    TerminalCapabilities caps;
    int rows, columns;
    std::string bytes;
  } cases[] = {
      {"fits", Xterm256(), 10, 20, "\\E(B\\E[m\\E[H\\E[2J\\E[1;1Hhello"},
      {"wraps", Xterm256(), 10, 3, "\\E(B\\E[m\\E[H\\E[2J\\E[1;1Hhel\\E[2;1Hlo"},
      {"cut where the rows end, the last cell left", CupOnly(), 2, 2, "\\E[1;1Hhe\\E[2;1Hl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(c.caps, true, c.rows, c.columns);
    // The word is longer than a row of 3 and has no blank to break at, so it is split as "hel" and
    // "lo". On 2 by 2 cells that scroll, three can be used and "lo" is lost.
    AppendNotice(w.out, "hello", "");
    EXPECT_EQ(Readable(std::string(w.buffer.Data, w.buffer.Length)), c.bytes);
    // The notice has overwritten the screen, so the remembered cells must not serve as the base of
    // the next update.
    EXPECT_FALSE(w.out.ShownValid);
  }
}

// The notice's rows as the terminal shows them, from the row addresses
// between them.
std::vector<std::string> NoticeRows(const std::string& bytes) {
  // Matches cup to column 1 of some row, which is how the notice starts each of its rows. A reset
  // or clear before the first address falls outside the rows.
  static const std::regex address("\x1b\\[(\\d+);1H");
  std::vector<std::string> rows;
  auto at = std::sregex_iterator(bytes.begin(), bytes.end(), address);
  for (auto it = at; it != std::sregex_iterator(); ++it) {
    // The addresses must count 1, 2, 3 and so on, with no row skipped or drawn twice.
    EXPECT_EQ(std::stoul((*it)[1]), rows.size() + 1) << Readable(bytes);
    auto next = std::next(it);
    // A row's text runs up to the next address, or to the end of the bytes for the last one.
    size_t end = next == std::sregex_iterator() ? bytes.size() : next->position();
    size_t start = it->position() + it->length();
    rows.push_back(bytes.substr(start, end - start));
  }
  return rows;
}

std::string Request(int columns, int rows) {
  return "Please make this window at least 80 columns wide and 22 rows high (it is " +
         std::to_string(columns) + " x " + std::to_string(rows) + ").";
}

constexpr const char* WayOut = "Esc leaves if nothing was changed; Ctrl-C stops without saving.";

// Lines may fill a row exactly: at 20 columns "nothing was changed;" has 20 characters. The last
// row has one cell less, as this terminal scrolls. At 30 columns the way out takes three rows, and
// "Please make this window at" fits the fourth with 26 of its 29 cells, while "least" would make
// it 32.
TEST(TerminalOutput, TheNoticeBreaksBetweenWordsAndKeepsTheWayOut) {
  const struct {
    int columns;
    std::vector<std::string> rows;
  } cases[] = {
      {60,
       {"Please make this window at least 80 columns wide and 22 rows",
        "high (it is 60 x 4). Esc leaves if nothing was changed;", "Ctrl-C stops without saving."}},
      {40,
       {"Please make this window at least 80", "columns wide and 22 rows high (it is 40",
        "x 4). Esc leaves if nothing was changed;", "Ctrl-C stops without saving."}},
      // Too little room for both: the way out first, the request after it.
      {30,
       {"Esc leaves if nothing was", "changed; Ctrl-C stops without", "saving.",
        "Please make this window at"}},
      {20, {"Esc leaves if", "nothing was changed;", "Ctrl-C stops without", "saving."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    Writer w(CupOnly(), true, 4, c.columns);
    AppendNotice(w.out, Request(c.columns, 4), WayOut);
    EXPECT_EQ(NoticeRows(std::string(w.buffer.Data, w.buffer.Length)), c.rows);
  }
}

// Checks the rules at each width from 20 to 79 instead of exact rows, with and without a last cell
// that scrolls.
TEST(TerminalOutput, EveryNarrowNoticeShowsTheWholeWayOutWithinTheRows) {
  for (bool scrolls : {true, false}) {
    TerminalCapabilities caps = CupOnly();
    caps.AutoMargins = scrolls;
    for (int columns = 20; columns < 80; ++columns) {
      SCOPED_TRACE(testing::Message() << columns << " columns, last cell scrolls " << scrolls);
      Writer w(caps, true, 4, columns);
      AppendNotice(w.out, Request(columns, 4), WayOut);
      std::vector<std::string> rows = NoticeRows(std::string(w.buffer.Data, w.buffer.Length));
      ASSERT_LE(rows.size(), 4u);
      std::string joined;
      for (size_t i = 0; i < rows.size(); ++i) {
        // Index 3 is the bottom row, which loses its last cell where writing it would scroll.
        size_t room = static_cast<size_t>(columns) - (scrolls && i == 3 ? 1 : 0);
        EXPECT_LE(rows[i].size(), room) << rows[i];
        EXPECT_FALSE(rows[i].starts_with(" ") || rows[i].ends_with(" ")) << rows[i];
        // The blank at a break is not drawn, so one is put back between rows to get the running
        // text again.
        joined += (i > 0 ? " " : "") + rows[i];
      }
      // Either all of it, or the way out first and then the request's
      // first words.
      std::string request = Request(columns, 4);
      if (joined != request + " " + WayOut) {
        ASSERT_TRUE(joined.starts_with(WayOut)) << joined;
        // When the way out stands alone, joined has 63 characters and the start after it would be
        // 64, for which substr throws. The minimum turns that into an empty string.
        std::string shown = joined.substr(std::min(joined.size(), std::strlen(WayOut) + 1));
        EXPECT_TRUE(request.starts_with(shown)) << shown;
        // The request must be cut at the end of a word. Had it been shown whole, its next
        // character would be the terminating zero and this would fail: a request that fits belongs
        // in the other order, before the way out.
        EXPECT_TRUE(shown.empty() || request[shown.size()] == ' ') << shown;
      }
    }
  }
}

TEST(TerminalOutput, AFullBufferIsFlushedAndNothingIsLost) {
  struct KeptBytes final : OutputSink {
    std::string bytes;
    // Appends a copy, so that the pieces add up to the whole update.
    void Send(std::string_view sent) override { bytes.append(sent); }
  } flushed;
  Writer w(Xterm256());
  // Limits the buffer to 7 bytes, far less than the update needs, so it must be flushed along the
  // way.
  w.buffer.Capacity = 7;
  w.buffer.Sink = &flushed;
  Screen model = Blank();
  Put(model, 3, 2, "A", 12);
  model.MoveCursor(1, 1);
  // Called directly because Update would return no more than what is left in the buffer after the
  // last flush.
  AppendUpdate(w.out, model);
  // Sends the remainder that did not fill the buffer. The sum must equal the xterm-256color bytes
  // of the first test, which went through a buffer large enough for all of them.
  w.buffer.Flush();
  EXPECT_EQ(Readable(flushed.bytes), "\\E(B\\E[m\\E[40m\\E[H\\E[2J^J  \\E[91mA\\E[H");
}

// Padding is "$<", a number that may have a decimal point, then optionally * and /, and ">".
// Anything that departs from this form is ordinary text and must go through untouched.
TEST(TerminalOutput, PaddingIsTakenOutOfACapability) {
  const struct {
    const char* given;
    const char* sent;
  } cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"\x1b[?5h$<200/>\x1b[?5l", "\x1b[?5h\x1b[?5l"},
      {"a$<2*>b$<1.5*/>c$<.5/*>d", "abcd"},
      {"$<10>$<3>", ""},
      // Not padding: kept as it is.
      {"$<>", "$<>"},
      {"$<x>", "$<x>"},
      {"$<5", "$<5"},
      {"$5>", "$5>"},
      {"$<5*x>", "$<5*x>"},
      {"100$", "100$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    char to[64];
    // The result is the length without the terminating zero, which is written as well.
    int n = WithoutPadding(c.given, to, sizeof to);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.sent)));
    EXPECT_STREQ(to, c.sent);
  }
  char small[4];
  // Four characters and the zero need 5 bytes, one too many. The next capability is longer as
  // given, but its 2 remaining characters fit: the size limits what is written, not what is read.
  EXPECT_EQ(WithoutPadding("\x1b[2J", small, sizeof small), -1);
  EXPECT_EQ(WithoutPadding("ab$<50>", small, sizeof small), 2);
  EXPECT_STREQ(small, "ab");
}

// The same capabilities with every "$<...>" cut out by a pattern.
TerminalCapabilities CutPadding(TerminalCapabilities c, std::deque<std::string>& store) {
  // Does the same job in another way than WithoutPadding, so the two can be compared. The strings
  // belong to store, which must outlive the capabilities returned. A deque suits this because
  // adding at its end leaves earlier strings in place, so pointers already handed out stay valid.
  static const std::regex padding(R"(\$<[0-9.]+[*/]*>)");
  for (const char** s : {&c.CursorAddress,
                         &c.ColumnAddress,
                         &c.RowAddress,
                         &c.CursorRight,
                         &c.CursorLeft,
                         &c.CursorDown,
                         &c.CursorUp,
                         &c.ParmRight,
                         &c.ParmLeft,
                         &c.ParmDown,
                         &c.ParmUp,
                         &c.CarriageReturn,
                         &c.Home,
                         &c.ClearScreen,
                         &c.ExitAttributes,
                         &c.Bold,
                         &c.Blink,
                         &c.Reverse,
                         &c.Bell,
                         &c.SetAnsiForeground,
                         &c.SetAnsiBackground,
                         &c.SetForeground,
                         &c.SetBackground})
    if (*s != nullptr) *s = store.emplace_back(std::regex_replace(*s, padding, "")).c_str();
  return c;
}

// Under the terminal types whose entries carry padding (and some that do
// not), the updates hold none of it and are the updates of the same entry
// without it; the motions were chosen by the lengths that go out.
TEST(TerminalOutput, UpdatesSendNoPaddingUnderAnyTerminalType) {
  const char* types[] = {"vt100", "vt102", "vt220", "vt420", "ansi", "linux", "xterm-mono"};
  for (const char* term : types) {
    SCOPED_TRACE(term);
    std::deque<std::string> store;
    TerminalCapabilities padded = FromTerminfo(term, store);
    // Both writers must get the same models in the same order, as each update builds on the one
    // before. If motions were priced with their padding included, the two could choose different
    // ones and their bytes would part.
    Writer w(padded), reference(CutPadding(padded, store));
    Screen model = Blank();
    Put(model, 2, 4, "Players Name : ANN", 0x1F);
    Put(model, 30, 12, "Record #1 of 4", 0x0E);
    // The label takes 15 columns from column 2, so this is where the name starts.
    model.MoveCursor(17, 4);
    std::string first = w.Update(model);
    EXPECT_EQ(first.find("$<"), std::string::npos) << Readable(first);
    // The cursor's last move, as cup expands it.
    EXPECT_TRUE(Readable(first).ends_with("\\E[4;17H")) << Readable(first);
    EXPECT_EQ(Readable(first), Readable(reference.Update(model)));
    // Replaces ANN in place. The shorter record text below it leaves the old " of 4" standing in
    // its former colour, so the update covers changed and unchanged cells side by side.
    Put(model, 17, 4, "BEN", 0x1F);
    Put(model, 30, 12, "Record #2", 0x4E);
    model.MoveCursor(20, 4);
    std::string change = w.Update(model);
    EXPECT_EQ(change.find("$<"), std::string::npos) << Readable(change);
    EXPECT_EQ(Readable(change), Readable(reference.Update(model)));
    // The notice builds its own motions and clear, so it is checked for padding separately.
    AppendNotice(w.out, "small", "out");
    std::string notice(w.buffer.Data, w.buffer.Length);
    EXPECT_EQ(notice.find("$<"), std::string::npos) << Readable(notice);
  }
}

}  // namespace
