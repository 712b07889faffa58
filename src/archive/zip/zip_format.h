#pragma once
// Record layouts of the ZIP format and little-endian byte helpers.
//
// Byte buffers are std::string: archive names and comments are byte strings
// (code page 437 or UTF-8, never interpreted here), and the records that hold
// them are assembled in the same type.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;

inline constexpr std::size_t kLocalHeaderSize = 30;    // fixed part, name and extra follow
inline constexpr std::size_t kCentralHeaderSize = 46;  // fixed part, name, extra and comment follow
inline constexpr std::size_t kEndSize = 22;            // fixed part, the archive comment follows
inline constexpr std::size_t kZip64EndSize = 56;       // without extensible data
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kMaxCommentSize = 65535;
inline constexpr std::size_t kMaxNameSize = 65535;

inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr std::uint16_t kExtendedTimestampId = 0x5455;  // "UT"

inline constexpr std::uint16_t kMax16 = 0xFFFF;
inline constexpr std::uint32_t kMax32 = 0xFFFFFFFF;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;
inline constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kFlagMaximumCompression = 0x0002;

// Offsets of fields inside a central directory record.
inline constexpr std::size_t kCentralVersionNeeded = 6;
inline constexpr std::size_t kCentralExtraLength = 30;
inline constexpr std::size_t kCentralLocalOffset = 42;

inline std::uint16_t Load16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

inline std::uint32_t Load32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(Load16(b, at)) | static_cast<std::uint32_t>(Load16(b, at + 2)) << 16;
}

inline std::uint64_t Load64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(Load32(b, at)) | static_cast<std::uint64_t>(Load32(b, at + 4)) << 32;
}

inline void Append16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

inline void Append32(std::string& out, std::uint32_t v) {
  Append16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Append16(out, static_cast<std::uint16_t>(v >> 16));
}

inline void Append64(std::string& out, std::uint64_t v) {
  Append32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  Append32(out, static_cast<std::uint32_t>(v >> 32));
}

inline void Store16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

inline void Store32(std::string& out, std::size_t at, std::uint32_t v) {
  Store16(out, at, static_cast<std::uint16_t>(v & 0xFFFF));
  Store16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}

inline void Store64(std::string& out, std::size_t at, std::uint64_t v) {
  Store32(out, at, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  Store32(out, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// ASCII case-insensitive comparison, the way DOS matches names.
inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace tavro::zip
