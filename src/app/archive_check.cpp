/*
 * Collects what an archive holds of description entries, copies of them in folders and a comment,
 * then words that record as one report line or one JSON object. CheckArchive hands a path of
 * another format to that format's checker; otherwise it opens the ZIP, picks the matching entries
 * and reads those that are not encrypted. A failure is stored in the record instead of ending the
 * check. The verdict is not stored: each call works it out from the error, the descriptions and
 * Breaches, so the record must be filled before a report is asked for.
 */
#include "app/archive_check.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/other_format_check.h"
#include "app/shown_text.h"
#include "archive/zip/zip_entry_reader.h"
#include "archive/zip/zip_format.h"
#include "description/description_files.h"
#include "platform/utf8.h"

namespace tavro {
namespace {

// The separator goes in once some text has gathered, so an empty first part would get none after
// it. JSON lists are unaffected, because their parts are quoted strings or numbers and so never
// empty.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// These code points take two bytes in UTF-8 (U+009B is C2 9B), so the single-byte tests in
// JsonString cannot catch them and the decoded value has to be tested.
bool IsC1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// A JSON string: valid UTF-8 kept, controls (C1 included) escaped, any
// other byte (a name in another encoding) as U+FFFD.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  const auto escape = [&out](char32_t c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
    out += escaped;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      escape(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::optional<platform::Utf8Sequence> sequence = platform::DecodeUtf8At(text, i)) {
      if (IsC1(sequence->code_point)) {
        escape(sequence->code_point);
      } else {
        out.append(text.substr(i, sequence->length));
      }
      // A decoded sequence moves the index by its whole length and skips the single step at the
      // end of the loop; taking both would swallow the byte after it.
      i += sequence->length;
      continue;
    } else {
      out += "\\ufffd";
    }
    ++i;
  }
  return out + "\"";
}

// Uses the same decoder and the same steps as JsonString, so JsonName writes null for the bytes
// exactly when JsonString had nothing to replace.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (const std::optional<platform::Utf8Sequence> sequence = platform::DecodeUtf8At(text, i)) {
      i += sequence->length;
    } else {
      return false;
    }
  }
  return true;
}

// A JSON string, and beside it under `key`_bytes the bytes as lower-case hex
// when they are not valid UTF-8 (null when they are), so that a name in
// another encoding can be mapped back to its file.
std::string JsonName(std::string_view key, std::string_view text) {
  std::string json = "\"" + std::string(key) + "\":" + JsonString(text) + ",\"" + std::string(key) + "_bytes\":";
  if (IsValidUtf8(text)) return json + "null";
  static constexpr char kHex[] = "0123456789abcdef";
  json += '"';
  for (const char c : text) {
    // Plain char may be signed; without the cast, byte 81 could shift to a negative index into the
    // digit table. As unsigned it gives 8 and then 1.
    const auto byte = static_cast<unsigned char>(c);
    json += kHex[byte >> 4];
    json += kHex[byte & 0x0F];
  }
  return json + '"';
}

// Zero stands for "no such line" in the fields passed here, and null keeps a reader of the JSON
// from taking it for a line number.
std::string JsonNumberOrNull(int value) { return value == 0 ? "null" : std::to_string(value); }

std::string JsonStrings(const std::vector<std::string>& items) {
  std::vector<std::string> quoted;
  for (const std::string& item : items) quoted.push_back(JsonString(item));
  return "[" + Join(quoted, ",") + "]";
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a verdict is added.
std::string_view VerdictText(ArchiveCheck::Verdict verdict) {
  switch (verdict) {
    case ArchiveCheck::Verdict::kOk: return "ok";
    case ArchiveCheck::Verdict::kNoDescription: return "no description";
    case ArchiveCheck::Verdict::kBreaksRules: return "breaks the rules";
    case ArchiveCheck::Verdict::kNotAZip: return "not a ZIP archive";
    case ArchiveCheck::Verdict::kUnreadable: return "cannot be read";
  }
  return "";
}

// These are the values that programs read from the JSON, kept apart from VerdictText so that the
// wording for people can change without breaking them.
std::string_view VerdictKey(ArchiveCheck::Verdict verdict) {
  switch (verdict) {
    case ArchiveCheck::Verdict::kOk: return "ok";
    case ArchiveCheck::Verdict::kNoDescription: return "no-description";
    case ArchiveCheck::Verdict::kBreaksRules: return "breaks-rules";
    case ArchiveCheck::Verdict::kNotAZip: return "not-a-zip";
    case ArchiveCheck::Verdict::kUnreadable: return "unreadable";
  }
  return "";
}

// "FILE_ID.DIZ (5 lines, ANSI escapes in line 2)"
std::string Holding(const DescriptionEntryCheck& entry) {
  // Encryption and errors are tested before the text facts, because CheckArchive leaves entry.text
  // at its defaults for such an entry and its line count would mean nothing.
  if (entry.encrypted) return entry.name + " (encrypted)";
  if (!entry.error.empty()) return entry.name + " (unreadable)";
  const int lines = entry.text.text_lines;
  std::vector<std::string> facts = {std::to_string(lines) + (lines == 1 ? " line" : " lines")};
  for (std::string& note : entry.text.Notes()) facts.push_back(std::move(note));
  return entry.name + " (" + Join(facts, ", ") + ")";
}

std::string CommentHolding(const std::optional<std::string>& comment) {
  if (!comment) return "no comment";
  std::string text = "comment (" + std::to_string(comment->size()) + (comment->size() == 1 ? " byte" : " bytes");
  if (HoldsAnsiEscape(*comment)) text += ", ANSI escapes";
  return text + ")";
}

std::string DescriptionJson(const DescriptionEntryCheck& entry) {
  const bool read = !entry.encrypted && entry.error.empty();
  const DescriptionCheck& text = entry.text;
  // The object is left open here; both the unread and the read branch below add the same remaining
  // keys and the closing brace, so a new key has to go into both.
  std::string json = "{" + JsonName("name", entry.name) + ",\"size\":" + std::to_string(entry.size) +
                     ",\"encrypted\":" + (entry.encrypted ? "true" : "false") +
                     ",\"error\":" + (entry.error.empty() ? "null" : JsonString(entry.error));
  if (!read) {
    return json +
           ",\"lines\":null,\"line_ends\":null,\"empty\":null,\"too_many_lines\":null,\"long_lines\":null,"
           "\"end_mark_line\":null,\"control_line\":null,\"escape_line\":null,\"utf8\":null,\"sauce\":null}";
  }
  bool too_many = false;
  int end_mark_line = 0;
  std::vector<std::string> long_lines;
  for (const DescriptionProblem& problem : text.problems) {
    switch (problem.kind) {
      case DescriptionProblem::Kind::kTooManyLines: too_many = true; break;
      case DescriptionProblem::Kind::kLineTooLong: long_lines.push_back(std::to_string(problem.line)); break;
      case DescriptionProblem::Kind::kEndMarkTooEarly: end_mark_line = problem.line; break;
    }
  }
  json += ",\"lines\":" + std::to_string(text.text_lines) + ",\"line_ends\":\"" +
          std::string(LineEndsName(text.line_ends)) + "\",\"empty\":" + (text.empty ? "true" : "false") +
          ",\"too_many_lines\":" + (too_many ? "true" : "false") + ",\"long_lines\":[" + Join(long_lines, ",") +
          "],\"end_mark_line\":" + JsonNumberOrNull(end_mark_line) +
          ",\"control_line\":" + JsonNumberOrNull(text.control_line) +
          ",\"escape_line\":" + JsonNumberOrNull(text.escape_line) + ",\"utf8\":" + (text.utf8 ? "true" : "false") +
          ",\"sauce\":" + (text.sauce ? "true" : "false") + "}";
  return json;
}

}  // namespace

std::string JsonText(std::string_view text) { return JsonString(text); }

// Both bytes must be present, so a lone ESC does not count.
bool HoldsAnsiEscape(std::string_view bytes) { return bytes.find("\x1b[") != std::string_view::npos; }

ArchiveCheck::Verdict ArchiveCheck::verdict() const {
  // The error is tested first because a failed archive has no descriptions either and would
  // otherwise pass for one without a description. The start of the message selects between the two
  // failure verdicts, so rewording it can change the verdict.
  if (!error.empty()) return error.starts_with(zip::kNotAZipArchive) ? Verdict::kNotAZip : Verdict::kUnreadable;
  if (descriptions.empty()) return Verdict::kNoDescription;
  return Breaches().empty() ? Verdict::kOk : Verdict::kBreaksRules;
}

// Repeated names come first, then the faults of each entry in the order of the descriptions. Names
// go in as stored; Line passes the result through ShownText and Json through JsonString.
std::vector<std::string> ArchiveCheck::Breaches() const {
  std::vector<std::string> breaches;
  for (const std::string_view usual : {kDizFileName, kSdiFileName}) {
    int count = 0;
    // Each match adds one. FILE_ID.DIZ and file_id.diz share a usual name and count 2, a breach;
    // FILE_ID.DIZ beside DESC.SDI counts 1 for each name and is none.
    for (const DescriptionEntryCheck& entry : descriptions) count += entry.usual_name == usual;
    if (count > 1) {
      breaches.push_back(std::to_string(count) + " entries named " + std::string(usual) + " in different letter cases");
    }
  }
  for (const DescriptionEntryCheck& entry : descriptions) {
    if (entry.encrypted) {
      breaches.push_back(entry.name + " is encrypted");
    } else if (!entry.error.empty()) {
      breaches.push_back(entry.error);  // the engine's reason names the entry
    } else {
      for (const std::string& breach : entry.text.Breaches()) breaches.push_back(entry.name + " " + breach);
    }
  }
  return breaches;
}

// The names are joined without ShownText, so making them fit for display is left to the caller.
std::string ArchiveCheck::DescriptionNames() const {
  std::vector<std::string> names;
  for (const DescriptionEntryCheck& entry : descriptions) names.push_back(entry.name);
  return Join(names, ", ");
}

std::string ArchiveCheck::Line() const {
  const Verdict v = verdict();
  std::string line = ShownText(archive);
  if (!given.empty()) line += " (given as " + ShownText(given) + ")";
  // The engine's reason says "not a ZIP archive (empty file)" itself.
  if (v == Verdict::kNotAZip) return line + ": " + ShownText(error);
  line += ": " + std::string(VerdictText(v));
  // Returns before the holdings are listed, since "no comment" would be a false statement about an
  // archive that was not read.
  if (v == Verdict::kUnreadable) return line + ": " + ShownText(error);
  if (v == Verdict::kBreaksRules) line += ": " + ShownText(Join(Breaches(), ", "));
  // Copies in folders are mentioned here just when the top level has no description; Json lists
  // them whatever the verdict. One such entry gives "no description (DOC/FILE_ID.DIZ is in a
  // folder; BBS software reads the top level)".
  if (v == Verdict::kNoDescription && !in_folders.empty()) {
    std::vector<std::string> shown;
    for (const std::string& name : in_folders) shown.push_back(ShownText(name));
    line += " (" + Join(shown, " and ") + (in_folders.size() == 1 ? " is in a folder" : " are in folders") +
            "; BBS software reads the top level)";
  }
  std::vector<std::string> holdings;
  for (const DescriptionEntryCheck& entry : descriptions) holdings.push_back(Holding(entry));
  // Added even when there is no comment, so the list after the semicolon is never empty.
  holdings.push_back(CommentHolding(comment));
  return line + "; " + Join(holdings, ", ");
}

std::string ArchiveCheck::Json() const {
  const Verdict v = verdict();
  std::string json = "{\"version\":" + std::to_string(kCheckJsonVersion) + "," + JsonName("archive", archive) +
                     ",\"verdict\":\"" + std::string(VerdictKey(v)) +
                     "\",\"ok\":" + (v == Verdict::kOk ? "true" : "false") +
                     ",\"error\":" + (error.empty() ? "null" : JsonString(error)) +
                     ",\"problems\":" + JsonStrings(!error.empty() ? std::vector<std::string>{} : Breaches()) +
                     ",\"in_folders\":" + JsonStrings(in_folders) + ",\"descriptions\":[";
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    if (i != 0) json += ',';
    json += DescriptionJson(descriptions[i]);
  }
  json += "],\"comment\":";
  // Gives the comment's size and whether it holds escapes, not its text.
  if (comment) {
    json += "{\"bytes\":" + std::to_string(comment->size()) +
            ",\"ansi_escapes\":" + (HoldsAnsiEscape(*comment) ? "true" : "false") + "}";
  } else {
    json += "null";
  }
  return json + "}";
}

ArchiveCheck CheckArchive(const std::string& path) {
  if (CheckedAsOtherFormat(path)) return CheckOtherFormat(path);
  ArchiveCheck check;
  check.archive = path;
  Result<zip::ReadableArchive> opened = zip::OpenArchiveForReading(path);
  if (!opened) {
    check.error = opened.status().message();
    return check;
  }
  zip::ReadableArchive& archive = *opened;
  // An empty comment is left unset, so the reports say "no comment" or null rather than 0 bytes.
  if (!archive.directory.comment.empty()) check.comment = archive.directory.comment;
  // Every description entry, in directory order, whichever name it has.
  std::vector<std::pair<const zip::CentralEntry*, std::string_view>> found;
  for (const std::string_view usual : {kDizFileName, kSdiFileName}) {
    for (const zip::CentralEntry* entry : zip::FindEntries(archive.directory, usual)) found.emplace_back(entry, usual);
  }
  // Entries were gathered name by name, so a DESC.SDI ahead of FILE_ID.DIZ in the directory comes
  // second until this sort. Comparing addresses gives directory order as long as the entries lie
  // in one array, which must not change while these pointers are in use.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The same names in a folder, which BBS software does not look into.
  for (const zip::CentralEntry& entry : archive.directory.entries) {
    const std::string_view name = archive.directory.Name(entry);
    // Either slash counts as a separator, so DOC\FILE_ID.DIZ is found too. A name that ends in a
    // slash leaves an empty last part, which matches neither file name.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash == std::string_view::npos) continue;
    const std::string_view last = name.substr(slash + 1);
    if (zip::SameNameIgnoringCase(last, kDizFileName) || zip::SameNameIgnoringCase(last, kSdiFileName)) {
      check.in_folders.emplace_back(name);
    }
  }
  for (const auto& [entry, usual] : found) {
    // The record is added before any reading, so an encrypted or unreadable entry still shows up
    // in the reports.
    DescriptionEntryCheck& described = check.descriptions.emplace_back();
    described.name = std::string(archive.directory.Name(*entry));
    described.usual_name = usual;
    // Comes from the directory, so the size is known even when the data is not read.
    described.size = entry->uncompressed_size;
    if (zip::IsEncrypted(*entry)) {
      described.encrypted = true;
      continue;
    }
    // A failed read, such as an entry over the limit, is noted on that entry alone and the loop
    // goes on to the next one.
    Result<std::string> bytes = zip::ReadEntryData(archive, *entry, kDescriptionEntryLimit);
    if (!bytes) {
      described.error = bytes.status().message();
      continue;
    }
    described.text = CheckDescriptionText(*bytes);
  }
  return check;
}

}  // namespace tavro
