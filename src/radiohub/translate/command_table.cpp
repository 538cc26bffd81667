/*
 * Maps a handset's request code to its front-desk command word and data field widths through a
 * fixed table searched in order. Words are stored as UTF-8 and, on each lookup, converted to GBK
 * and fitted to 4 bytes.
 */
#include "radiohub/translate/command_table.h"

#include <string_view>

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::translate {
namespace {

// One table row: the request code, the command word in UTF-8, and the data field widths.
struct Entry {
  std::uint8_t code;
  std::string_view word;  // UTF-8
  std::vector<int> widths;
};

const std::vector<Entry>& Table() {
  // A function-local static, built once on first use and shared by every lookup.
  static const std::vector<Entry> table = {
      {0, "应答无信息", {}},
      {1, "上一包接受正常无误码", {}},
      {2, "上一包有误码，请求重", {}},
      {3, "请继续发送上一屏(每屏", {}},
      {4, "请继续发送下一屏(每屏", {}},
      {5, "KJ", {}},
      {6, "KXHZ", {}},
      {7, "LBKX", {2}},
      {8, "THKX", {4}},
      {9, "YDHZ", {}},
      {10, "THYD", {4}},
      {11, "KHKH", {10}},
      {12, "PYKH", {10}},
      {13, "KT", {4, 2, 5}},
      {14, "HT", {7, 7}},
      {15, "BT", {7, 7}},
      {16, "YDDD", {1, 6}},
      {17, "XGTT", {7, 2, 5}},
      {18, "DC", {7, 5, 4, 12, 2, 1, 3, 4, 2}},
      {19, "GT", {7, 5}},
      {20, "JC", {7, 5, 4, 14, 4, 4, 1, 12}},
      {21, "TC", {7, 10, 8, 4, 10}},
      {22, "ZZCC", {7}},
      {23, "ZZHC", {7}},
      {24, "CPCC", {7, 5}},
      {25, "CPHC", {7, 5}},
      {26, "ZDCX", {7}},
      {27, "DYJZ", {7, 10, 10}},
      {28, "DX", {3, 100}},
      {29, "DL", {10, 4, 8}},
      {30, "XGMM", {8, 8}},
      {31, "ZLQR", {7, 5, 10, 8}},
      {32, "CPYQ", {7, 10, 12}},
      {33, "FLASH错误无法写入", {}},
      {34, "KHYQ", {7, 12}},
      {35, "通知下载数据的点菜机", {}},
      {36, "DJZD", {7}},
      {37, "ZKMD", {7}},
      {38, "DXFD", {7}},
      {39, "CLCC", {7, 8}},
      {40, "GQLB", {}},
      {85, "测试", {}},
      {254, "", {}},
  };
  return table;
}

}  // namespace

CommandSpec BaseCommandFor(std::uint8_t code) {
  for (const Entry& e : Table()) {
    // A GBK Chinese character is 2 bytes, so fitting to 4 bytes keeps two characters. Code 18's
    // widths add up to 40 bytes, one order record.
    if (e.code == code) return {text::FitWidth(text::Utf8ToGbk(e.word), 4), e.widths};
  }
  // Codes missing from the table, such as 41..84, get "NOFu" and no fields.
  return {"NOFu", {}};
}

}  // namespace orvanta::radiohub::translate
