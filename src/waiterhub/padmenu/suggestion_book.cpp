/*
 * Holds the suggestion document in memory as a pugixml tree in UTF-8 and converts every text to
 * and from GBK at the edges. Open loads the file through the registry reader, or falls back to an
 * empty tree and records why. Edits change only the tree, and nothing reaches disk until Save
 * writes the whole document at once. Rows are addressed by their position among the row children
 * of data, so indexes shift after Remove. Save first copies a rejected file aside, at most once
 * per opened book.
 */
#include "waiterhub/padmenu/suggestion_book.h"

#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "text/codec.h"
#include "waiterhub/registry/registry_file.h"

namespace orvanta::waiterhub::padmenu {
namespace {

// pugixml holds UTF-8; the book's callers hand over and get GBK.
std::string Utf8(std::string_view gbk) { return text::GbkToUtf8(gbk); }

// The stored form names its encoding "GBK" whatever the bytes are.
void EnsureDeclaration(pugi::xml_document& doc) {
  // A document that already starts with a declaration keeps that declaration; otherwise one
  // declaring GBK is put first.
  if (doc.first_child().type() == pugi::node_declaration) return;
  pugi::xml_node declaration = doc.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "GBK";
}

}  // namespace

SuggestionBook SuggestionBook::Open(const std::filesystem::path& caipPic) {
  SuggestionBook book(caipPic / kSuggestionFile);
  try {
    // A file that reads must also have the orvanta root to be used. A failed read with no file on
    // disk gives a new empty book, with no problem recorded and no bad copy.
    if (registry::ReadRegistryFile(book.file_, book.doc_) && book.doc_.child("orvanta")) {
      EnsureDeclaration(book.doc_);
      return book;
    }
    if (std::filesystem::exists(book.file_)) {
      throw registry::ERegistryFile(book.file_.string() + ": no element orvanta");
    }
  } catch (const std::exception& e) {
    // Any failure, from the reader or from the missing root, is kept for Problem(), and the next
    // Save keeps the old file before overwriting it.
    book.problem_ = platform::Loaded<>::Failed(e.what());
    book.keepBadCopy_ = true;
  }
  // Reset clears the tree first, so nothing of a failed read remains.
  book.Reset();
  return book;
}

void SuggestionBook::Reset() {
  doc_.reset();
  EnsureDeclaration(doc_);
  doc_.append_child("orvanta").append_child("data");
}

pugi::xml_node SuggestionBook::Data() const {
  pugi::xml_node root = doc_.child("orvanta");
  pugi::xml_node data = root.child("data");
  // A root without data gets one appended on first use. pugixml nodes are handles into the
  // document, so this change happens even from const methods.
  if (!data) data = root.append_child("data");
  return data;
}

std::vector<Suggestion> SuggestionBook::List() const {
  std::vector<Suggestion> list;
  for (pugi::xml_node row : Data().children("row")) {
    list.push_back(Suggestion{text::Utf8ToGbk(row.attribute("id").value()),
                              text::Utf8ToGbk(row.attribute("name").value()),
                              text::Utf8ToGbk(row.attribute("rens").value())});
  }
  return list;
}

int SuggestionBook::Count() const {
  int count = 0;
  // Counts by walking the children, so each call takes time linear in the number of rows.
  for ([[maybe_unused]] pugi::xml_node row : Data().children("row")) ++count;
  return count;
}

pugi::xml_node SuggestionBook::Row(int index) const {
  int i = 0;
  for (pugi::xml_node row : Data().children("row")) {
    if (i++ == index) return row;
  }
  // Both a negative index and one past the end fall through the walk; for example, index 3 of 3
  // rows throws.
  throw std::out_of_range("no suggestion " + std::to_string(index));
}

int SuggestionBook::Add(std::string_view name) {
  pugi::xml_node row = Data().append_child("row");
  const int count = Count();
  // The new row is already appended, so Count includes it. With 2 rows before, Count is 3, the id
  // becomes "3" and the returned index is 2. Remove leaves other rows' ids as they are.
  row.append_attribute("id") = std::to_string(count).c_str();
  row.append_attribute("name") = Utf8(name).c_str();
  row.append_attribute("rens") = "1";
  return count - 1;
}

// Row throws before anything is removed when the index is out of range.
void SuggestionBook::Remove(int index) { Data().remove_child(Row(index)); }

void SuggestionBook::SetName(int index, std::string_view name) {
  // A row without the attribute gets it appended; otherwise the value is replaced in place.
  pugi::xml_node row = Row(index);
  (row.attribute("name") ? row.attribute("name") : row.append_attribute("name")) =
      Utf8(name).c_str();
}

// The persons text is stored as given and is not checked as a number.
void SuggestionBook::SetPersons(int index, std::string_view persons) {
  pugi::xml_node row = Row(index);
  (row.attribute("rens") ? row.attribute("rens") : row.append_attribute("rens")) =
      Utf8(persons).c_str();
}

std::vector<SuggestionLine> SuggestionBook::Lines(int index) const {
  std::vector<SuggestionLine> lines;
  // Lines come out category by category in document order. A category with no gds adds no line.
  for (pugi::xml_node cate : Row(index).children("cate")) {
    for (pugi::xml_node gds : cate.children("gds")) {
      // Only the exact text "1" in f3 counts as by default; "0", a missing attribute or any other
      // text is false.
      lines.push_back(SuggestionLine{text::Utf8ToGbk(cate.attribute("f2").value()),
                                     text::Utf8ToGbk(gds.attribute("f1").value()),
                                     text::Utf8ToGbk(gds.attribute("f2").value()),
                                     std::string_view(gds.attribute("f3").value()) == "1"});
    }
  }
  return lines;
}

void SuggestionBook::AddDish(int index, std::string_view key, std::string_view categoryName,
                             std::string_view dishId) {
  pugi::xml_node row = Row(index);
  const std::string keyUtf8 = Utf8(key);
  // Categories are matched by key, not by name. When the key exists, the given categoryName is
  // ignored.
  pugi::xml_node cate = row.find_child_by_attribute("cate", "f1", keyUtf8.c_str());
  if (!cate) {
    cate = row.append_child("cate");
    cate.append_attribute("f1") = keyUtf8.c_str();
    cate.append_attribute("f2") = Utf8(categoryName).c_str();
    cate.append_attribute("f3") = "0";
  }
  // The same dish may be added twice, and both entries are kept.
  pugi::xml_node gds = cate.append_child("gds");
  gds.append_attribute("f1") = Utf8(dishId).c_str();
  gds.append_attribute("f2") = "1";
  gds.append_attribute("f3") = "0";
}

void SuggestionBook::RemoveDish(int index, std::string_view dishId) {
  const std::string id = Utf8(dishId);
  for (pugi::xml_node cate : Row(index).children("cate")) {
    for (pugi::xml_node gds = cate.child("gds"); gds;) {
      // The next sibling is taken before removal, since a removed node can no longer lead to the
      // rest.
      pugi::xml_node next = gds.next_sibling("gds");
      if (id == gds.attribute("f1").value()) cate.remove_child(gds);
      gds = next;
    }
  }
}

void SuggestionBook::SetQuantity(int index, std::string_view dishId, std::string_view quantity) {
  const std::string id = Utf8(dishId);
  for (pugi::xml_node cate : Row(index).children("cate")) {
    // Only the first matching dish in each category changes; repeats within the same category keep
    // their quantity.
    if (pugi::xml_node gds = cate.find_child_by_attribute("gds", "f1", id.c_str())) {
      (gds.attribute("f2") ? gds.attribute("f2") : gds.append_attribute("f2")) =
          Utf8(quantity).c_str();
    }
  }
}

void SuggestionBook::SetByDefault(int index, std::string_view dishId, bool byDefault) {
  const std::string id = Utf8(dishId);
  for (pugi::xml_node cate : Row(index).children("cate")) {
    // Writes "1" or "0", the values Lines reads back.
    if (pugi::xml_node gds = cate.find_child_by_attribute("gds", "f1", id.c_str())) {
      (gds.attribute("f3") ? gds.attribute("f3") : gds.append_attribute("f3")) =
          byDefault ? "1" : "0";
    }
  }
}

std::string SuggestionBook::Bytes() const { return registry::RegistryBytes(doc_); }

void SuggestionBook::Save() const {
  // The copy is made at most once per book. The flag is cleared even when copying failed, since
  // the copy error is ignored.
  if (keepBadCopy_) {
    std::error_code ec;
    std::filesystem::path bad = file_;
    bad += ".bad";
    std::filesystem::copy_file(file_, bad, std::filesystem::copy_options::overwrite_existing, ec);
    keepBadCopy_ = false;
  }
  // The file is replaced whole. When this throws, any bad copy taken above is already on disk.
  platform::WriteFileAtomically(file_, Bytes());
}

}  // namespace orvanta::waiterhub::padmenu
