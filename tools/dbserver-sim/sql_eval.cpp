/*
 * Type-checks and evaluates the parsed expressions of one statement against one table. TypeOf and
 * CheckCondition walk an expression without reading a row, so an unknown column or parameter is
 * reported before any data is touched. Evaluate then yields a value for one row, and Test yields
 * true, false or unknown for a condition. Parameters and @@variables are both found in the
 * EvalContext maps under ParameterKey's upper-case form, and columns are found by name in the
 * table. A condition handed to TypeOf or Evaluate, or a value handed to Test, reaches a catch-all
 * branch and throws.
 */
#include "sql_eval.h"

#include "overloaded.h"

#include "database_store.h"
#include "sql_error.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/utf8.h"

namespace dbserver_sim {
namespace {

// Names starting with @@ are looked up among the connection's variables and all others among the
// statement's parameters; SCOPE_IDENTITY() also arrives here, parsed as @@IDENTITY. A missing @@
// name is reported as a syntax error near the name as written, and a missing parameter as error
// 137.
const Value& Lookup(const std::string& name, const EvalContext& context) {
  const std::string key = ParameterKey(name);
  const auto& map = key.starts_with("@@") ? context.variables : context.parameters;
  const auto it = map.find(key);
  if (it == map.end()) {
    if (key.starts_with("@@")) throw SyntaxError(name);
    throw SqlError(137, 2, 15, "Must declare the scalar variable \"" + name + "\".");
  }
  return it->second;
}

// With no table, as in a SELECT without FROM, every column is unknown and gives 207.
std::size_t ColumnOf(const ColumnRef& c, const Table* table) {
  const std::optional<std::size_t> index = table ? table->ColumnIndex(c.name) : std::nullopt;
  if (!index) throw SqlError(207, 1, 16, "Invalid column name '" + c.name + "'.");
  return *index;
}

// Types a runtime value, such as a parameter's. Text is nvarchar sized in characters, counting
// each byte that is not a UTF-8 continuation byte: 'héllo' is 6 bytes but 5 characters, so
// nvarchar(5). The size is held to 1..4000, so an empty string is nvarchar(1). An integer is int
// when it fits in 32 bits and bigint otherwise; any other kind of value is typed int.
SqlType TypeOfValue(const Value& v) {
  if (std::holds_alternative<std::string>(v)) {
    const std::string& s = std::get<std::string>(v);
    int length = 0;
    for (char c : s) length += orvanta::text::IsUtf8Continuation(c) ? 0 : 1;
    return {TypeKind::kNVarChar, std::max(1, std::min(length, 4000))};
  }
  if (std::holds_alternative<DateTime>(v)) return {TypeKind::kDateTime, 0};
  if (const auto* n = std::get_if<std::int64_t>(&v)) {
    return {*n >= INT32_MIN && *n <= INT32_MAX ? TypeKind::kInt : TypeKind::kBigInt, 0};
  }
  return {TypeKind::kInt, 0};
}

}  // namespace

// Only ASCII letters are raised, so @p1 and @P1 share the key @P1.
std::string ParameterKey(std::string_view name) { return orvanta::text::ToUpperAscii(name); }

// Answers from the expression's shape alone and never reads a row. A column takes its declared
// type; COUNT is int, and the only other Call the parser makes is GETDATE, which is datetime.
SqlType TypeOf(const Expr& e, const Table* table, const EvalContext& context) {
  return std::visit(Overloaded{
                        [&](const ColumnRef& c) { return table->columns[ColumnOf(c, table)].type; },
                        [&](const Literal& l) {
                          // Literal text, unlike parameter text, is varchar sized in bytes after
                          // conversion to GBK and held to 1..8000: 'ab中' is 1+1+2 = 4 GBK bytes,
                          // so varchar(4).
                          if (const auto* s = std::get_if<std::string>(&l.value)) {
                            const int bytes = static_cast<int>(orvanta::text::Utf8ToGbk(*s).size());
                            return SqlType{TypeKind::kVarChar, std::max(1, std::min(bytes, 8000))};
                          }
                          return TypeOfValue(l.value);
                        },
                        [&](const Parameter& p) { return TypeOfValue(Lookup(p.name, context)); },
                        [&](const Call& c) {
                          return c.function == "COUNT" ? SqlType{TypeKind::kInt, 0}
                                                       : SqlType{TypeKind::kDateTime, 0};
                        },
                        [&](const Convert& c) {
                          // The operand is typed only so that its unknown columns and parameters
                          // still raise errors; the result is the target type.
                          TypeOf(*c.value, table, context);
                          return c.type;
                        },
                        [&](const auto&) -> SqlType { throw SyntaxError(e.text); },
                    },
                    e.node);
}

// Types every operand of a condition, recursing through AND, OR and NOT, so names are checked
// before any row is read. A bare value where a condition belongs, as in WHERE 1, gives 4145.
void CheckCondition(const Expr& e, const Table* table, const EvalContext& context) {
  std::visit(Overloaded{
                 [&](const Comparison& c) {
                   TypeOf(*c.left, table, context);
                   TypeOf(*c.right, table, context);
                 },
                 [&](const LikeTest& l) {
                   TypeOf(*l.value, table, context);
                   TypeOf(*l.pattern, table, context);
                 },
                 [&](const NullTest& n) { TypeOf(*n.value, table, context); },
                 [&](const InList& in) {
                   TypeOf(*in.value, table, context);
                   for (const ExprPtr& item : in.items) TypeOf(*item, table, context);
                 },
                 [&](const Logic& l) {
                   if (l.left) CheckCondition(*l.left, table, context);
                   CheckCondition(*l.right, table, context);
                 },
                 [&](const auto&) {
                   throw SqlError(4145, 1, 15,
                                  "An expression of non-boolean type specified in a context where "
                                  "a condition is expected, near '" +
                                      e.text + "'.");
                 },
             },
             e.node);
}

Value Evaluate(const Expr& e, const Table* table, const std::vector<Value>* row,
               const EvalContext& context) {
  return std::visit(
      Overloaded{
          [&](const ColumnRef& c) -> Value {
            const std::size_t index = ColumnOf(c, table);
            // A known column with no row to read, because row is null, is reported as 207 too.
            if (!row) throw SqlError(207, 1, 16, "Invalid column name '" + c.name + "'.");
            return (*row)[index];
          },
          [&](const Literal& l) { return l.value; },
          [&](const Parameter& p) { return Lookup(p.name, context); },
          [&](const Call& c) -> Value {
            // GETDATE yields the context's single time, so every row evaluated with one context
            // sees the same value. COUNT(*) cannot be evaluated per row and gives 8120.
            if (c.function == "GETDATE") return context.now;
            throw SqlError(8120, 1, 16, "COUNT(*) is not allowed here.");
          },
          [&](const Convert& c) -> Value {
            const Value v = Evaluate(*c.value, table, row, context);
            // A datetime converted to text is first formatted in the CONVERT style, or style 0
            // when none is given; a style FormatDateTime does not know gives 281. The formatted
            // text then goes through ConvertTo like any other text.
            if (c.type.IsText() && std::holds_alternative<DateTime>(v)) {
              const std::optional<std::string> text =
                  FormatDateTime(std::get<DateTime>(v), c.style.value_or(0));
              if (!text) {
                throw SqlError(281, 1, 16,
                               std::to_string(*c.style) +
                                   " is not a valid style number when converting from datetime to "
                                   "a character string.");
              }
              return ConvertTo(Value(*text), c.type, true);
            }
            return ConvertTo(v, c.type, true);
          },
          [&](const auto&) -> Value { throw SyntaxError(e.text); },
      },
      e.node);
}

std::optional<bool> Test(const Expr& e, const Table* table, const std::vector<Value>* row,
                         const EvalContext& context) {
  auto value = [&](const ExprPtr& x) { return Evaluate(*x, table, row, context); };
  return std::visit(Overloaded{
                        [&](const Comparison& c) -> std::optional<bool> {
                          const Value a = value(c.left), b = value(c.right);
                          // A comparison with a NULL on either side is unknown, never false.
                          if (IsNull(a) || IsNull(b)) return std::nullopt;
                          const int order = dbserver_sim::Compare(a, b);
                          if (c.op == "=") return order == 0;
                          if (c.op == "<>") return order != 0;
                          if (c.op == "<") return order < 0;
                          if (c.op == ">") return order > 0;
                          if (c.op == "<=") return order <= 0;
                          // The parser turns != into <> and makes only these six operators, so
                          // whatever reaches this line is >=.
                          return order >= 0;
                        },
                        [&](const LikeTest& l) -> std::optional<bool> {
                          const Value v = value(l.value), p = value(l.pattern);
                          if (IsNull(v) || IsNull(p)) return std::nullopt;
                          // Both sides are converted to varchar(8000) first, so a number or a date
                          // is matched by its text form.
                          const SqlType text{TypeKind::kVarChar, 8000};
                          const bool match = Like(std::get<std::string>(ConvertTo(v, text, true)),
                                                  std::get<std::string>(ConvertTo(p, text, true)));
                          return match != l.negated;
                        },
                        [&](const NullTest& n) -> std::optional<bool> {
                          return IsNull(value(n.value)) != n.negated;
                        },
                        [&](const InList& in) -> std::optional<bool> {
                          const Value v = value(in.value);
                          if (IsNull(v)) return std::nullopt;
                          // A NULL item cannot match, but it makes a miss unknown: 1 IN (1, NULL)
                          // is true at the first item, while 3 IN (1, NULL) and 3 NOT IN (1, NULL)
                          // are both unknown.
                          bool unknown = false;
                          for (const ExprPtr& item : in.items) {
                            const Value x = value(item);
                            if (IsNull(x)) {
                              unknown = true;
                            } else if (dbserver_sim::Compare(v, x) == 0) {
                              return !in.negated;
                            }
                          }
                          if (unknown) return std::nullopt;
                          return in.negated;
                        },
                        [&](const Logic& l) -> std::optional<bool> {
                          // Both operands are evaluated before they are combined, so an error in
                          // either side is raised even when the other side alone decides the
                          // result.
                          const std::optional<bool> right = Test(*l.right, table, row, context);
                          if (l.op == "NOT") {
                            if (!right) return std::nullopt;
                            return !*right;
                          }
                          const std::optional<bool> left = Test(*l.left, table, row, context);
                          // In AND, false beats unknown; in OR, true beats unknown. With x NULL, x
                          // = 1 AND 1 = 0 is false, x = 1 OR 1 = 1 is true, and x = 1 AND 1 = 1 is
                          // unknown.
                          if (l.op == "AND") {
                            if (left == false || right == false) return false;
                            if (!left || !right) return std::nullopt;
                            return true;
                          }
                          if (left == true || right == true) return true;
                          if (!left || !right) return std::nullopt;
                          return false;
                        },
                        [&](const auto&) -> std::optional<bool> { throw SyntaxError(e.text); },
                    },
                    e.node);
}

}  // namespace dbserver_sim
