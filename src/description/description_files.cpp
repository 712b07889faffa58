#include "description/description_files.h"

#include <array>
#include <optional>

#include "platform/text_file.h"

namespace tavro {
namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kEndOfText = 0x1A;

}  // namespace

bool DescriptionTextReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (ended_) return false;
    if (after_cr_) {
      after_cr_ = false;
      if (c == kLf) continue;
    }
    if (c == kEndOfText) {
      ended_ = true;
    } else if (c == kCr) {
      lines_[static_cast<std::size_t>(line_index_)].Assign(current_);
      current_.clear();
      after_cr_ = true;
      if (++line_index_ == kDescriptionLineCount) ended_ = true;
    } else if (current_.size() < kDescriptionLineLength) {
      current_.push_back(c);
    }
  }
  return !ended_;
}

DescriptionLineArray DescriptionTextReader::Finish() {
  // The text line in progress when the text ends is the last one read.
  if (line_index_ < kDescriptionLineCount) {
    lines_[static_cast<std::size_t>(line_index_)].Assign(current_);
    current_.clear();
  }
  return lines_;
}

DescriptionLineArray ReadDescriptionText(std::string_view bytes) {
  DescriptionTextReader reader;
  reader.Feed(bytes);
  return reader.Finish();
}

std::string FormatDescriptionText(const DescriptionLineArray& lines) {
  std::string text;
  for (const DescriptionLine& line : lines) {
    if (line.empty()) continue;
    text += line.view();
    text += "\r\n";
  }
  return text;
}

void SetDefaultFirstLine(ProgramState& state) { state.DescriptionLines[0].Assign(kDefaultFirstLine); }

void LoadDescriptionFile(ProgramState& state) {
  std::optional<std::string> name = platform::FindDirectoryEntry(kDizFileName);
  if (!name) name = platform::FindDirectoryEntry(kSdiFileName);
  if (!name) return;

  platform::ReadOnlyFile file(*name);
  DescriptionTextReader reader;
  // Ten lines of 45 characters need little; the rest of a long file is
  // never read.
  std::array<char, 512> buffer;
  for (;;) {
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n == 0 || !reader.Feed(std::string_view(buffer.data(), n))) break;
  }
  file.Close();
  state.DescriptionLines = reader.Finish();
}

void WriteDescriptionFiles(ProgramState& state) {
  if (state.ProcessAborted == 1) return;
  const ProcessOptionFlags& options = state.ProcessOptions;
  if (options.UseDizFormat != 0) WriteDescriptionFile(state, kDizFileName);
  if (options.UseSdiFormat != 0) WriteDescriptionFile(state, kSdiFileName);
  if (options.UseDizFormat == 0 && options.UseSdiFormat == 0) WriteDescriptionFile(state, kDizFileName);
}

void WriteDescriptionFile(const ProgramState& state, std::string_view file_name) {
  const std::string name = platform::FindDirectoryEntry(file_name).value_or(std::string(file_name));
  platform::ReplaceFileContents(name, FormatDescriptionText(state.DescriptionLines));
}

}  // namespace tavro
