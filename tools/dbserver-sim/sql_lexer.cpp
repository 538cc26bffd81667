/*
 * Scans the batch once from left to right, dropping blanks and comments and classing each token by
 * its first character. Each token keeps the byte offset where it began, which the parser uses to
 * cut out source text. The list always ends with a kEnd token at the batch's length, so the parser
 * can look one token past the last real one.
 */
#include "sql_lexer.h"

#include "sql_error.h"
#include "text/gbk_width.h"

namespace dbserver_sim {
namespace {

// Bytes from 0x80 up start words, so names in multibyte text lex as words; # also starts a word,
// so #name is a single word.
bool IsWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Digits, $ and @ may follow inside a word, as in a1$b.
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '@'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The quoted part from `at` (on the opening quote) to the closing one; a doubled closing quote
// stands for one. Moves `at` past the closing quote.
bool ReadQuoted(std::string_view sql, std::size_t& at, char close, std::string& out) {
  // On finding the closing quote it returns true with `at` moved past it; if the input ends first
  // it returns false and leaves `at` unchanged. 'it''s' reads as it's.
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] != close) {
      out += sql[i];
    } else if (i + 1 < sql.size() && sql[i + 1] == close) {
      out += close;
      ++i;
    } else {
      at = i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

bool Token::Is(std::string_view keyword) const {
  return kind == TokenKind::kWord && orvanta::text::EqualsNoCase(text, keyword);
}

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
      continue;
    }
    if (sql.substr(at, 2) == "--") {
      const std::size_t end = sql.find('\n', at);
      at = end == std::string_view::npos ? sql.size() : end + 1;
      continue;
    }
    if (sql.substr(at, 2) == "/*") {
      const std::size_t end = sql.find("*/", at + 2);
      if (end == std::string_view::npos) {
        throw SqlError(113, 1, 15, "Missing end comment mark '*/'.");
      }
      at = end + 2;
      continue;
    }
    Token token;
    token.offset = at;
    // An N before a quote is skipped, so N'x' and 'x' give the same kText token; the token's
    // offset still points at the N.
    if ((c == 'N' || c == 'n') && at + 1 < sql.size() && sql[at + 1] == '\'') ++at;
    const char q = sql[at];
    if (q == '\'' || q == '[' || q == '"') {
      token.kind = q == '\'' ? TokenKind::kText : TokenKind::kQuotedName;
      if (!ReadQuoted(sql, at, q == '[' ? ']' : q, token.text)) {
        // Unclosed text gives 105 quoting what was read so far; an unclosed [name] or "name" gives
        // 1038.
        if (q == '\'') {
          throw SqlError(
              105, 1, 15,
              "Unclosed quotation mark after the character string '" + token.text + "'.");
        }
        throw SqlError(1038, 1, 15, "An object or column name is missing or empty.");
      }
    } else if (IsDigit(q) || (q == '.' && at + 1 < sql.size() && IsDigit(sql[at + 1]))) {
      token.kind = TokenKind::kNumber;
      while (at < sql.size() && (IsDigit(sql[at]) || sql[at] == '.')) token.text += sql[at++];
    } else if (q == '@') {
      token.kind = TokenKind::kParameter;
      token.text += sql[at++];
      if (at < sql.size() && sql[at] == '@') token.text += sql[at++];
      while (at < sql.size() && IsWordChar(sql[at])) token.text += sql[at++];
    } else if (IsWordStart(q)) {
      token.kind = TokenKind::kWord;
      while (at < sql.size() && IsWordChar(sql[at])) token.text += sql[at++];
    } else {
      // Any other character, such as ; ( or +, becomes a one-character symbol unless it begins one
      // of the four two-character operators.
      token.kind = TokenKind::kSymbol;
      const std::string_view two = sql.substr(at, 2);
      if (two == "<>" || two == "!=" || two == "<=" || two == ">=") {
        token.text = std::string(two);
        at += 2;
      } else {
        token.text = std::string(1, q);
        ++at;
      }
    }
    tokens.push_back(std::move(token));
  }
  tokens.push_back(Token{TokenKind::kEnd, "", sql.size()});
  return tokens;
}

}  // namespace dbserver_sim
