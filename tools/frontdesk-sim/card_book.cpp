/*
 * Loads member cards from a fixed-column text file and checks card passwords against a SHA-256
 * digest of the card number, a colon and the password. Read is the only way a card gets onto a
 * table's list in readAt_, and MayPay consults that list, so a card must be read at a table before
 * it may pay there. ForgetTable drops the table's list, so its cards must be read again. Balances
 * live only in cards_.
 */
#include "card_book.h"

#include <openssl/evp.h>

#include <algorithm>

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

constexpr std::size_t kMaxCardFileBytes = 1 << 20;

// Compares without stopping at the first difference, so the time does not tell how much matched.
bool SameText(std::string_view a, std::string_view b) {
  // A length mismatch returns at once, so only the length can show in the timing.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string CardPasswordDigest(std::string_view number, std::string_view password) {
  std::string input(number);
  input += ':';
  input += password;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    // An empty result can never equal a card's non-empty digest, so a failed hash counts as a
    // wrong password.
    return {};
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte becomes two lower-case hex digits, for example 0xA5 gives "a5". SHA-256's 32 bytes
    // give the 64 characters of the file's digest column.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

CardBook::CardBook(std::vector<MemberCard> cards) : cards_(std::move(cards)) {}

MemberCard* CardBook::Find(std::string_view number) {
  const std::string_view wanted = text::Trim(number);
  // A blank or all-space number never matches a card.
  if (wanted.empty()) return nullptr;
  for (MemberCard& card : cards_) {
    if (card.number == wanted) return &card;
  }
  return nullptr;
}

CardBook::Check CardBook::Read(std::string_view number, std::string_view password,
                               const std::string& table) {
  MemberCard* card = Find(number);
  if (!card) return Check::kUnknown;
  if (card->Locked()) return Check::kLocked;
  // A card with no digest accepts no password. Every attempt still counts, and the fifth failure
  // in a row reports kLocked on that same call.
  if (card->digest.empty() || !SameText(CardPasswordDigest(card->number, password), card->digest)) {
    ++card->wrongPasswords;
    return card->Locked() ? Check::kLocked : Check::kWrongPassword;
  }
  // A correct password resets the count, so only wrong passwords in a row lead to the lock.
  card->wrongPasswords = 0;
  readAt_[table].insert(card->number);
  return Check::kAccepted;
}

bool CardBook::MayPay(std::string_view number, const std::string& table) const {
  const auto it = readAt_.find(table);
  // The number is trimmed as in Find, so a padded number matches the stored one.
  return it != readAt_.end() && it->second.count(std::string(text::Trim(number))) > 0;
}

void CardBook::ForgetTable(const std::string& table) { readAt_.erase(table); }

CardBook LoadCardBook(const std::filesystem::path& programFolder) {
  std::vector<MemberCard> cards;
  const auto bytes =
      platform::ReadFile(platform::ResolveName(programFolder, "txt/会员卡.TXT"), kMaxCardFileBytes);
  if (!bytes) return CardBook();
  for (const std::string_view line : text::SplitLines(*bytes)) {
    MemberCard card;
    card.number = std::string(text::Column(line, 1, 15));
    const auto balance = text::Currency::Parse(text::Column(line, 16, 9));
    // A line with no number or an unreadable balance is skipped without notice.
    if (card.number.empty() || !balance) continue;
    card.balance = *balance;
    card.type = std::string(text::Column(line, 25, 10));
    card.holder = std::string(text::Column(line, 35, 20));
    // Lower-cased so that a digest written in upper-case hex still matches CardPasswordDigest's
    // output.
    card.digest = text::ToLowerAscii(text::Column(line, 55, 64));
    cards.push_back(std::move(card));
  }
  return CardBook(std::move(cards));
}

}  // namespace orvanta::frontdesk
