/*
 * Parses a whole batch into statements by recursive descent before any of them runs; a lexer or
 * parser error throws out of ParseBatch, so no statement is returned. Parser holds the token list
 * and a cursor: Peek, Accept and Expect move the cursor, and Fail throws 102 near the current
 * token. Expressions descend through OR, AND, NOT, predicate and primary. Each node is built with
 * the exact source text it spans, which TextFrom cuts out using the token offsets, so later errors
 * can quote it.
 */
#include "sql_parser.h"

#include <charconv>
#include <utility>

#include "sql_error.h"
#include "sql_lexer.h"

namespace dbserver_sim {
namespace {

// Bounds nesting through parentheses, NOTs and function arguments, so deeper input fails with 102;
// AND and OR chains add no depth.
constexpr std::size_t kMaxDepth = 64;  // nested parentheses and NOTs

ExprPtr Make(auto node, std::string text) {
  return std::make_shared<const Expr>(Expr{std::move(node), std::move(text)});
}

class Parser {
 public:
  explicit Parser(std::string_view sql) : sql_(sql), tokens_(Tokenize(sql)) {}

  // Semicolons are optional, because each statement stops at the first token it cannot use: SELECT
  // 1 SELECT 2 gives two statements. Stray semicolons are skipped.
  std::vector<Statement> Batch() {
    std::vector<Statement> statements;
    while (!AtEnd()) {
      if (Peek().IsSymbol(";")) {
        ++at_;
        continue;
      }
      statements.push_back(OneStatement());
    }
    return statements;
  }

 private:
  // Clamps to the last token, kEnd, so looking ahead past the end yields kEnd; Next never moves
  // beyond it.
  const Token& Peek(std::size_t ahead = 0) const {
    return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
  }
  bool AtEnd() const { return Peek().kind == TokenKind::kEnd; }
  const Token& Next() {
    const Token& t = Peek();
    if (!AtEnd()) ++at_;
    return t;
  }
  // At the end of input the error names the last token read, so SELECT * FROM fails near 'FROM';
  // if no token has been read, the name is empty.
  [[noreturn]] void Fail() const {
    const Token& t = Peek();
    if (t.kind == TokenKind::kEnd) {
      throw SqlError(
          102, 1, 15,
          "Incorrect syntax near '" + (at_ > 0 ? tokens_[at_ - 1].text : std::string()) + "'.");
    }
    throw SyntaxError(t.text);
  }
  bool Accept(std::string_view keyword) {
    if (!Peek().Is(keyword)) return false;
    ++at_;
    return true;
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (!Peek().IsSymbol(symbol)) return false;
    ++at_;
    return true;
  }
  void Expect(std::string_view keyword) {
    if (!Accept(keyword)) Fail();
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!AcceptSymbol(symbol)) Fail();
  }
  // A bracketed or double-quoted name counts as a name even when it spells a reserved word, as in
  // [SELECT]; a bare word counts only if it is unreserved.
  bool IsName(const Token& t) const {
    return t.kind == TokenKind::kQuotedName || (t.kind == TokenKind::kWord && !IsReserved(t));
  }
  static bool IsReserved(const Token& t) {
    static constexpr std::string_view kReserved[] = {
        "SELECT", "FROM", "WHERE", "ORDER",  "BY",     "AND",    "OR",     "NOT",
        "LIKE",   "IS",   "NULL",  "INSERT", "INTO",   "VALUES", "UPDATE", "SET",
        "DELETE", "AS",   "ON",    "IN",     "CREATE", "TABLE",  "BACKUP", "USE",
        "TO",     "WITH", "TOP",   "ASC",    "DESC",   "GROUP",  "JOIN",   "UNION"};
    for (std::string_view k : kReserved) {
      if (t.Is(k)) return true;
    }
    return false;
  }
  std::string Name() {
    if (!IsName(Peek())) Fail();
    return Next().text;
  }
  // The whole token must parse as an int64, so 1.5, or a value beyond the int64 range, fails with
  // 102.
  std::int64_t WholeNumber() {
    const Token& t = Peek();
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), n);
    if (t.kind != TokenKind::kNumber || ec != std::errc() || end != t.text.data() + t.text.size()) {
      Fail();
    }
    ++at_;
    return n;
  }
  // Returns the source from token `first` up to the current token, with trailing spaces, CR and LF
  // cut, or an empty string when nothing has been consumed. After reading a = 1 with AND next, it
  // gives 'a = 1'.
  std::string TextFrom(std::size_t first) const {
    const std::size_t begin = tokens_[first].offset;
    const std::size_t end = at_ > first ? Peek().offset : begin;
    std::string_view text = sql_.substr(begin, end - begin);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
      text.remove_suffix(1);
    }
    return std::string(text);
  }

  Statement OneStatement() {
    if (Accept("SELECT")) return Select();
    if (Accept("INSERT")) return Insert();
    if (Accept("UPDATE")) return Update();
    if (Accept("DELETE")) return Delete();
    if (Accept("CREATE")) return CreateTable();
    if (Accept("BACKUP")) return Backup();
    if (Accept("USE")) return UseStatement{Name()};
    if (Accept("SET")) return Set();
    Fail();
  }

  // Takes one to three dot-separated parts, and db..t keeps an empty middle part. Only the last
  // part, the table, and with three parts the first, the database, are kept; so dbo.t leaves the
  // database unset, and four parts fail.
  TableName Table() {
    std::vector<std::string> parts{Name()};
    while (AcceptSymbol(".")) {
      if (Peek().IsSymbol(".")) {
        parts.emplace_back();
        continue;
      }
      parts.push_back(Name());
    }
    if (parts.size() > 3) Fail();
    TableName table;
    table.name = parts.back();
    if (parts.size() == 3) table.database = parts.front();
    return table;
  }

  // A * item is left without a value. An alias may follow AS, or stand bare as a name or as
  // 'text'; a reserved word after an item ends the item instead.
  SelectStatement Select() {
    SelectStatement s;
    if (Accept("TOP")) s.top = WholeNumber();
    do {
      SelectItem item;
      if (!AcceptSymbol("*")) {
        item.value = Expression();
        if (Accept("AS")) {
          if (Peek().kind == TokenKind::kText) {
            item.alias = Next().text;
          } else {
            item.alias = Name();
          }
        } else if (IsName(Peek()) || Peek().kind == TokenKind::kText) {
          item.alias = Next().text;
        }
      }
      s.items.push_back(std::move(item));
    } while (AcceptSymbol(","));
    if (Accept("FROM")) {
      s.from = Table();
      if (Accept("AS") || IsName(Peek())) Name();  // an alias of the only table changes nothing
    }
    if (Accept("WHERE")) s.where = Expression();
    if (Accept("ORDER")) {
      Expect("BY");
      do {
        OrderItem item{Expression(), false};
        if (Accept("DESC")) {
          item.descending = true;
        } else {
          Accept("ASC");
        }
        s.orderBy.push_back(std::move(item));
      } while (AcceptSymbol(","));
    }
    return s;
  }

  // INTO and the column list are optional. Several parenthesized rows may follow VALUES, each a
  // list of expressions.
  InsertStatement Insert() {
    InsertStatement s;
    Accept("INTO");
    s.table = Table();
    if (AcceptSymbol("(")) {
      do s.columns.push_back(Name());
      while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    Expect("VALUES");
    do {
      ExpectSymbol("(");
      std::vector<ExprPtr> row;
      do row.push_back(Expression());
      while (AcceptSymbol(","));
      ExpectSymbol(")");
      s.rows.push_back(std::move(row));
    } while (AcceptSymbol(","));
    return s;
  }

  UpdateStatement Update() {
    UpdateStatement s;
    s.table = Table();
    Expect("SET");
    do {
      std::string column = Name();
      ExpectSymbol("=");
      s.assignments.emplace_back(std::move(column), Expression());
    } while (AcceptSymbol(","));
    if (Accept("WHERE")) s.where = Expression();
    return s;
  }

  DeleteStatement Delete() {
    DeleteStatement s;
    Accept("FROM");
    s.table = Table();
    if (Accept("WHERE")) s.where = Expression();
    return s;
  }

  SqlType Type() {
    const Token& name = Peek();
    if (!IsName(name)) Fail();
    ++at_;
    int length = 1;  // char and varchar without a length hold one character
    if (AcceptSymbol("(")) {
      // The length is held to 1 << 20 (1048576) before it is narrowed to int; a length that is not
      // a number, such as max, fails with 102.
      length = static_cast<int>(std::min<std::int64_t>(WholeNumber(), 1 << 20));
      ExpectSymbol(")");
    }
    const std::optional<SqlType> type = TypeFromName(name.text, length);
    // A name that TypeFromName rejects for the given length gives 2715.
    if (!type) {
      throw SqlError(2715, 6, 16,
                     "Column, parameter, or variable #1: Cannot find data type " + name.text + ".");
    }
    return *type;
  }

  CreateTableStatement CreateTable() {
    Expect("TABLE");
    CreateTableStatement s;
    s.table = Table();
    ExpectSymbol("(");
    do {
      ColumnDefinition column;
      column.name = Name();
      column.type = Type();
      // Options may come in any order and may repeat. IDENTITY accepts only the seed and increment
      // (1, 1), and any other numbers fail with 102. NULL cannot undo an earlier IDENTITY or
      // PRIMARY KEY, and a PRIMARY KEY after NULL still makes the column not null.
      for (;;) {
        if (Accept("IDENTITY")) {
          if (AcceptSymbol("(")) {
            if (WholeNumber() != 1) Fail();
            ExpectSymbol(",");
            if (WholeNumber() != 1) Fail();
            ExpectSymbol(")");
          }
          column.identity = true;
          column.nullable = false;
        } else if (Accept("PRIMARY")) {
          Expect("KEY");
          column.primaryKey = true;
          column.nullable = false;
        } else if (Accept("NOT")) {
          Expect("NULL");
          column.nullable = false;
        } else if (Accept("NULL")) {
          column.nullable = !column.primaryKey && !column.identity;
        } else {
          break;
        }
      }
      s.columns.push_back(std::move(column));
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    return s;
  }

  BackupStatement Backup() {
    Expect("DATABASE");
    BackupStatement s;
    // The database is either a parameter or a name; in both cases it is stored as an expression
    // with its source text, a name becoming a text literal.
    if (Peek().kind == TokenKind::kParameter) {
      const std::size_t first = at_;
      s.database = Make(Parameter{Next().text}, TextFrom(first));
    } else {
      const std::size_t first = at_;
      s.database = Make(Literal{Value(Name())}, TextFrom(first));
    }
    Expect("TO");
    Expect("DISK");
    ExpectSymbol("=");
    // The disk is a single primary, such as 'file.bak' or @P2.
    s.disk = Primary(0);
    if (Accept("WITH")) {
      do {
        if (Accept("INIT")) {
          s.init = true;
        } else if (Accept("NOINIT")) {
          s.init = false;
        } else {
          // FORMAT, SKIP, NAME = '...', STATS = 10, ...: accepted, changing nothing here.
          Name();
          if (AcceptSymbol("=")) Primary(0);
        }
      } while (AcceptSymbol(","));
    }
    return s;
  }

  SetStatement Set() {
    // SET QUOTED_IDENTIFIER ON, SET TEXTSIZE 2147483647, SET TRANSACTION ISOLATION LEVEL READ
    // COMMITTED, ...: words and numbers up to the end of the statement.
    Name();
    // At least one word or number must follow the option name. Words and numbers are then taken
    // until a word that starts a statement, so SET NOCOUNT ON SELECT 1 stops before SELECT.
    // Nothing of the option is kept.
    if (Peek().kind != TokenKind::kWord && Peek().kind != TokenKind::kNumber) Fail();
    while ((Peek().kind == TokenKind::kWord && !StartsStatement(Peek())) ||
           Peek().kind == TokenKind::kNumber) {
      Next();
    }
    return {};
  }

  static bool StartsStatement(const Token& t) {
    for (std::string_view k :
         {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "BACKUP", "USE", "SET"}) {
      if (t.Is(k)) return true;
    }
    return false;
  }

  // Expressions, lowest precedence first.
  ExprPtr Expression(std::size_t depth = 0) {
    if (depth > kMaxDepth) Fail();
    const std::size_t first = at_;
    ExprPtr left = AndChain(depth);
    while (Accept("OR")) {
      ExprPtr right = AndChain(depth);
      left = Make(Logic{"OR", left, right}, TextFrom(first));
    }
    return left;
  }

  ExprPtr AndChain(std::size_t depth) {
    const std::size_t first = at_;
    ExprPtr left = Negation(depth);
    while (Accept("AND")) {
      ExprPtr right = Negation(depth);
      left = Make(Logic{"AND", left, right}, TextFrom(first));
    }
    return left;
  }

  ExprPtr Negation(std::size_t depth) {
    if (depth > kMaxDepth) Fail();
    const std::size_t first = at_;
    if (Accept("NOT")) {
      ExprPtr inner = Negation(depth + 1);
      return Make(Logic{"NOT", nullptr, inner}, TextFrom(first));
    }
    return Predicate(depth);
  }

  ExprPtr Predicate(std::size_t depth) {
    const std::size_t first = at_;
    ExprPtr left = Primary(depth);
    // Comparison operands are primaries, so comparisons do not chain; != is stored as <>.
    for (std::string_view op : {"=", "<>", "!=", "<=", ">=", "<", ">"}) {
      if (AcceptSymbol(op)) {
        ExprPtr right = Primary(depth);
        return Make(Comparison{op == "!=" ? "<>" : std::string(op), left, right}, TextFrom(first));
      }
    }
    if (Accept("IS")) {
      const bool negated = Accept("NOT");
      Expect("NULL");
      return Make(NullTest{left, negated}, TextFrom(first));
    }
    // A NOT here belongs to NOT LIKE or NOT IN; when neither follows, parsing fails, as in x NOT =
    // 1.
    const bool negated = Accept("NOT");
    if (Accept("LIKE")) {
      ExprPtr pattern = Primary(depth);
      return Make(LikeTest{left, pattern, negated}, TextFrom(first));
    }
    if (Accept("IN")) {
      ExpectSymbol("(");
      InList list{left, {}, negated};
      do list.items.push_back(Primary(depth));
      while (AcceptSymbol(","));
      ExpectSymbol(")");
      return Make(std::move(list), TextFrom(first));
    }
    if (negated) Fail();
    return left;
  }

  ExprPtr Primary(std::size_t depth) {
    if (depth > kMaxDepth) Fail();
    const std::size_t first = at_;
    const Token& t = Peek();
    if (t.kind == TokenKind::kText) {
      ++at_;
      return Make(Literal{Value(t.text)}, TextFrom(first));
    }
    // Integers may take a leading minus, which is its own symbol token; a number with a dot fails
    // with 102.
    if (t.kind == TokenKind::kNumber || t.IsSymbol("-")) {
      const bool minus = AcceptSymbol("-");
      if (Peek().kind != TokenKind::kNumber || Peek().text.find('.') != std::string::npos) Fail();
      const std::int64_t n = WholeNumber();
      return Make(Literal{Value(minus ? -n : n)}, TextFrom(first));
    }
    if (t.kind == TokenKind::kParameter) {
      ++at_;
      return Make(Parameter{t.text}, TextFrom(first));
    }
    if (t.Is("NULL")) {
      ++at_;
      return Make(Literal{Value()}, TextFrom(first));
    }
    // A parenthesized expression returns its inner node, parsed one level deeper, without a node
    // of its own.
    if (AcceptSymbol("(")) {
      ExprPtr inner = Expression(depth + 1);
      ExpectSymbol(")");
      return inner;
    }
    if (!IsName(t)) Fail();
    // Only a bare word directly before ( is a function, so [CONVERT](...) is not parsed as one.
    if (t.kind == TokenKind::kWord && Peek(1).IsSymbol("(")) return Function(depth);
    std::string name = Name();
    while (AcceptSymbol(".")) name = Name();  // table.column: the only table's column
    return Make(ColumnRef{std::move(name)}, TextFrom(first));
  }

  // CONVERT(type, value[, style]) and CAST(value AS type) both build a Convert node. GETDATE() and
  // CURRENT_TIMESTAMP() become the same GETDATE call, SCOPE_IDENTITY() becomes a lookup of
  // @@IDENTITY, and COUNT accepts only *. Any other name gives 195.
  ExprPtr Function(std::size_t depth) {
    const std::size_t first = at_;
    const Token& name = Next();
    ExpectSymbol("(");
    if (name.Is("CONVERT")) {
      Convert c;
      c.type = Type();
      ExpectSymbol(",");
      c.value = Expression(depth + 1);
      if (AcceptSymbol(",")) c.style = static_cast<int>(WholeNumber());
      ExpectSymbol(")");
      return Make(std::move(c), TextFrom(first));
    }
    if (name.Is("CAST")) {
      Convert c;
      c.value = Expression(depth + 1);
      Expect("AS");
      c.type = Type();
      ExpectSymbol(")");
      return Make(std::move(c), TextFrom(first));
    }
    if (name.Is("GETDATE") || name.Is("CURRENT_TIMESTAMP")) {
      ExpectSymbol(")");
      return Make(Call{"GETDATE", {}}, TextFrom(first));
    }
    if (name.Is("SCOPE_IDENTITY")) {
      ExpectSymbol(")");
      return Make(Parameter{"@@IDENTITY"}, TextFrom(first));
    }
    if (name.Is("COUNT")) {
      ExpectSymbol("*");
      ExpectSymbol(")");
      return Make(Call{"COUNT", {}}, TextFrom(first));
    }
    throw SqlError(195, 10, 15, "'" + name.text + "' is not a recognized built-in function name.");
  }

  std::string_view sql_;
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
};

}  // namespace

// Tokenizing happens in the constructor, so lexer errors also leave through here.
std::vector<Statement> ParseBatch(std::string_view sql) { return Parser(sql).Batch(); }

}  // namespace dbserver_sim
