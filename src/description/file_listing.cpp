/*
 * Formats files and their descriptions as entries for bulletin-board file lists.
 * FormatListingEntry first reduces the description to its listed lines with ListedLines, then
 * hands them to the layout for the chosen format; an empty list of lines makes each layout print
 * the no-description text instead. LocalDate and ListedFileAt supply the date and size that the
 * PCBoard layout shows.
 */
#include "description/file_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavro {
namespace {

constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kGap = 2;  // blanks between the DIR columns
// The continuation line's `|` stands in column 32, the text from 34.
constexpr std::size_t kContinuationBlanks = 31;

std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RightJustified(const std::string& text, std::size_t width) {
  // Text already as wide as the column is returned whole, never cut; the test also keeps the
  // unsigned subtraction from wrapping.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::vector<std::string> PcBoardLines(const ListingEntry& entry, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string first;
  // A name too wide for its column gets a line to itself, and the size, date and text follow on
  // the next line behind blanks, so the columns stay aligned.
  if (entry.name.size() > kPcBoardNameWidth) {
    out.push_back(entry.name);
    first = std::string(kPcBoardNameWidth, ' ');
  } else {
    first = PadTo(entry.name, kPcBoardNameWidth);
  }
  first += std::string(kGap, ' ') + RightJustified(PcBoardSize(entry.size), kPcBoardSizeWidth);
  first += std::string(kGap, ' ') + PcBoardDate(entry.date) + std::string(kGap, ' ');
  first += lines.empty() ? std::string(kNoDescriptionText) : lines.front();
  out.push_back(std::move(first));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line = std::string(kContinuationBlanks, ' ') + "|";
    // An empty line within the description leaves the bar alone, without a trailing blank.
    if (!lines[i].empty()) line += " " + lines[i];
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string> FilesBbsLines(const ListingEntry& entry, const std::vector<std::string>& lines,
                                       std::size_t name_width) {
  // The widest of three needs wins: the caller's name column, this entry's own name, and the
  // format's minimum column, less one because columns count from 1. With name_width 12, a name of
  // 20 characters needs an indent of at least 21, so a blank always parts name and text.
  const std::size_t indent = std::max({name_width + 1, entry.name.size() + 1, kFilesBbsMinimumColumn - 1});
  std::vector<std::string> out;
  out.push_back(PadTo(entry.name, indent) + (lines.empty() ? std::string(kNoDescriptionText) : lines.front()));
  for (std::size_t i = 1; i < lines.size(); ++i) out.push_back(std::string(indent, ' ') + lines[i]);
  return out;
}

std::string DescriptIonLine(const ListingEntry& entry, const std::vector<std::string>& lines) {
  // A name with a blank in it is quoted, as the first blank outside quotes is what parts the name
  // from the text.
  const bool quoted = entry.name.find(' ') != std::string::npos;
  std::string line = quoted ? "\"" + entry.name + "\"" : entry.name;
  line += ' ';
  if (lines.empty()) {
    line += kNoDescriptionText;
  } else {
    bool gap = false;
    bool first = true;
    for (const std::string& text : lines) {
      // Empty lines only set a flag, so a run of them gives one dash: "A", "", "", "B" becomes "A
      // - B", while "A", "B" becomes "A B".
      if (text.empty()) {
        gap = true;
        continue;
      }
      if (!first) line += gap ? " - " : " ";
      line += text;
      first = false;
      gap = false;
    }
  }
  // The limit covers the whole line, the name and its quotes included.
  if (line.size() > kDescriptIonLimit) line.resize(kDescriptIonLimit);
  return line;
}

}  // namespace

ListingDate LocalDate(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return {};
  // struct tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Result<ListedFile> ListedFileAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Status::Fail(std::strerror(errno), errno);
  return ListedFile{static_cast<std::uint64_t>(st.st_size), LocalDate(st.st_mtime)};
}

std::vector<std::string> ListedLines(const std::optional<DescriptionLineArray>& description) {
  std::vector<std::string> lines;
  if (!description) return lines;
  // Trimming comes first so that lines of nothing but blanks become empty and are dropped at both
  // ends below; between text lines they stay as empty strings.
  for (const DescriptionLine& line : *description) lines.emplace_back(WithoutTrailingBlanks(line.view()));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  const auto first_text = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
  lines.erase(lines.begin(), first_text);
  return lines;
}

std::string PcBoardSize(std::uint64_t bytes) {
  std::string text = std::to_string(bytes);
  if (text.size() <= kPcBoardSizeWidth) return text;
  // Each unit 1,024 times the last; the figure rounded up, so a size is
  // never shown smaller than it is, and at most six digits with the letter.
  constexpr std::uint64_t kLargestFigure = 999999;
  std::uint64_t unit = 1;
  for (const char letter : {'K', 'M', 'G', 'T', 'P'}) {
    unit *= 1024;
    // Adding one for a remainder rounds up without the overflow that adding unit - 1 to a size
    // near 2^64 would risk. For 12,345,678 bytes the K figure is 12,056 with 334 bytes over, so
    // 12057K.
    const std::uint64_t figure = bytes / unit + (bytes % unit != 0 ? 1 : 0);
    if (figure <= kLargestFigure) return std::to_string(figure) + letter;
  }
  return std::to_string(bytes / unit + 1) + 'P';  // not reached: 2^64 bytes are 16,384P
}

std::string PcBoardDate(const ListingDate& date) {
  char text[16];
  // The remainders keep each part of an ordinary date to two digits, which makes the text exactly
  // the eight characters copied below: 5 March 2024 gives "03-05-24".
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", date.month % 100, date.day % 100, date.year % 100);
  return std::string(text, kDateWidth);
}

std::vector<std::string> FormatListingEntry(const ListingEntry& entry, ListingFormat format, std::size_t name_width) {
  const std::vector<std::string> lines = ListedLines(entry.description);
  switch (format) {
    case ListingFormat::kPcBoard: return PcBoardLines(entry, lines);
    case ListingFormat::kFilesBbs: return FilesBbsLines(entry, lines, name_width);
    // This format has one line per file, so the result is a list of one.
    case ListingFormat::kDescriptIon: return {DescriptIonLine(entry, lines)};
  }
  return {};
}

}  // namespace tavro
