#include "archive/archive_lookup.h"

#include <algorithm>

#include "archive/archiver_run.h"
#include "archive/zip/zip_update.h"
#include "platform/os/directory.h"
#include "platform/os/files.h"

namespace tavro {
namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Folds A to Z only, whatever the locale; bytes of non-ASCII letters must match exactly.
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

Result<ArchiveLookup> LookUpArchive(std::string_view name) {
  ArchiveLookup found;
  found.path = ArchivePathWithExtension(name);
  if (platform::PathExists(found.path)) {
    found.exists = true;
    return found;
  }
  // An entry of that exact name that leads nowhere (a dangling link) is no
  // archive, and no other letter case is looked for: the name is taken.
  Result<std::string> target = zip::FollowArchiveLinks(found.path);
  if (!target) return target.status();
  if (*target != found.path) {
    found.missing_link_target = std::move(target.value());
    return found;
  }
  const std::size_t slash = found.path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : found.path.substr(0, slash));
  const std::string_view base =
      slash == std::string::npos ? std::string_view(found.path) : std::string_view(found.path).substr(slash + 1);
  std::vector<std::string> matches;
  bool exact = false;  // made by another process meanwhile
  // A directory that cannot be read holds no match in another letter case:
  // the archive is then a new one, as the exact name found nothing either.
  const Status read = platform::ReadDirectory(directory, [&](std::string_view entry, platform::EntryKind) {
    if (entry == base) {
      exact = true;
    } else if (SameIgnoringAsciiCase(entry, base)) {
      matches.emplace_back(entry);
    }
  });
  static_cast<void>(read);
  if (exact) {
    found.exists = true;
    return found;
  }
  if (matches.empty()) return found;
  const std::string prefix = slash == std::string::npos ? "" : found.path.substr(0, slash + 1);
  if (matches.size() > 1) {
    std::sort(matches.begin(), matches.end());
    std::string listed;
    for (const std::string& m : matches) listed += (listed.empty() ? "" : ", ") + prefix + m;
    return Status::Fail("no archive of that exact name, and " + std::to_string(matches.size()) +
                        " match it in another letter case (" + listed + ")");
  }
  found.path = prefix + matches.front();
  found.exists = true;
  found.other_case = true;
  return found;
}

}  // namespace tavro
