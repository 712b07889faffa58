#pragma once
// The file listings a BBS shows and imports, built from an archive's
// description: PCBoard's DIR form (read by most later BBS packages as
// "PCBoard style"), the older FILES.BBS form and 4DOS's DESCRIPT.ION. One
// formatter for `tavro list` and the editor's preview, so the two can never
// lay the columns out differently.
//
// Text is code page 437 throughout: one byte is one column. Lines come
// without their line ends; the caller ends them (CR LF in a listing file).
//
// The description's lines, as the listing takes them: the blanks at the
// end of each line are left out, the empty lines before the first text line
// and after the last are left out, and an empty line between text lines is
// kept (a `|` line with no text in PCBoard's form, a paragraph gap in
// DESCRIPT.ION's). A description with no text lists as "(no description)".
//
// PCBoard DIR, columns counted from 1:
//   1-12   the file's name, left-justified; a longer name stands alone on
//          the first line and the entry's fields start on the next
//   15-21  the size, right-justified: bytes, or where they do not fit the
//          kilobytes with K (up to 999999K), then the megabytes with M
//          (then G, T, P), rounded up
//   24-31  the date, MM-DD-YY
//   34-78  the first description line
// and each further line as 31 blanks, `|`, a blank and the text from
// column 34 (31 blanks and `|` alone for an empty line).
//
// FILES.BBS: the name padded to the description's column, then the first
// line; each further line indented to that column (blanks only for an
// empty line). The column is the longest name of the listing + 1, at least
// 13 (an 8.3 name and a blank), so importers that take indented lines as
// continuations read them.
//
// DESCRIPT.ION: one line per file, the name (in double quotes when it holds
// a blank), a blank, and the description's lines joined with single
// blanks, a paragraph gap as " - "; the line is cut to 4,096 bytes.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/program_state.h"
#include "state/status.h"

namespace tavro {

enum class ListingFormat { kPcBoard, kFilesBbs, kDescriptIon };

struct ListingDate {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
};

struct ListingEntry {
  std::string name;  // code page 437, one byte a column
  std::uint64_t size = 0;
  ListingDate date;
  // None, or all lines empty: "(no description)".
  std::optional<DescriptionLineArray> description;
};

inline constexpr std::string_view kNoDescriptionText = "(no description)";
inline constexpr std::size_t kPcBoardNameWidth = 12;
inline constexpr std::size_t kPcBoardSizeWidth = 7;
inline constexpr std::size_t kPcBoardDescriptionColumn = 34;
inline constexpr std::size_t kFilesBbsMinimumColumn = 14;  // 13 columns before the description
inline constexpr std::size_t kDescriptIonLimit = 4096;

// The local date of a moment (the time zone as TZ gives it).
ListingDate LocalDate(std::time_t moment);

struct ListedFile {
  std::uint64_t size = 0;
  ListingDate date;  // of its last modification
};
// The size and date of the file at `path` (a symbolic link followed); fails
// with the system's reason.
Result<ListedFile> ListedFileAt(const std::string& path);

// The lines a listing shows of a description (see above): none when it
// holds no text.
std::vector<std::string> ListedLines(const std::optional<DescriptionLineArray>& description);

// The size in at most 7 columns: "1234567", "9766K", "1000M".
std::string PcBoardSize(std::uint64_t bytes);
// "MM-DD-YY".
std::string PcBoardDate(const ListingDate& date);

// The entry's lines in `format`. `name_width` is the longest name of the
// whole listing (FILES.BBS only; the entry's own name is used when larger).
std::vector<std::string> FormatListingEntry(const ListingEntry& entry, ListingFormat format,
                                            std::size_t name_width = 0);

}  // namespace tavro
