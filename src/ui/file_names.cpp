/*
 * Matches names against masks, splits and orders them, packs them into a list and picks the name a
 * dialog returns. Splitting at the last dot serves two sides: matching asks it whether a name has
 * an extension, and comparison takes its sort parts from it. Sorting a list calls that comparison,
 * which folds case through the same table as the matching. The free functions keep no state; a
 * list owns one character buffer, to which its entries refer by offset.
 */
#include "ui/file_names.h"

#include <algorithm>
#include <array>

#include "platform/os/directory.h"

namespace tavro::ui {
namespace {

constexpr std::array<unsigned char, 256> kUpper = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
  }
  return table;
}();

// A plain char can be negative, so without the cast a byte above 127 could index before the table.
unsigned char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

int CompareWithoutCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = Upper(a[i]);
    const unsigned char y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Glob matching with one point of return for the last "*": linear for the
// masks people type.
bool GlobMatches(std::string_view mask, std::string_view name) {
  std::size_t m = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || Upper(mask[m]) == Upper(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries again: with "a*b" and "acab" it takes
      // nothing, then "c", then "ca", after which the final "b" matches.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool IsMask(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

ParsedMask ParseMask(std::string_view text) {
  ParsedMask parsed;
  const std::size_t slash = text.find_last_of('/');
  std::string_view name = text;
  if (slash != std::string_view::npos) {
    std::string_view directory = text.substr(0, slash);
    while (!directory.empty() && directory.back() == '/') directory.remove_suffix(1);
    parsed.directory = directory.empty() ? "/" : std::string(directory);
    name = text.substr(slash + 1);
  }
  parsed.name = name.empty() ? "*.*" : std::string(name);
  return parsed;
}

bool MaskMatches(std::string_view mask, std::string_view name) {
  if (GlobMatches(mask, name)) return true;
  // "makefile" fails "*.*" for want of a dot, then passes the shortened mask "*".
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && !SplitName(name).has_dot) {
    return GlobMatches(mask.substr(0, mask.size() - 2), name);
  }
  return false;
}

SplitFileName SplitName(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  // A dot at position 0 splits nothing, so ".profile" is all stem, while ".a.b" gives ".a" and
  // "b".
  if (dot == std::string_view::npos || dot == 0) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

int CompareFileNames(std::string_view a, std::string_view b, FileSortKey key) {
  int order = 0;
  if (key != FileSortKey::kNone) {
    const SplitFileName x = SplitName(a);
    const SplitFileName y = SplitName(b);
    if (key == FileSortKey::kName) {
      order = CompareWithoutCase(x.stem, y.stem);
      if (order == 0) order = CompareWithoutCase(x.extension, y.extension);
    } else {
      order = CompareWithoutCase(x.extension, y.extension);
      if (order == 0) order = CompareWithoutCase(x.stem, y.stem);
    }
  }
  // The byte order settles ties such as "A.c" and "a.c"; std::sort is not stable, so without it
  // their order would be unspecified. Only identical names give 0.
  if (order == 0) order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void NameList::Clear() {
  chars_.clear();
  entries_.clear();
}

void NameList::Add(std::string_view name) {
  // The offset is the buffer's size before the append, so this must come first; being 32 bits
  // wide, it needs the buffer to stay below 4 GiB.
  entries_.push_back({static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(name.size())});
  chars_.append(name);
}

// The index must be below size(). The view points into the buffer, so it must not be used after a
// later Add or Clear; Sort moves only the entries.
std::string_view NameList::operator[](std::size_t index) const {
  const Entry& entry = entries_[index];
  return std::string_view(chars_).substr(entry.offset, entry.length);
}

void NameList::Sort(FileSortKey key, SortDirection direction) {
  const bool descending = direction == SortDirection::kDescending;
  if (key == FileSortKey::kNone) {
    if (descending) std::reverse(entries_.begin(), entries_.end());
    return;
  }
  const std::string_view chars(chars_);
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& x, const Entry& y) {
    const int order = CompareFileNames(chars.substr(x.offset, x.length), chars.substr(y.offset, y.length), key);
    return descending ? order > 0 : order < 0;
  });
}

std::size_t NameList::BytesHeld() const { return chars_.capacity() + entries_.capacity() * sizeof(Entry); }

std::string ChosenFileName(std::string_view name_box_text, std::string_view directory,
                           std::optional<std::string_view> highlighted_file) {
  if (!name_box_text.empty() && !IsMask(name_box_text)) return std::string(name_box_text);
  if (!highlighted_file) return {};
  return platform::JoinPath(directory, *highlighted_file);
}

}  // namespace tavro::ui
