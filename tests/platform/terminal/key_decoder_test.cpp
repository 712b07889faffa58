/*
 * Checks the way from raw terminal input to key codes, paste text and mouse events on the grid.
 * BindRuntimeKeys fills gaps in a terminal's key table and returns the list DecodeInput needs for
 * codes numbered at run time. DecodeInput settles single inputs, but Escape and an opening paste
 * bracket come out as kinds of their own, whose continuation EscapeFollower and PasteCollector
 * take in piece by piece. Mouse reports in two encodings decode to an action and a zero-based
 * cell, the terms in which MouseTracker is fed.
 */
#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace tavro::platform {
namespace {

// The flag is false for a character and true for an ncurses key code. The two number ranges
// overlap, so the number alone does not say which is meant: 555 is an untypable character, but as
// a code it can be a key.
CursesInput Char(std::uint32_t c) { return {c, false}; }
CursesInput Code(int code) { return {static_cast<std::uint32_t>(code), true}; }

struct DecodeCase {
  const char* what;
  CursesInput input;
  DecodedInput expected;
};

TEST(KeyDecoder, MapsCharactersAndNcursesKeysToProgramCodes) {
  using K = InputKind;
  // The function key numbers come in blocks of twelve, with Shift starting at F13, Ctrl at F25 and
  // Alt at F49. KEY_F(29) is therefore Ctrl with the fifth key. KEY_F(40) lies in the block from
  // 37 to 48, between Ctrl and Alt, and is ignored.
  const DecodeCase cases[] = {
      {"letter", Char('a'), {K::kKey, 'a'}},
      {"capital", Char('Z'), {K::kKey, 'Z'}},
      {"blank", Char(' '), {K::kKey, 32}},
      {"Enter (CR with nonl)", Char(13), {K::kKey, key::kEnter}},
      {"Tab", Char(9), {K::kKey, key::kTab}},
      {"Backspace as DEL", Char(127), {K::kKey, key::kBackspace}},
      {"Backspace as ^H", Char(8), {K::kKey, key::kBackspace}},
      {"Ctrl+C in raw mode", Char(3), {K::kKey, 3}},
      {"Escape waits for what follows", Char(27), {K::kEscape, 0}},
      {"e acute", Char(0x00E9), {K::kKey, 0x82}},
      {"light shade", Char(0x2591), {K::kKey, 0xB0}},
      {"no-break space", Char(0x00A0), {K::kKey, 0xFF}},
      {"Greek beta typed for sharp s", Char(0x03B2), {K::kKey, 0xE1}},
      {"smiley is the symbol of a control code", Char(0x263A), {K::kUntypable, 0}},
      {"house is the symbol of DEL", Char(0x2302), {K::kUntypable, 0}},
      {"euro has no CP437 form", Char(0x20AC), {K::kUntypable, 0}},
      {"KEY_BACKSPACE", Code(KEY_BACKSPACE), {K::kKey, key::kBackspace}},
      {"keypad Enter", Code(KEY_ENTER), {K::kKey, key::kEnter}},
      {"Shift+Tab", Code(KEY_BTAB), {K::kKey, key::kShiftTab}},
      {"F1", Code(KEY_F(1)), {K::kKey, key::kF1}},
      {"F5", Code(KEY_F(5)), {K::kKey, 319}},
      {"F10", Code(KEY_F(10)), {K::kKey, key::kF10}},
      {"F11", Code(KEY_F(11)), {K::kKey, 389}},
      {"F12", Code(KEY_F(12)), {K::kKey, 390}},
      {"Shift+F1 (F13)", Code(KEY_F(13)), {K::kKey, 340}},
      {"Ctrl+F1 (F25)", Code(KEY_F(25)), {K::kKey, 350}},
      {"Ctrl+F5 (F29)", Code(KEY_F(29)), {K::kKey, key::kCtrlF5}},
      {"Alt+F1 (F49)", Code(KEY_F(49)), {K::kKey, 360}},
      {"F40 means nothing here", Code(KEY_F(40)), {K::kIgnored, 0}},
      {"Home", Code(KEY_HOME), {K::kKey, key::kHome}},
      {"Up", Code(KEY_UP), {K::kKey, key::kUp}},
      {"PgUp", Code(KEY_PPAGE), {K::kKey, key::kPgUp}},
      {"Left", Code(KEY_LEFT), {K::kKey, key::kLeft}},
      {"Right", Code(KEY_RIGHT), {K::kKey, key::kRight}},
      {"End", Code(KEY_END), {K::kKey, key::kEnd}},
      {"Down", Code(KEY_DOWN), {K::kKey, key::kDown}},
      {"PgDn", Code(KEY_NPAGE), {K::kKey, key::kPgDn}},
      {"Insert", Code(KEY_IC), {K::kKey, key::kInsert}},
      {"Delete", Code(KEY_DC), {K::kKey, key::kDelete}},
      {"Find is Home", Code(KEY_FIND), {K::kKey, key::kHome}},
      {"Select is End", Code(KEY_SELECT), {K::kKey, key::kEnd}},
      {"keypad upper left", Code(KEY_A1), {K::kKey, key::kHome}},
      {"keypad lower right", Code(KEY_C3), {K::kKey, key::kPgDn}},
      {"mouse", Code(KEY_MOUSE), {K::kMouse, 0}},
      {"resize", Code(KEY_RESIZE), {K::kResize, 0}},
      {"Print means nothing here", Code(KEY_PRINT), {K::kIgnored, 0}},
      {"an extended code without a table entry", Code(555), {K::kIgnored, 0}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeInput(c.input, {}), c.expected) << c.what;
  }
}

TEST(KeyDecoder, RuntimeCodesComeFromTheTable) {
  // Two extended codes and one from the private range. With these entries 555 becomes Ctrl+PgDn,
  // the same code that is ignored when the table is empty.
  const std::vector<RuntimeKey> table = {
      {555, key::kCtrlPgDn}, {560, key::kCtrlPgUp}, {kFirstPrivateKeyCode, key::kHome}};
  EXPECT_EQ(DecodeInput(Code(555), table), (DecodedInput{InputKind::kKey, key::kCtrlPgDn}));
  EXPECT_EQ(DecodeInput(Code(560), table), (DecodedInput{InputKind::kKey, key::kCtrlPgUp}));
  EXPECT_EQ(DecodeInput(Code(kFirstPrivateKeyCode), table), (DecodedInput{InputKind::kKey, key::kHome}));
  // A character with the same number as a table code is still a character.
  EXPECT_EQ(DecodeInput(Char(555), table), (DecodedInput{InputKind::kUntypable, 0}));
}

// The key table of a terminfo entry as ncurses holds it after keypad():
// sequence -> code. Codes above KEY_MAX are extended names, numbered at run
// time (the numbers here are those ncurses 6.4 gave).
class FakeKeyTable final : public KeyTable {
 public:
  FakeKeyTable(std::map<std::string, std::string> capabilities, std::map<std::string, int> keys)
      : capabilities_(std::move(capabilities)), keys_(std::move(keys)) {}
  std::optional<std::string> Capability(const std::string& name) override {
    const auto it = capabilities_.find(name);
    if (it == capabilities_.end()) return std::nullopt;
    return it->second;
  }
  // Zero means that the sequence is not bound. A stored -1, used below for a conflicting binding,
  // is passed on as it is, so a caller has three outcomes to tell apart.
  int Defined(const std::string& sequence) override {
    const auto it = keys_.find(sequence);
    return it == keys_.end() ? 0 : it->second;
  }
  // A second definition of a sequence would take a key away from the terminal's own entry, so it
  // fails the test. The message leaves out the leading escape byte, which could disturb the
  // terminal showing the output.
  void Define(const std::string& sequence, int code) override {
    EXPECT_EQ(keys_.count(sequence), 0u) << "redefined " << sequence.substr(1);
    keys_[sequence] = code;
    defined_.push_back(code);
  }
  std::vector<int> defined_;

 private:
  std::map<std::string, std::string> capabilities_;
  std::map<std::string, int> keys_;
};

// Adds F5 to F12, which the three entries share. The numbers in the sequences skip 22 between F10
// (21) and F11 (23), so they are listed instead of being computed. An entry already present for
// one of these sequences would be overwritten in the copy that is returned.
std::map<std::string, int> FunctionKeys(std::map<std::string, int> keys) {
  const char* const high[] = {"\033[17~", "\033[18~", "\033[19~", "\033[20~", "\033[21~", "\033[23~", "\033[24~"};
  int number = 6;
  for (const char* sequence : high) keys[sequence] = KEY_F(number++);
  keys["\033[15~"] = KEY_F(5);
  return keys;
}

struct TermTable {
  const char* term;
  FakeKeyTable table;
};

TEST(KeyDecoder, EveryTermGivesTheSameKeysForTheXtermSequences) {
  // These numbers stand in the xterm key map under the very sequences that its kNXT5 and kPRV5
  // capabilities give, so a name leads to a sequence and the sequence to a code. The other two
  // terminals have neither.
  const int kNXT5 = 555, kPRV5 = 560;
  TermTable terms[] = {
      {"xterm-256color",
       FakeKeyTable({{"kNXT5", "\033[6;5~"}, {"kPRV5", "\033[5;5~"}}, FunctionKeys({{"\033OH", KEY_HOME},
                                                                                    {"\033OF", KEY_END},
                                                                                    {"\033OA", KEY_UP},
                                                                                    {"\033OB", KEY_DOWN},
                                                                                    {"\033OC", KEY_RIGHT},
                                                                                    {"\033OD", KEY_LEFT},
                                                                                    {"\033[2~", KEY_IC},
                                                                                    {"\033[3~", KEY_DC},
                                                                                    {"\033[5~", KEY_PPAGE},
                                                                                    {"\033[6~", KEY_NPAGE},
                                                                                    {"\033[Z", KEY_BTAB},
                                                                                    {"\033OP", KEY_F(1)},
                                                                                    {"\033OQ", KEY_F(2)},
                                                                                    {"\033OR", KEY_F(3)},
                                                                                    {"\033OS", KEY_F(4)},
                                                                                    {"\033[15;5~", KEY_F(29)},
                                                                                    {"\033[6;5~", kNXT5},
                                                                                    {"\033[5;5~", kPRV5}}))},
      {"screen", FakeKeyTable({}, FunctionKeys({{"\033[1~", KEY_HOME},
                                                {"\033[4~", KEY_END},
                                                {"\033OA", KEY_UP},
                                                {"\033OB", KEY_DOWN},
                                                {"\033OC", KEY_RIGHT},
                                                {"\033OD", KEY_LEFT},
                                                {"\033[2~", KEY_IC},
                                                {"\033[3~", KEY_DC},
                                                {"\033[5~", KEY_PPAGE},
                                                {"\033[6~", KEY_NPAGE},
                                                {"\033[Z", KEY_BTAB},
                                                {"\033OP", KEY_F(1)},
                                                {"\033OQ", KEY_F(2)},
                                                {"\033OR", KEY_F(3)},
                                                {"\033OS", KEY_F(4)}}))},
      {"linux", FakeKeyTable({}, FunctionKeys({{"\033[1~", KEY_HOME},
                                               {"\033[4~", KEY_END},
                                               {"\033[A", KEY_UP},
                                               {"\033[B", KEY_DOWN},
                                               {"\033[C", KEY_RIGHT},
                                               {"\033[D", KEY_LEFT},
                                               {"\033[2~", KEY_IC},
                                               {"\033[3~", KEY_DC},
                                               {"\033[5~", KEY_PPAGE},
                                               {"\033[6~", KEY_NPAGE},
                                               {"\033\t", KEY_BTAB},
                                               {"\033[Z", 512},
                                               {"\033[[A", KEY_F(1)},
                                               {"\033[[B", KEY_F(2)},
                                               {"\033[[C", KEY_F(3)},
                                               {"\033[[D", KEY_F(4)},
                                               {"\033[[E", KEY_F(5)},
                                               {"\033[H", -1}}))},  // a binding in the way: left alone
  };
  for (TermTable& t : terms) {
    // Has to come before the lookups below: it defines missing sequences in t.table, which is why
    // t is not const, and returns the meaning of codes that DecodeInput cannot know by itself.
    const std::vector<RuntimeKey> keys = BindRuntimeKeys(t.table);
    for (const KeySequence& s : XtermKeySequences()) {
      const int code = t.table.Defined(s.sequence);
      if (code == -1) continue;
      // Follows the path of a key press: sequence to code through the table, then code to program
      // key through keys. It must make no difference whether the code is the entry's own or a
      // newly bound one.
      EXPECT_EQ(DecodeInput(Code(code), keys), (DecodedInput{InputKind::kKey, s.program_code}))
          << t.term << ": ESC" << (s.sequence + 1);
    }
    for (int code : t.table.defined_) EXPECT_GE(code, kFirstPrivateKeyCode) << t.term;
    // The entry's own sequences keep working.
    EXPECT_EQ(DecodeInput(Code(KEY_F(1)), keys), (DecodedInput{InputKind::kKey, key::kF1})) << t.term;
  }
}

// --- bracketed paste ---------------------------------------------------------------

TEST(KeyDecoder, PasteBracketsAreBoundAndDecoded) {
  FakeKeyTable table({}, {});
  const std::vector<RuntimeKey> keys = BindRuntimeKeys(table);
  const int start = table.Defined("\033[200~");
  const int end = table.Defined("\033[201~");
  ASSERT_GT(start, 0);
  ASSERT_GT(end, 0);
  EXPECT_EQ(DecodeInput(Code(start), keys), (DecodedInput{InputKind::kPasteStart, 0}));
  EXPECT_EQ(DecodeInput(Code(end), keys), (DecodedInput{InputKind::kIgnored, 0}));  // no paste open
}

struct PasteCase {
  const char* what;
  std::string body;       // what the terminal sends after ESC [ 200 ~, closing bracket included
  std::string text;       // the paste's code page 437 text
  std::string remainder;  // what came after the closing bracket
};

// Shows bytes as hex so that a failed comparison does not send control codes to the terminal. The
// cast keeps bytes from 0x80 up from being sign-extended where char is signed: C3 prints as c3,
// not ffffffc3. Two digits, the blank and the final zero fill the four bytes of two.
std::string Hex(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%02x ", static_cast<unsigned char>(c));
    out += two;
  }
  return out;
}

// Shared by the tests that feed a body whole and in pieces, so the result may not depend on where
// reads end. Some literals are broken in two because a hex escape takes in as many hex digits as
// follow: \x7F directly followed by b would be one escape. In the invalid UTF-8 case C3 lacks its
// continuation byte, 80 and FF cannot start a character and E2 82 is incomplete; dropping them
// leaves a(b.
const PasteCase kPasteCases[] = {
    {"plain text", "hello\033[201~", "hello", ""},
    {"line ends and tabs kept", "a\r\nb\nc\rd\te\033[201~", "a\r\nb\nc\rd\te", ""},
    {"UTF-8 mapped to code page 437", "\xC3\xA9\xE2\x96\x91\xE2\x95\x94x\033[201~", "\x82\xB0\xC9x", ""},
    {"no CP437 form: left out",
     "1\xE2\x82\xAC"
     "2\xF0\x9F\x98\x80"
     "3\033[201~",
     "123", ""},
    {"symbols of control codes left out", "\xE2\x98\xBA\xE2\x97\x8B\xE2\x8C\x82|\033[201~", "|", ""},
    {"control characters left out",
     "a\x01\x07\x08\x7F"
     "b\033[201~",
     "ab", ""},
    {"keys inside are text, never keys", "x\033[Ay\033OP\033[15~z\033[201~", "xyz", ""},
    {"a second opening bracket is dropped", "a\033[200~b\033[201~", "ab", ""},
    {"invalid UTF-8 left out",
     "a\xC3(\x80\xFF\xE2\x82"
     "b\033[201~",
     "a(b", ""},
    {"overlong form left out",
     "a\xC0\xAF"
     "b\033[201~",
     "ab", ""},
    {"escape right before the bracket", "a\033\033[201~", "a", ""},
    {"a lone escape is left out, the text after it kept", "second\033line\033[201~", "secondline", ""},
    {"keys after the paste are left over", "p\033[201~q\033[A", "p", "q\033[A"},
    {"empty paste", "\033[201~", "", ""},
    // Terminal strings and C1 controls inside a paste are left out whole.
    {"OSC to BEL", "A\033]0;T\aB\033[201~", "AB", ""},
    {"OSC to ST", "A\033]8;;http://x\033\\B\033[201~", "AB", ""},
    {"DCS to ST, a BEL inside it", "A\033Pq#0;2\a;0\033\\B\033[201~", "AB", ""},
    {"SOS, PM and APC to ST", "A\033Xs\033\\B\033^p\033\\C\033_a\033\\D\033[201~", "ABCD", ""},
    {"C1 CSI in UTF-8",
     "A\xC2\x9B"
     "31mB\033[201~",
     "AB", ""},
    {"C1 OSC to BEL and C1 DCS to C1 ST",
     "A\xC2\x9D"
     "0;T\aB\xC2\x90q\xC2\x9C"
     "C\033[201~",
     "ABC", ""},
    {"C1 OSC to ESC \\",
     "A\xC2\x9D"
     "0;T\033\\B\033[201~",
     "AB", ""},
    {"other C1 controls alone",
     "A\xC2\x85"
     "B\xC2\x9C"
     "C\033[201~",
     "ABC", ""},
    {"an unended string ends with the paste", "A\033]0;title\033[201~x", "A", "x"},
};

TEST(KeyDecoder, PasteBodyFedWhole) {
  for (const PasteCase& c : kPasteCases) {
    PasteCollector paste;
    EXPECT_TRUE(paste.Feed(c.body)) << c.what;
    EXPECT_EQ(Hex(paste.text()), Hex(c.text)) << c.what;
    EXPECT_EQ(paste.remainder(), c.remainder) << c.what;
  }
}

TEST(KeyDecoder, PasteBodyFedByteByByteAndInSplitReads) {
  for (const PasteCase& c : kPasteCases) {
    // One byte a read: the bracket only counts once complete.
    PasteCollector single;
    std::size_t closed_at = 0;
    for (std::size_t i = 0; i < c.body.size(); ++i) {
      // Feed stands first in the condition so that it still runs once closed_at is set. The other
      // way round, the bytes after the bracket would never be fed and remainder() would stay
      // empty.
      if (single.Feed(c.body.substr(i, 1)) && closed_at == 0) closed_at = i + 1;
    }
    // For p ESC [ 201 ~ q ESC [ A that is 11 bytes less 4 left over, so the paste must close at
    // byte 7, neither earlier nor later.
    EXPECT_EQ(closed_at, c.body.size() - c.remainder.size()) << c.what;
    EXPECT_EQ(Hex(single.text()), Hex(c.text)) << c.what;
    EXPECT_EQ(single.remainder(), c.remainder) << c.what;
    // Every split into two reads.
    for (std::size_t cut = 1; cut < c.body.size(); ++cut) {
      PasteCollector two;
      const bool first = two.Feed(c.body.substr(0, cut));
      const bool second = two.Feed(c.body.substr(cut));
      EXPECT_TRUE(first || second) << c.what << ", cut at " << cut;
      EXPECT_EQ(Hex(two.text()), Hex(c.text)) << c.what << ", cut at " << cut;
      EXPECT_EQ(two.remainder(), c.remainder) << c.what << ", cut at " << cut;
    }
  }
}

TEST(KeyDecoder, PastesThatFollowOneAnotherInOneReadAreOnePaste) {
  // A complete opening bracket right after the closing one carries the same paste on, and both
  // brackets vanish from the text. Anything else, such as ESC [ A, closes the paste and is left in
  // the remainder.
  const PasteCase cases[] = {
      {"tab and a lone escape in the second paste", "hello\033[201~\033[200~ big\tworld\033!\033[201~",
       "hello big\tworld!", ""},
      {"three", "a\033[201~\033[200~b\033[201~\033[200~c\033[201~x", "abc", "x"},
      {"a key after the paste is not an opening bracket", "a\033[201~\033[A", "a", "\033[A"},
      {"nor is a near miss", "a\033[201~\033[201~", "a", "\033[201~"},
  };
  for (const PasteCase& c : cases) {
    PasteCollector paste;
    EXPECT_TRUE(paste.Feed(c.body)) << c.what;
    EXPECT_EQ(Hex(paste.text()), Hex(c.text)) << c.what;
    EXPECT_EQ(Hex(paste.remainder()), Hex(c.remainder)) << c.what;
  }
  // An opening bracket cut by the end of a read is waited for.
  PasteCollector split;
  EXPECT_FALSE(split.Feed("a\033[201~\033[2"));
  EXPECT_TRUE(split.Feed("00~b\033[201~"));
  EXPECT_EQ(split.text(), "ab");
  // When no more comes, the paste is over and the start of the bracket is left over.
  PasteCollector idle;
  EXPECT_FALSE(idle.Feed("a\033[201~\033[20"));
  idle.EndOfInput();
  EXPECT_TRUE(idle.finished());
  EXPECT_EQ(idle.text(), "a");
  EXPECT_EQ(Hex(idle.remainder()), Hex("\033[20"));
  // A read that ends with the closing bracket ends the paste there.
  PasteCollector exact;
  // Nothing is pending after the bracket, so there is no waiting as with the cut bracket above.
  // The opening bracket in the next read comes too late and goes to the remainder with the b after
  // it.
  EXPECT_TRUE(exact.Feed("a\033[201~"));
  EXPECT_TRUE(exact.Feed("\033[200~b"));
  EXPECT_EQ(exact.text(), "a");
  EXPECT_EQ(Hex(exact.remainder()), Hex("\033[200~b"));
}

TEST(KeyDecoder, X10MouseReports) {
  // An X10 report adds 32 to its values and counts cells from 1, so a column byte of 112 becomes
  // 112 - 33 = 79 and 255, the largest, gives 222. A position byte of 32 would be cell -1 and a
  // button byte of 31 lies under the offset; both are refused. With 32 taken off, button 3 is a
  // release, 32 marks motion, 64 the wheel, and 4 and 16 are modifiers that do not alter the
  // action.
  const struct {
    std::uint8_t button, column, row;
    std::optional<MouseReport> report;
  } cases[] = {
      {32, 33, 33, MouseReport{MouseAction::kPress, 0, 0}},           // left press at the top-left cell
      {35, 112, 57, MouseReport{MouseAction::kRelease, 79, 24}},      // release
      {64, 40, 40, MouseReport{MouseAction::kMove, 7, 7}},            // motion, the left button held
      {33, 40, 40, MouseReport{MouseAction::kOther, 7, 7}},           // middle press
      {34, 40, 40, MouseReport{MouseAction::kOther, 7, 7}},           // right press
      {96, 40, 40, MouseReport{MouseAction::kWheelUp, 7, 7}},         // a wheel notch up
      {97, 40, 40, MouseReport{MouseAction::kWheelDown, 7, 7}},       // and down
      {32 + 4 + 16, 40, 40, MouseReport{MouseAction::kPress, 7, 7}},  // Shift and Ctrl held
      {32, 255, 255, MouseReport{MouseAction::kPress, 222, 222}},     // the farthest cell
      {31, 40, 40, std::nullopt},
      {32, 32, 40, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeX10MouseReport(c.button, c.column, c.row), c.report)
        << int{c.button} << " " << int{c.column} << " " << int{c.row};
  }
}

TEST(KeyDecoder, SgrMouseReports) {
  // Here the values are decimal text without the offset of 32, so column 300 fits; cells still
  // count from 1, and 80;25 becomes 79, 24. The final byte tells press (M) from release (m), where
  // X10 uses a button value. A report needs exactly three filled fields and positions of at least
  // 1.
  const struct {
    const char* parameters;
    char final_byte;
    std::optional<MouseReport> report;
  } cases[] = {
      {"0;1;1", 'M', MouseReport{MouseAction::kPress, 0, 0}},
      {"0;80;25", 'm', MouseReport{MouseAction::kRelease, 79, 24}},
      {"32;300;200", 'M', MouseReport{MouseAction::kMove, 299, 199}},  // beyond X10's reach
      {"1;5;5", 'M', MouseReport{MouseAction::kOther, 4, 4}},          // middle press
      {"2;5;5", 'm', MouseReport{MouseAction::kOther, 4, 4}},          // right release
      {"64;5;5", 'M', MouseReport{MouseAction::kWheelUp, 4, 4}},       // a wheel notch up
      {"65;5;5", 'M', MouseReport{MouseAction::kWheelDown, 4, 4}},     // and down
      {"66;5;5", 'M', MouseReport{MouseAction::kOther, 4, 4}},         // wheel buttons 6 and 7 are not used
      {"16;5;5", 'M', MouseReport{MouseAction::kPress, 4, 4}},         // Ctrl held
      {"0;0;5", 'M', std::nullopt},
      {"0;5", 'M', std::nullopt},
      {"0;5;5;5", 'M', std::nullopt},
      {"0;;5", 'M', std::nullopt},
      {"0;5;5", 'x', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeSgrMouseReport(c.parameters, c.final_byte), c.report) << c.parameters << c.final_byte;
  }
}

TEST(KeyDecoder, PasteOpenUntilTheClosingBracket) {
  PasteCollector paste;
  // After ESC [ 20 either bracket is possible, so nothing can be decided yet. The next read turns
  // it into a second opening bracket, which is dropped, and then stops one byte short of the
  // closing one.
  EXPECT_FALSE(paste.Feed("abc\033[20"));
  EXPECT_FALSE(paste.Feed("0~def\033[201"));  // not closed before the final byte
  EXPECT_TRUE(paste.Feed("~"));
  EXPECT_EQ(paste.text(), "abcdef");
}

// The function given to the collector replaces UTF-8 decoding, and 0 from it means no character.
// Without it, E9 followed by t would be invalid UTF-8 and be left out.
TEST(KeyDecoder, PasteInASingleByteLocale) {
  // Latin-1: the byte is the code point.
  PasteCollector paste([](std::uint8_t byte) -> char32_t { return byte == 0xA4 ? 0 : byte; });
  EXPECT_TRUE(paste.Feed("\xE9t\xE9 \xA4\xB0\r\n\033[201~"));
  EXPECT_EQ(Hex(paste.text()), Hex("\x82t\x82 \xF8\r\n"));  // é, degree sign; 0xA4 has no character here
}

TEST(KeyDecoder, AHugePasteKeepsItsFirstMegabyte) {
  PasteCollector paste;
  const std::string block(64 * 1024, 'x');
  // Runs until at least one whole block more than kMaxText has been fed. The surplus is discarded,
  // but the paste stays open and the closing bracket must still be recognised after it.
  for (std::size_t fed = 0; fed < PasteCollector::kMaxText + block.size(); fed += block.size()) {
    EXPECT_FALSE(paste.Feed(block));
  }
  EXPECT_TRUE(paste.Feed("\033[201~tail"));
  EXPECT_EQ(paste.text().size(), PasteCollector::kMaxText);
  EXPECT_EQ(paste.remainder(), "tail");
}

struct EscapeCase {
  const char* what;
  // An empty element stands for no further input, as when the wait runs out.
  std::vector<std::optional<CursesInput>> following;  // fed in turn; the last one finishes
  std::optional<int> key;
  // An input that ended the wait without belonging to the sequence; it is given back so that it
  // can be decoded in its own right.
  std::optional<CursesInput> replay;
};

TEST(KeyDecoder, EscapeDelayComesFromEscdelayWhenItIsANumber) {
  // A whole decimal number from 0 to 10000 is taken; a sign, trailing letters, an empty string and
  // a number too large, even one beyond the range of a 32-bit int, fall back to the default.
  const std::pair<const char*, int> cases[] = {
      {nullptr, kDefaultEscapeDelayMs},
      {"", kDefaultEscapeDelayMs},
      {"300", 300},
      {"0", 0},
      {"10000", 10000},
      {"10001", kDefaultEscapeDelayMs},
      {"-5", kDefaultEscapeDelayMs},
      {"25ms", kDefaultEscapeDelayMs},
      {"99999999999", kDefaultEscapeDelayMs},
  };
  for (const auto& [value, delay] : cases) EXPECT_EQ(EscapeDelayMs(value), delay) << (value ? value : "(unset)");
  EXPECT_GE(kDefaultEscapeDelayMs, 150 + 25);  // a sequence whose bytes come 150 ms apart still arrives whole
}

TEST(KeyDecoder, WhatFollowsAnEscapeDecidesTheKey) {
  // A small o settles Alt+O at once, but a capital O may open an SS3 sequence, so it takes another
  // character or the end of input to decide. In the same way [ opens a CSI sequence, which runs to
  // its final byte: 1 ; 3 do not end it, A does. A digit or a key code right after Escape is no
  // part of a sequence, so Escape is the key and the other input is replayed.
  const EscapeCase cases[] = {
      {"Escape alone", {std::nullopt}, key::kEscape, std::nullopt},
      {"Alt+O", {Char('o')}, key::AltLetter('O'), std::nullopt},
      {"Alt+C", {Char('c')}, 302, std::nullopt},
      {"Alt+H", {Char('h')}, 291, std::nullopt},
      {"Alt+Shift+A", {Char('A')}, key::AltLetter('A'), std::nullopt},
      {"ESC O alone is Alt+O", {Char('O'), std::nullopt}, key::AltLetter('O'), std::nullopt},
      {"unknown SS3 sequence dropped", {Char('O'), Char('x')}, std::nullopt, std::nullopt},
      {"unknown CSI sequence dropped",
       {Char('['), Char('1'), Char(';'), Char('3'), Char('A')},
       std::nullopt,
       std::nullopt},
      {"unfinished CSI dropped", {Char('['), Char('2'), std::nullopt}, std::nullopt, std::nullopt},
      {"CSI cut short by a key", {Char('['), Code(KEY_UP)}, std::nullopt, Code(KEY_UP)},
      {"Escape, then a digit", {Char('1')}, key::kEscape, Char('1')},
      {"Escape, then Escape", {Char(27)}, key::kEscape, Char(27)},
      {"Escape, then a function key", {Code(KEY_F(1))}, key::kEscape, Code(KEY_F(1))},
  };
  for (const EscapeCase& c : cases) {
    EscapeFollower follower;
    for (std::size_t i = 0; i < c.following.size(); ++i) {
      const bool last = i + 1 == c.following.size();
      // Feed must return true at the last input and not before; an early true would mean that the
      // inputs after it were never needed.
      ASSERT_EQ(follower.Feed(c.following[i]), last) << c.what << ", input " << i;
    }
    EXPECT_EQ(follower.key(), c.key) << c.what;
    EXPECT_EQ(follower.replay(), c.replay) << c.what;
  }
}

struct MouseStep {
  MouseAction action;
  int x, y;  // terminal cell, 0-based
  std::optional<InputEvent> expected;
};

InputEvent Press(int c, int r) { return InputEvent::Mouse(EventKind::kMousePress, c, r); }
InputEvent Drag(int c, int r) { return InputEvent::Mouse(EventKind::kMouseDrag, c, r); }
InputEvent Release(int c, int r) { return InputEvent::Mouse(EventKind::kMouseRelease, c, r); }

TEST(KeyDecoder, MouseReportsBecomeGridEvents) {
  using A = MouseAction;
  struct Script {
    const char* what;
    // Terminal cell of the grid's upper left corner. A grid position is the cell less the origin
    // plus 1: with origin (10, 2), cell (21, 6) gives 21 - 10 + 1 = 12 and 6 - 2 + 1 = 5.
    int origin_x, origin_y;
    std::vector<MouseStep> steps;
  };
  // The grid is 80 by 25, so column 80 and row 25 counted from 0 lie outside. A press outside
  // starts nothing, hence no drag from the move after it. Once a press was inside, a move outside
  // gives no event but keeps the drag alive, while a release outside gives none and ends it; the
  // last move and release therefore pass without an event.
  const Script scripts[] = {
      {"click and drag at the origin",
       0,
       0,
       {{A::kPress, 4, 2, Press(5, 3)},
        {A::kMove, 6, 2, Drag(7, 3)},
        {A::kRelease, 6, 3, Release(7, 4)},
        {A::kMove, 8, 3, std::nullopt}}},
      {"motion without the button is not a drag", 0, 0, {{A::kMove, 1, 1, std::nullopt}}},
      {"corners of the grid",
       0,
       0,
       {{A::kPress, 79, 24, Press(80, 25)},
        {A::kRelease, 79, 24, Release(80, 25)},
        {A::kPress, 80, 24, std::nullopt},
        {A::kPress, 0, 25, std::nullopt}}},
      {"centred at (10, 2): offsets, and nothing outside",
       10,
       2,
       {{A::kPress, 9, 5, std::nullopt},
        {A::kMove, 12, 5, std::nullopt},
        {A::kPress, 10, 2, Press(1, 1)},
        {A::kMove, 95, 5, std::nullopt},
        {A::kMove, 21, 6, Drag(12, 5)},
        {A::kRelease, 95, 29, std::nullopt},
        {A::kMove, 21, 6, std::nullopt},
        {A::kRelease, 21, 6, std::nullopt}}},
      {"other buttons", 0, 0, {{A::kOther, 3, 3, std::nullopt}}},
  };
  for (const Script& script : scripts) {
    // Whether the button is down carries over from step to step, so a script needs its own tracker
    // and its steps must run in order.
    MouseTracker tracker;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
      const MouseStep& step = script.steps[i];
      EXPECT_EQ(tracker.Feed(step.action, step.x, step.y, script.origin_x, script.origin_y), step.expected)
          << script.what << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace tavro::platform
