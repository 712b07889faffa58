#include "app/archive_list.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/archive_check.h"
#include "app/shown_text.h"
#include "archive/archive_description.h"
#include "archive/archive_display_name.h"
#include "archive/held_descriptions.h"
#include "description/description_files.h"
#include "description/file_listing.h"
#include "platform/cp437.h"
#include "platform/os/display_name.h"
#include "platform/utf8.h"

namespace tavro {
namespace {

constexpr std::string_view kListingLineEnd = "\r\n";

// What one archive gives the listing.
struct Listed {
  std::string path;  // as given
  ListingEntry entry;
  std::string description_name;  // the entry read, as stored; "" when none
  std::string error;             // why the archive could not be listed; "" when it could
  bool file_facts = false;       // size and date known
};

Listed ReadListed(const std::string& path) {
  Listed listed;
  listed.path = path;
  // The name as the listing shows it: escaped, then in code page 437 (a
  // character without a form there as '?'), one byte a column.
  listed.entry.name = platform::NameForDisplay(ShownText(ArchiveDisplayName(path)), true);
  Result<ListedFile> file = ListedFileAt(path);
  if (!file) {
    listed.error = file.status().message();
    return listed;
  }
  listed.entry.size = file->size;
  listed.entry.date = file->date;
  listed.file_facts = true;
  Result<HeldDescriptions> held = ReadHeldDescriptions(path, kArchiveDescriptionLimit);
  if (!held) {
    listed.error = held.status().message();
    return listed;
  }
  if (const HeldDescription* chosen = held->Chosen()) {
    listed.description_name = chosen->name;
    if (!chosen->error.empty()) {
      listed.error = chosen->error;
    } else {
      listed.entry.description = ReadDescriptionText(chosen->bytes);
    }
  }
  return listed;
}

// Code page 437 bytes as UTF-8: every byte as the character the screens
// draw for it, so no control byte reaches a terminal.
std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) platform::AppendUtf8(out, platform::cp437::ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// A description line as a JSON string: each byte as the character of its
// value (Latin-1, so `.encode("latin-1")` gives the bytes back), or with
// --utf8 as its code page 437 character; controls escaped.
std::string JsonBytes(std::string_view bytes, bool cp437) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(b));
      out += escaped;
    } else if (b < 0x80) {
      out += c;
    } else {
      platform::AppendUtf8(out, cp437 ? platform::cp437::ToUnicode(b) : static_cast<char32_t>(b));
    }
  }
  return out + "\"";
}

// Lower-case hex of the bytes, or null when they are all ASCII.
std::string JsonHexOrNull(std::string_view bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; })) {
    return "null";
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex + "\"";
}

std::string JsonObject(const Listed& listed, bool utf8) {
  const std::string name = ArchiveDisplayName(listed.path);
  std::string json = "{\"archive\":" + JsonText(listed.path) + ",\"name\":" + JsonText(name);
  if (listed.file_facts) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", listed.entry.date.year % 10000, listed.entry.date.month % 100,
                  listed.entry.date.day % 100);
    json += ",\"size\":" + std::to_string(listed.entry.size) + ",\"date\":\"" + date + "\"";
  } else {
    json += ",\"size\":null,\"date\":null";
  }
  json += ",\"description\":" + (listed.description_name.empty() ? "null" : JsonText(listed.description_name));
  if (!listed.error.empty()) return json + ",\"lines\":null,\"error\":" + JsonText(listed.error) + "}";
  json += ",\"lines\":[";
  const std::vector<std::string> lines = ListedLines(listed.entry.description);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) json += ',';
    json += "{\"text\":" + JsonBytes(lines[i], utf8) + ",\"hex\":" + JsonHexOrNull(lines[i]) + "}";
  }
  return json + "],\"error\":null}";
}

ListingFormat ListingFormatOf(ListRequest::Format format) {
  switch (format) {
    case ListRequest::Format::kFilesBbs: return ListingFormat::kFilesBbs;
    case ListRequest::Format::kDescriptIon: return ListingFormat::kDescriptIon;
    case ListRequest::Format::kPcBoard:
    case ListRequest::Format::kJson: break;
  }
  return ListingFormat::kPcBoard;
}

}  // namespace

int RunList(const ListRequest& request, std::ostream& out, std::ostream& err) {
  // FILES.BBS puts every description in the column after the longest name.
  std::size_t name_width = 0;
  for (const std::string& path : request.archives) {
    name_width = std::max(name_width, platform::NameForDisplay(ShownText(ArchiveDisplayName(path)), true).size());
  }
  int status = 0;
  for (const std::string& path : request.archives) {
    const Listed listed = ReadListed(path);
    if (!listed.error.empty()) {
      err << "tavro: " << ShownText(path) << ": " << ShownText(listed.error) << '\n';
      status = 1;
    }
    if (request.format == ListRequest::Format::kJson) {
      out << JsonObject(listed, request.utf8) << '\n';
      continue;
    }
    if (!listed.error.empty()) continue;
    for (const std::string& line : FormatListingEntry(listed.entry, ListingFormatOf(request.format), name_width)) {
      out << (request.utf8 ? Cp437ToUtf8(line) : line) << kListingLineEnd;
    }
  }
  return status;
}

}  // namespace tavro
