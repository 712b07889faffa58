// libFuzzer target: the description editor's text model on arbitrary
// starting texts and key sequences. After every operation the ten lines must
// hold at most 45 characters each, the cursor must stand on the text and in
// the view, and the characters must be those the key made, in order, less
// what was lost at the end of line 10.
//
//   text_model_fuzz -max_total_time=300 CORPUS_DIR
//
// Input: a byte for the number of visible rows, then for each of the ten
// lines a length byte (taken modulo 46) and that many bytes of text, then one
// byte per operation: 0-15 a key of the control, 16-17 a click on the line
// and column given by the next two bytes (out of range ones included), 18
// Ctrl+Z, 19 Ctrl+Y, 20-21 a paste of as many of the following bytes as the
// next byte says (taken modulo 64), 22-31 a typed blank, 32-255 that
// character typed. Undo, redo and pastes are checked against the invariants
// only; undo followed by redo must give back the state before them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "description/line_ends.h"
#include "description/text_model.h"
#include "platform/key_codes.h"

namespace {

using tavro::TextModel;

constexpr int kKeys[16] = {tavro::key::kEnter,    tavro::key::kBackspace, tavro::key::kDelete, tavro::key::kLeft,
                           tavro::key::kRight,    tavro::key::kUp,        tavro::key::kDown,   tavro::key::kHome,
                           tavro::key::kEnd,      tavro::key::kPgUp,      tavro::key::kPgDn,   tavro::key::kCtrlPgUp,
                           tavro::key::kCtrlPgDn, tavro::key::kInsert,    tavro::key::kTab,    tavro::key::kF10};

std::string Joined(const TextModel& model) {
  std::string s;
  for (int i = 1; i <= 10; ++i) s += model.Line(i);
  return s;
}

std::string NonBlank(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c != ' ') s += c;
  }
  return s;
}

void Check(const TextModel& model, const tavro::DescriptionLineArray& lines) {
  for (int i = 1; i <= 10; ++i) {
    if (model.Line(i).size() > 45 || lines[static_cast<std::size_t>(i - 1)].size() > 45) __builtin_trap();
  }
  const tavro::EditCursor c = model.cursor();
  if (c.line < 1 || c.line > 10) __builtin_trap();
  if (c.column < 1 || c.column > static_cast<int>(model.Line(c.line).size()) + 1) __builtin_trap();
  if (c.line < c.view_top || c.line >= c.view_top + model.visible_rows() || c.view_top < 1 || c.view_top > 10) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto next = [&]() -> int { return at < size ? data[at++] : 0; };
  const int rows = 1 + next() % 10;
  tavro::DescriptionLineArray lines{};
  for (tavro::DescriptionLine& line : lines) {
    const int length = next() % 46;
    std::string text;
    for (int i = 0; i < length && at < size; ++i) text += static_cast<char>(next());
    line.Assign(text);
  }
  // Ends as a file read gives them, then soft ones at random where the
  // lines could have been wrapped.
  tavro::DescriptionLineEndArray ends = tavro::LineEndsAsRead(lines);
  const int soft_mask = next() | (next() << 8);
  for (int i = 0; i < 9; ++i) {
    if ((soft_mask >> i) & 1) ends[static_cast<std::size_t>(i)] = tavro::LineEnd::kSoft;
  }
  tavro::EditHistory history;
  TextModel model(lines, ends, history, rows);
  model.RewrapAll();
  Check(model, lines);
  while (at < size) {
    const int op = next();
    const tavro::EditCursor c = model.cursor();
    std::size_t offset = static_cast<std::size_t>(c.column - 1);
    for (int i = 1; i < c.line; ++i) offset += model.Line(i).size();
    const bool past_end = c.column > static_cast<int>(model.Line(c.line).size());
    std::string expected = Joined(model);
    // A change removes the untouched prompt first: the text is not followed then.
    const bool prompt = model.Line(1) == tavro::kDefaultFirstLine;
    if (op < 16) {
      const int code = kKeys[op];
      model.HandleKey(code);
      if (code == tavro::key::kDelete && !past_end) expected.erase(offset, 1);
      if (code == tavro::key::kBackspace && c.column > 1) expected.erase(offset - 1, 1);
    } else if (op < 18) {
      const int line = next() - 128;
      const int column = next() - 128;
      model.MoveTo(line, column);
    } else if (op < 22) {
      if (op == 18) model.Undo();
      if (op == 19) model.Redo();
      if (op >= 20) {
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(next() % 64), size - at);
        model.Paste(std::string_view(reinterpret_cast<const char*>(data) + at, length));
        at += length;
      }
      Check(model, lines);
      if (model.CanUndo()) {
        std::string text_before = Joined(model);
        const tavro::EditCursor cursor_before = model.cursor();
        model.Undo();
        Check(model, lines);
        model.Redo();
        if (Joined(model) != text_before || !(model.cursor() == cursor_before)) __builtin_trap();
      }
      continue;
    } else {
      const char typed = op < 32 ? ' ' : static_cast<char>(op);
      const bool insert = model.mode() == tavro::TypingMode::kInsert;
      model.Type(static_cast<std::uint8_t>(typed));
      if (c.line == 10 && c.column > 45) {
        // nothing can be typed there
      } else if (insert || past_end) {
        expected.insert(offset, 1, typed);
      } else {
        expected[offset] = typed;
      }
    }
    Check(model, lines);
    if (prompt) continue;
    // Nothing but padding blanks goes without the bell, and what stays is
    // the text as typed, in its order.
    const std::string after = NonBlank(Joined(model));
    expected = NonBlank(expected);
    if (after.size() > expected.size() || expected.compare(0, after.size(), after) != 0) __builtin_trap();
    if (!model.LostText() && after != expected) __builtin_trap();
  }
  // Leaving the control stores the working copy: the lines then hold what was shown.
  model.Store();
  for (int i = 1; i <= 10; ++i) {
    if (lines[static_cast<std::size_t>(i - 1)].view() != model.Line(i)) __builtin_trap();
  }
  return 0;
}
