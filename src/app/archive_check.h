#pragma once
// What an archive holds of description files and comment, read without
// changing a byte, and whether its description keeps the rules: the facts
// behind `tavro check` and `tavro add --keep-existing`.
//
// A description is an entry named FILE_ID.DIZ or DESC.SDI in any letter
// case. Each one is read (bounded) and checked by the description files'
// own reader; an archive keeps the rules when it holds at least one, every
// one of them can be read and keeps the rules, and no name occurs in two
// letter cases.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_check.h"

namespace tavro {

struct DescriptionEntryCheck {
  std::string name;             // as stored (letters of FILE_ID.DIZ or DESC.SDI, in its case)
  std::string_view usual_name;  // FILE_ID.DIZ or DESC.SDI
  std::uint64_t size = 0;       // uncompressed, as the directory gives it
  bool encrypted = false;
  std::string error;  // why the entry could not be read; "" when it was
  DescriptionCheck text;
};

struct ArchiveCheck {
  enum class Verdict { kOk, kNoDescription, kBreaksRules, kNotAZip, kUnreadable };

  std::string archive;                              // the file read
  std::string given;                                // the name as given, when it differs from `archive`
  std::string error;                                // the archive could not be read: the ZIP engine's reason
  std::vector<DescriptionEntryCheck> descriptions;  // in directory order
  std::vector<std::string> in_folders;              // FILE_ID.DIZ / DESC.SDI entries in a folder, as stored
  std::optional<std::string> comment;               // the archive comment, when it has one

  Verdict verdict() const;
  // The rules broken, each naming its entry ("FILE_ID.DIZ has line 3 over 45
  // characters", "2 entries named FILE_ID.DIZ in different letter cases").
  std::vector<std::string> Breaches() const;
  // The one-line report of `tavro check`, without a line end:
  //   GAME.ZIP: ok; FILE_ID.DIZ (5 lines), comment (120 bytes, ANSI escapes)
  //   OLD.ZIP: breaks the rules: FILE_ID.DIZ has LF-only line ends; FILE_ID.DIZ (3 lines), no comment
  std::string Line() const;
  // The same as one JSON object on one line, with "version": 1 (see
  // kCheckJsonVersion).
  std::string Json() const;
  // "FILE_ID.DIZ, DESC.SDI": the descriptions held, as stored.
  std::string DescriptionNames() const;
};

// The version of the JSON objects of `tavro check --json`: raised when a key
// changes its meaning or goes, not when one is added.
inline constexpr int kCheckJsonVersion = 1;

// Reads `path` and every description in it. Never fails: what cannot be
// read is part of the result.
ArchiveCheck CheckArchive(const std::string& path);

// A JSON string as the reports write names: valid UTF-8 kept, controls
// escaped, any other byte as U+FFFD.
std::string JsonText(std::string_view text);

// Whether `bytes` hold an ANSI escape (ESC [).
bool HoldsAnsiEscape(std::string_view bytes);

// A description entry is read up to this size; a larger one is refused.
inline constexpr std::size_t kDescriptionEntryLimit = std::size_t{1} << 20;

}  // namespace tavro
