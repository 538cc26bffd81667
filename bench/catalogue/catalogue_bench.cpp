// Loading a restaurant-sized catalogue against reading its files and splitting them into lines,
// and the memory the loaded catalogue holds against the files' size.
//
// The target compares with lines that are kept, each a string of its own: like the loaded
// catalogue, that holds the files' text. Two more figures show the floors below it: lines as mere
// views into the read bytes (nothing kept but the bytes), and one dish record allocated per line
// with its texts copied, before any column is parsed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/file_names.h"
#include "sample_catalogue.h"
#include "text/lines.h"

namespace {

using namespace orvanta::catalogue;

std::filesystem::path g_folder;
std::vector<std::string> g_files;

// Everything a waiterhub start and its first requests load.
void LoadEverything(Catalogue& catalogue) {
  catalogue.GetKouwMgr();
  catalogue.GetDeptList();
  catalogue.GetCategoryList();
  catalogue.GetZuotList();
  catalogue.GetStoreList();
  catalogue.GetUnitList();
  catalogue.GetCanbList();
}

void ReadAndSplit(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const std::string& name : g_files) {
      const std::optional<std::string> bytes = ReadCatalogueFile(g_folder, name);
      lines += orvanta::text::SplitLines(*bytes).size();
    }
    benchmark::DoNotOptimize(lines);
  }
}

// The same with every line copied into a string of its own, as a program that keeps the lines
// would hold them.
void ReadAndSplitIntoStrings(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const std::string& name : g_files) {
      const std::optional<std::string> bytes = ReadCatalogueFile(g_folder, name);
      lines += orvanta::text::SplitLinesCopy(*bytes).size();
    }
    benchmark::DoNotOptimize(lines);
  }
}

// The least a loader that keeps one record per dish does: read, split, allocate a record per line
// and copy its texts (here the first 60 bytes) into the list's text store.
void ReadSplitAndAllocateRecords(benchmark::State& state) {
  for (auto _ : state) {
    TProductList records;
    for (const std::string& name : g_files) {
      const std::optional<std::string> bytes = ReadCatalogueFile(g_folder, name);
      for (std::string_view line : orvanta::text::SplitLines(*bytes)) {
        DishTexts texts;
        texts[DishText::Name1] = line.substr(0, 60);
        records.Add(texts);
      }
    }
    benchmark::DoNotOptimize(records.Count());
    state.PauseTiming();
    records.Clear();
    state.ResumeTiming();
  }
}

void Load(benchmark::State& state) {
  for (auto _ : state) {
    auto catalogue = std::make_unique<Catalogue>(g_folder, Variant::Waiterhub, 0);
    LoadEverything(*catalogue);
    benchmark::DoNotOptimize(catalogue->MenuList().Count());
    state.PauseTiming();
    catalogue.reset();
    state.ResumeTiming();
  }
}

// The dish parser alone, over bytes already in memory.
void ParseDishes(benchmark::State& state) {
  const std::string bytes = *ReadCatalogueFile(g_folder, files::kDishes);
  for (auto _ : state) {
    TMenuList menu(Variant::Waiterhub);
    ParseDishFile(bytes, nullptr, menu);
    benchmark::DoNotOptimize(menu.Count());
    state.PauseTiming();
    menu.Clear();
    state.ResumeTiming();
  }
}

// The set loader alone, over a loaded menu.
void ParseSets(benchmark::State& state) {
  const std::string dishes = *ReadCatalogueFile(g_folder, files::kDishes);
  const std::string headers = *ReadCatalogueFile(g_folder, files::kSetHeaders);
  const std::string contents = *ReadCatalogueFile(g_folder, files::kSetContents);
  TMenuList menu(Variant::Waiterhub);
  ParseDishFile(dishes, nullptr, menu);
  TStoreList sets({}, {[&]() -> TMenuList& { return menu; }, {}});
  for (auto _ : state) {
    ParseSetFiles(headers, contents, Variant::Waiterhub, menu, nullptr, sets);
    benchmark::DoNotOptimize(sets.Count());
  }
}

// Keeps the median of each benchmark's repetitions (wall-clock and CPU time) while printing as
// usual.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double real = 0, cpu = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Median> medians;
};

void PrintRatio(const char* what, const MedianReporter::Median& load,
                const MedianReporter::Median& floor, const char* target) {
  std::printf("load / %s (medians): wall %.2f / %.2f ms = %.2fx, cpu %.2f / %.2f ms = %.2fx%s\n",
              what, load.real, floor.real, load.real / floor.real, load.cpu, floor.cpu,
              load.cpu / floor.cpu, target);
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
  g_folder = mkdtemp(pattern.data());
  const bench::SampleSize size;
  g_files = bench::WriteSampleCatalogue(g_folder, size);
  std::uintmax_t fileBytes = 0;
  for (const std::string& name : g_files) fileBytes += ReadCatalogueFile(g_folder, name)->size();

  std::size_t heldBytes = 0;
  int dishes = 0, sets = 0;
  {
    const std::size_t before = HeapInUse();
    Catalogue catalogue(g_folder, Variant::Waiterhub, 0);
    LoadEverything(catalogue);
    heldBytes = HeapInUse() - before;
    dishes = catalogue.MenuList().Count();
    sets = catalogue.GetStoreList().Count();
  }

  benchmark::RegisterBenchmark("ReadAndSplit", ReadAndSplit)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(10);
  benchmark::RegisterBenchmark("ReadAndSplitIntoStrings", ReadAndSplitIntoStrings)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(10);
  benchmark::RegisterBenchmark("ReadSplitAndAllocateRecords", ReadSplitAndAllocateRecords)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(10);
  benchmark::RegisterBenchmark("Load", Load)->Unit(benchmark::kMillisecond)->Repetitions(10);
  benchmark::RegisterBenchmark("ParseDishes", ParseDishes)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ParseSets", ParseSets)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf(
      "\ncatalogue: %d dishes (incl. set dishes and the free-name dish), %d set records, "
      "%d tables, %zu files, %.2f MB\n",
      dishes, sets, size.tables, g_files.size(), fileBytes / 1e6);
  auto& medians = reporter.medians;
  const auto ratio = [&](const char* floor, const char* what, const char* target) {
    if (medians.count("Load") && medians.count(floor)) {
      PrintRatio(what, medians["Load"], medians[floor], target);
    }
  };
  ratio("ReadAndSplitIntoStrings", "read and split into line strings", " (target <= 3x)");
  ratio("ReadAndSplit", "read and split into line views", "");
  ratio("ReadSplitAndAllocateRecords", "read, split and allocate a record per line", "");
  std::printf("heap held by the loaded catalogue %.2f MB / files %.2f MB = %.2fx (target <= 3x)\n",
              heldBytes / 1e6, fileBytes / 1e6, double(heldBytes) / double(fileBytes));

  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
  return 0;
}
