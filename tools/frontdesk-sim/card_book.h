#pragma once
// The front desk's member cards, read from the program folder's txt/会员卡.TXT (GBK, one card a
// line, byte columns counted from 1): card number 1-15, balance 16-24, card type 25-34, holder
// 35-54, password digest 55-118. The digest is the SHA-256 (lower-case hex) of the card number, a
// colon and the password, so the file never holds a password. Balances change in memory only.
//
// A card is read with its password at a table before it pays there; five wrong passwords in a
// row lock it.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/currency.h"

namespace orvanta::frontdesk {

struct MemberCard {
  std::string number;
  text::Currency balance;
  std::string type;    // GBK
  std::string holder;  // GBK
  std::string digest;  // of number:password
  int wrongPasswords = 0;
  bool Locked() const { return wrongPasswords >= 5; }
};

// The digest a card file holds for a password.
std::string CardPasswordDigest(std::string_view number, std::string_view password);

class CardBook {
 public:
  CardBook() = default;
  explicit CardBook(std::vector<MemberCard> cards);

  MemberCard* Find(std::string_view number);

  enum class Check { kAccepted, kUnknown, kWrongPassword, kLocked };
  // Checks the password; a card accepted is allowed to pay at the table until it is settled.
  Check Read(std::string_view number, std::string_view password, const std::string& table);
  bool MayPay(std::string_view number, const std::string& table) const;
  // The table is settled or cleared: its cards must be read again.
  void ForgetTable(const std::string& table);

 private:
  std::vector<MemberCard> cards_;
  std::map<std::string, std::set<std::string>> readAt_;  // table -> cards read there
};

// Reads txt/会员卡.TXT of the program folder (at most 1 MiB); a missing file gives no cards.
CardBook LoadCardBook(const std::filesystem::path& programFolder);

}  // namespace orvanta::frontdesk
