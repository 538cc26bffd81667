#pragma once
// The set-meal suggestions a pad offers as ready combinations, CaipPic\Wiz.dat: root "orvanta",
// its "data" holds one "row" per suggestion (id, name, rens), a row one "cate" per category (f1
// key, f2 name, f3 "0"), a cate one "gds" per dish (f1 dish identifier, f2 quantity, f3 "1" when
// chosen by default). Stored as the registry file is: UTF-16LE without byte-order mark, declared
// "GBK"; read also with a byte-order mark or a leading zero byte. Texts here are GBK.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/loaded.h"

namespace orvanta::waiterhub::padmenu {

inline constexpr const char* kSuggestionFile = "Wiz.dat";

struct Suggestion {
  std::string id;
  std::string name;
  std::string persons;  // rens
};

// One dish of a suggestion, in document order, with its category.
struct SuggestionLine {
  std::string categoryName;  // the cate's f2
  std::string dishId;        // the gds's f1
  std::string quantity;      // f2, as written
  bool byDefault = false;    // f3 is "1"
};

class SuggestionBook {
 public:
  // The book of the picture folder `caipPic`. A missing file is an empty book; a file that cannot
  // be read or parsed (or is over 16 MiB) also gives an empty book, Problem() says why, and the
  // first save keeps the old file as Wiz.dat.bad.
  static SuggestionBook Open(const std::filesystem::path& caipPic);

  const platform::Loaded<>& Problem() const { return problem_; }
  std::vector<Suggestion> List() const;
  int Count() const;

  // Appends a suggestion (id: the number of suggestions after it, persons "1"); its index.
  int Add(std::string_view name);
  void Remove(int index);
  void SetName(int index, std::string_view name);
  void SetPersons(int index, std::string_view persons);

  std::vector<SuggestionLine> Lines(int index) const;
  // Appends the dish to the suggestion's first category with `key`, or to a new category (key,
  // `categoryName`, "0") appended to it: quantity "1", not by default.
  void AddDish(int index, std::string_view key, std::string_view categoryName,
               std::string_view dishId);
  // Removes every dish `dishId` of the suggestion; categories left empty stay.
  void RemoveDish(int index, std::string_view dishId);
  // On the first dish `dishId` of each of the suggestion's categories.
  void SetQuantity(int index, std::string_view dishId, std::string_view quantity);
  void SetByDefault(int index, std::string_view dishId, bool byDefault);

  // The file's bytes, and the file written whole. Save throws std::runtime_error.
  std::string Bytes() const;
  void Save() const;

 private:
  explicit SuggestionBook(std::filesystem::path file) : file_(std::move(file)) {}
  void Reset();
  pugi::xml_node Data() const;
  pugi::xml_node Row(int index) const;  // throws std::out_of_range

  std::filesystem::path file_;
  pugi::xml_document doc_;
  platform::Loaded<> problem_ = platform::Loaded<>::Ok();
  mutable bool keepBadCopy_ = false;
};

}  // namespace orvanta::waiterhub::padmenu
