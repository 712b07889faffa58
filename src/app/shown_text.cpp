/*
 * Escapes text in one left-to-right pass. ShownText sorts by the byte at hand: ASCII is settled on
 * the spot, while a higher byte is copied only as part of a whole sequence that PrintableSequence
 * accepts. A rejected byte is escaped alone and the scan resumes at the next one, so bad input
 * never stops it.
 */
#include "app/shown_text.h"

#include <cstdint>
#include <optional>

#include "platform/utf8.h"

namespace tavro {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

void AppendControl(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a': out += "\\a"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\v': out += "\\v"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    case 0x1B: out += "\\e"; break;
    default: AppendHex(out, byte); break;
  }
}

// The length of the valid UTF-8 sequence at text[at] that is not a C1
// control, or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const std::optional<platform::Utf8Sequence> sequence = platform::DecodeUtf8At(text, at);
  // A C1 control can be valid UTF-8: U+009B is the bytes C2 9B, which come out as "\xc2\x9b".
  if (!sequence || (sequence->code_point >= 0x80 && sequence->code_point <= 0x9F)) return 0;
  return sequence->length;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendControl(out, byte);
      ++i;
    } else if (byte == '\\') {
      // Doubled so that a backslash in the text cannot be mistaken for the start of an escape.
      out += "\\\\";
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
    } else if (const std::size_t length = PrintableSequence(text, i); length != 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      AppendHex(out, byte);
      ++i;
    }
  }
  return out;
}

}  // namespace tavro
