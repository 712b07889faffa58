// Writes the seeds of the directory reader's fuzz target into a directory:
// small archives of each kind the reader accepts (ZIP64 end records whose
// size field gives too little, data descriptors that local header and central
// record disagree on) and the near misses it refuses.
//
//   zip_fuzz_seeds DIR

#include <cstdio>
#include <fstream>
#include <string>

#include "archive/zip/zip_laid_out_archive.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const tavro::zip::test::FuzzSeed& seed : tavro::zip::test::FuzzSeeds()) {
    const std::string path = std::string(argv[1]) + "/" + seed.name + ".zip";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  return 0;
}
