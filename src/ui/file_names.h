#pragma once
// File names as the file dialog handles them: masks with "*" and "?"
// (matched without regard to case, optionally led by a directory part),
// the order of the file list, the compact list of names it keeps, and the
// rule that turns the dialog's state into the chosen name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::ui {

// True when the text holds "*" or "?": a mask rather than a name.
bool IsMask(std::string_view text);

// A mask split at its last "/": the directory part (empty when there is
// none; trailing "/" dropped except for the root "/") and the name part
// ("*.*" when empty).
struct ParsedMask {
  std::string directory;
  std::string name;
  friend bool operator==(const ParsedMask&, const ParsedMask&) = default;
};
ParsedMask ParseMask(std::string_view text);

// Whether `name` matches `mask`: "*" any run of characters, "?" any one
// character, letters compared without regard to (ASCII) case. As on DOS, a
// mask ending in ".*" also takes names that have no extension ("*.*" is
// every name).
bool MaskMatches(std::string_view mask, std::string_view name);

// A name split at its last "." into the stem before it and the extension
// after it (empty when there is no "."). A leading "." (a hidden file's
// mark) belongs to the stem.
struct SplitFileName {
  std::string_view stem;
  std::string_view extension;
  bool has_dot = false;
};
SplitFileName SplitName(std::string_view name);

enum class FileSortKey {
  kName,       // by name, then by extension
  kExtension,  // by extension, then by name
  kNone,       // in the order the directory holds them
};
enum class SortDirection { kAscending, kDescending };

// Orders two names without regard to case by the key; names that differ
// only in case are ordered by their bytes. Negative, 0 or positive.
int CompareFileNames(std::string_view a, std::string_view b, FileSortKey key);

// Names kept back to back in one buffer with a small index, so that a list
// of many names costs little more than their characters.
class NameList {
 public:
  void Clear();
  void Add(std::string_view name);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::string_view operator[](std::size_t index) const;
  void Sort(FileSortKey key, SortDirection direction);
  // Bytes held (characters and index), for measurements.
  std::size_t BytesHeld() const;

 private:
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string chars_;
  std::vector<Entry> entries_;
};

// The name the dialog hands back: the name box's text as it stands when it
// is not empty and holds no "*" or "?"; otherwise the dialog's directory
// joined with the highlighted file (nothing highlighted: the empty text).
std::string ChosenFileName(std::string_view name_box_text, std::string_view directory,
                           std::optional<std::string_view> highlighted_file);

}  // namespace tavro::ui
