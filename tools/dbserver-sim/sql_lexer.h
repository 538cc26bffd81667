#pragma once
// Cuts a batch of T-SQL into tokens: words, [bracketed] or "quoted" names, 'text' and N'text'
// (with '' for a quote), numbers, @parameters and @@variables, symbols. Comments (-- and /* */)
// and blanks fall away.
#include <string>
#include <string_view>
#include <vector>

namespace dbserver_sim {

enum class TokenKind { kWord, kQuotedName, kText, kNumber, kParameter, kSymbol, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;  // a name or text without its quotes; a word as written
  std::size_t offset = 0;

  // A word equal to `keyword` (upper case) without regard to case.
  bool Is(std::string_view keyword) const;
  bool IsSymbol(std::string_view symbol) const {
    return kind == TokenKind::kSymbol && text == symbol;
  }
};

// Throws SqlError 102 at an unclosed quote or comment, 105 for an unclosed quoted text.
std::vector<Token> Tokenize(std::string_view sql);

}  // namespace dbserver_sim
