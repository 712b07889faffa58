/*
 * Tells an archive's format from its first bytes by trying signatures in a fixed order, and gives
 * each format its wording and its choice of reader. FormatOfFile turns directories away, reads the
 * start of the file and hands it to FormatOfStart, which works on bytes alone. The LHA and ARJ
 * tests, which weigh header fields as well as fixed bytes, run after the others. A new format
 * needs a case in both switches below.
 */
#include "archive/archive_format.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/os/files.h"

namespace tavro {
namespace {

// substr stops at the end of the input, so a start shorter than the signature compares unequal.
bool StartsWith(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

using namespace std::string_view_literals;

// An LHA header: its size and checksum, the method "-lh?-" / "-lz?-", and
// at offset 20 the header's level, 0 to 3.
bool IsLhaStart(std::string_view start) {
  constexpr std::size_t kLevelAt = 20;
  // The size test covers offset 20 and with it the smaller offsets read here. In "-lh5-" at offset
  // 2, the character at 5 is left unchecked.
  if (start.size() <= kLevelAt || start[2] != '-' || start[6] != '-') return false;
  return start[3] == 'l' && (start[4] == 'h' || start[4] == 'z') && static_cast<unsigned char>(start[kLevelAt]) <= 3;
}

// An ARJ main header: 0x60 0xEA and a header size of at most 2,600 bytes.
bool IsArjStart(std::string_view start) {
  if (start.size() < 4 || !StartsWith(start, "\x60\xEA"sv)) return false;
  // Low byte first: 0x28 0x0A gives 0x0A28, or 2,600, the largest size accepted. The casts keep
  // bytes above 0x7F from turning negative.
  const unsigned size =
      static_cast<unsigned char>(start[2]) | static_cast<unsigned>(static_cast<unsigned char>(start[3])) << 8;
  return size > 0 && size <= 2600;
}

}  // namespace

ArchiveFormat FormatOfStart(std::string_view start) {
  if (start.empty()) return ArchiveFormat::kZip;
  for (const std::string_view zip : {"PK\x03\x04"sv, "PK\x05\x06"sv, "PK\x07\x08"sv}) {
    if (StartsWith(start, zip)) return ArchiveFormat::kZip;
  }
  if (StartsWith(start, "7z\xBC\xAF\x27\x1C"sv)) return ArchiveFormat::kSevenZip;
  if (StartsWith(start, "Rar!\x1A\x07\x00"sv) || StartsWith(start, "Rar!\x1A\x07\x01\x00"sv))
    return ArchiveFormat::kRar;
  // Without the sv suffix the text would end at its first zero byte and match on "MSCF" alone.
  if (StartsWith(start, "MSCF\0\0\0\0"sv)) return ArchiveFormat::kCab;
  // The five letters end at offset 262. The size test must come first, as substr throws when its
  // start lies past the end.
  if (start.size() >= 262 && start.substr(257, 5) == "ustar") return ArchiveFormat::kTar;
  // The xz literal is split because a hex escape takes in every hex digit after it, and the 7
  // would become part of the number.
  for (const std::string_view stream : {"\x1F\x8B"sv, "BZh"sv,
                                        "\xFD"
                                        "7zXZ\0"sv,
                                        "LZIP"sv, "\x28\xB5\x2F\xFD"sv, "\x04\x22\x4D\x18"sv, "\x1F\x9D"sv}) {
    if (StartsWith(start, stream)) return ArchiveFormat::kCompressed;
  }
  if (IsLhaStart(start)) return ArchiveFormat::kLha;
  if (IsArjStart(start)) return ArchiveFormat::kArj;
  return ArchiveFormat::kUnknown;
}

Result<ArchiveFormat> FormatOfFile(const std::string& path) {
  struct stat st {};
  // A failing stat is passed over here, so that the read below reports the system's reason.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::Fail("it is a directory, not an archive");
  Result<platform::FileStart> start = platform::ReadFileUpTo(path, kFormatSignatureBytes);
  if (!start) {
    // The one refusal without an errno: a FIFO, socket or device.
    if (start.status().error_number() == 0) return Status::Fail("not a regular file");
    return start.status();
  }
  return FormatOfStart(start->bytes);
}

std::string_view FormatName(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kZip: return "ZIP";
    case ArchiveFormat::kSevenZip: return "7z";
    case ArchiveFormat::kRar: return "RAR";
    case ArchiveFormat::kLha: return "LHA";
    case ArchiveFormat::kCab: return "CAB";
    case ArchiveFormat::kTar: return "tar";
    case ArchiveFormat::kCompressed: return "compressed";
    case ArchiveFormat::kArj: return "ARJ";
    case ArchiveFormat::kUnknown: return "unknown";
  }
  return "";
}

std::string ArticledFormatName(ArchiveFormat format) {
  if (format == ArchiveFormat::kCompressed) return "a compressed file";
  const std::string_view name = FormatName(format);
  // Said letter by letter: "an LHA", "an ARJ".
  const bool vowel_sound = name == "LHA" || name == "ARJ";
  return (vowel_sound ? "an " : "a ") + std::string(name) + " archive";
}

// False does not mean unreadable: ZIP has its own engine, and an unknown start may still turn out
// to be a ZIP archive.
bool ReadThroughOtherReader(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kSevenZip:
    case ArchiveFormat::kRar:
    case ArchiveFormat::kLha:
    case ArchiveFormat::kCab:
    case ArchiveFormat::kTar:
    case ArchiveFormat::kCompressed: return true;
    case ArchiveFormat::kZip:
    case ArchiveFormat::kArj:
    case ArchiveFormat::kUnknown: return false;
  }
  return false;
}

}  // namespace tavro
