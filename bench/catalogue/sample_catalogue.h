#pragma once
// A restaurant-sized catalogue written with the catalogue's own writers: dishes with tastes, set
// meals, tables and the small lookup files.
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::catalogue::bench {

struct SampleSize {
  int dishes = 20000;
  int tastes = 300;
  int tasteGroups = 20;
  int sets = 200;
  int tables = 500;
  int dishExtensions = 200;  // dishes with an English name and a memo
};

// Writes the catalogue under `folder` and returns the names of the files a full load reads.
std::vector<std::string> WriteSampleCatalogue(const std::filesystem::path& folder,
                                              const SampleSize& size);

}  // namespace orvanta::catalogue::bench
