/*
 * Converts between UTF-8 bytes and code points by way of the lead byte, which fixes the sequence's
 * length, its first bits and the smallest value it may encode.
 */
#include "platform/utf8.h"

namespace tavro::platform {
namespace {

struct Lead {
  std::size_t length = 0;  // 0: not a lead byte
  char32_t bits = 0;
  char32_t minimum = 0;  // the smallest code point of that length
};

// Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up match no pattern and get length 0.
Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, byte, 0};
  if ((byte & 0xE0) == 0xC0) return {2, static_cast<char32_t>(byte & 0x1F), 0x80};
  if ((byte & 0xF0) == 0xE0) return {3, static_cast<char32_t>(byte & 0x0F), 0x800};
  if ((byte & 0xF8) == 0xF0) return {4, static_cast<char32_t>(byte & 0x07), 0x10000};
  return {};
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::optional<Utf8Sequence> DecodeUtf8At(std::string_view text, std::size_t at) {
  const Lead lead = LeadOf(static_cast<unsigned char>(text[at]));
  // Checked before the loop, which could otherwise read past the end of `text`.
  if (lead.length == 0 || at + lead.length > text.size()) return std::nullopt;
  char32_t c = lead.bits;
  for (std::size_t k = 1; k < lead.length; ++k) {
    if (!IsContinuation(text[at + k])) return std::nullopt;
    // Each continuation byte adds six bits: E2 80 A6 gives 0x2, then 0x80, then 0x2026.
    c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
  if (c < lead.minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Utf8Sequence{c, lead.length};
}

// Looks at the byte pattern only: a final E2 80 is cut short, while E2 41 is simply invalid.
bool IsUtf8CutShort(std::string_view text, std::size_t at) {
  const Lead lead = LeadOf(static_cast<unsigned char>(text[at]));
  if (lead.length < 2 || at + lead.length <= text.size()) return false;
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (!IsContinuation(text[k])) return false;
  }
  return true;
}

// Expects `c` to be at most 0x10FFFF. U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace tavro::platform
