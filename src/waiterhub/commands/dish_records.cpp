/*
 * Builds the dish rows of a catalogue answer. AddDishRecords writes one row per menu dish,
 * skipping any dish that the optional PadMenuFilter does not admit. Each row carries the dish's
 * fields as f1 to f17, with a flag sum from DishFlagNumber as f12. PadMenuFilter keeps the content
 * file's bytes and admits the trimmed id from each record line of that file.
 */
#include "waiterhub/commands/dish_records.h"

#include "catalogue/file_rows.h"
#include "catalogue/product.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/protocol/answer_node.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;

namespace {

constexpr std::string_view kFreeNameDishId = "99999";

}  // namespace

// Each property adds its own bit. Example: a set dish with a cooking method that is in stock gives
// 1 + 8 + 256 = 265. The bits 64 and 128 are never set here.
int DishFlagNumber(const catalogue::TProduct& dish) {
  int flags = 0;
  if (dish.IsSet) flags += 1;
  if (dish.Custom) flags += 2;
  if (dish.IsVarQty) flags += 4;
  if (dish.MultiZuof || !dish.ZuofID().empty()) flags += 8;
  if (dish.VariantPrice) flags += 16;
  if (dish.Details().Digits >= 1) flags += 32;
  if (dish.InStock) flags += 256;
  return flags;
}

PadMenuFilter::PadMenuFilter(std::string contentFileBytes) : bytes_(std::move(contentFileBytes)) {
  for (std::string_view line : catalogue::RecordLines(bytes_)) ids_.insert(text::Trim(line));
}

bool PadMenuFilter::Admits(std::string_view dishId) const {
  // The free-name dish passes every filter, so a pad menu file cannot hide it.
  return dishId == kFreeNameDishId || ids_.contains(dishId);
}

void AddDishRecords(AnswerNode& answer, const catalogue::TProductList& menu,
                    const PadMenuFilter* filter, std::string_view scaleMid) {
  static const std::string kPortion = Gbk("例");
  const std::string portionWithBlank = kPortion + " ";
  for (int i = 0; i < menu.Count(); ++i) {
    const catalogue::TProduct& dish = menu[i];
    if (filter && !filter->Admits(dish.PID())) continue;
    // With ScaleMid "1", a unit equal to the portion word gets a trailing blank; other units are
    // sent as they are.
    const std::string_view unit = scaleMid == "1" && dish.Units() == kPortion
                                      ? std::string_view(portionWithBlank)
                                      : dish.Units();
    AnswerNode row = answer.Add("row");
    row.Set("f1", dish.PID())
        .Set("f2", dish.GdsCode())
        .Set("f3", dish.QCode())
        .Set("f4", dish.Name1())
        .Set("f5", dish.Details().Size)
        .Set("f6", unit)
        .Set("f7", dish.Price().ToString())
        .Set("f8", dish.Category())
        .Set("f9", dish.VariantPrice ? "1" : "0")
        .Set("f11", dish.ZuofID());
    // f11 always carries the cooking-method id, empty or not, while f10 appears only when that id
    // is non-empty.
    if (!dish.ZuofID().empty()) row.Set("f10", "1");
    row.Set("f12", std::to_string(DishFlagNumber(dish))).Set("f13", dish.ZuofPrice());
    if (!dish.Name2().empty()) row.Set("f16", dish.Name2());
    if (!dish.Name3().empty()) row.Set("f17", dish.Name3());
  }
}

}  // namespace orvanta::waiterhub::commands
