#pragma once
// A text with a fixed maximum length. Longer values are cut to the maximum,
// never rejected: every text the program keeps (description lines, file
// names, titles, command tails) follows that rule.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavro {

template <std::size_t MaxLength>
class BoundedText {
 public:
  static constexpr std::size_t kMaxLength = MaxLength;

  BoundedText() = default;
  BoundedText(std::string_view text) { Assign(text); }                    // NOLINT: implicit on purpose
  BoundedText(const char* text) : BoundedText(std::string_view(text)) {}  // NOLINT

  void Assign(std::string_view text) { text_.assign(text.substr(0, std::min(text.size(), MaxLength))); }
  void Clear() { text_.clear(); }

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t i) const { return text_[i]; }

  friend bool operator==(const BoundedText& a, const BoundedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const BoundedText& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const BoundedText& a, const char* b) { return a.text_ == b; }

 private:
  std::string text_;
};

}  // namespace tavro
