#pragma once
// The statements the stand-in understands, as the parser hands them to the engine: SELECT from
// one table (or none), INSERT ... VALUES, UPDATE, DELETE, CREATE TABLE, BACKUP DATABASE, USE and
// SET (accepted and left alone).
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sql_value.h"

namespace dbserver_sim {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct ColumnRef {
  std::string name;
};
struct Literal {
  Value value;
};
struct Parameter {
  std::string name;  // "@P1"; "@@VERSION" for a server variable
};
struct Call {
  std::string function;  // upper case: GETDATE, COUNT (with no argument: COUNT(*))
  std::vector<ExprPtr> args;
};
struct Convert {
  SqlType type;
  ExprPtr value;
  std::optional<int> style;
};
struct Comparison {
  std::string op;  // = <> < > <= >=
  ExprPtr left, right;
};
struct LikeTest {
  ExprPtr value, pattern;
  bool negated = false;
};
struct NullTest {
  ExprPtr value;
  bool negated = false;
};
struct InList {
  ExprPtr value;
  std::vector<ExprPtr> items;
  bool negated = false;
};
struct Logic {
  std::string op;  // AND, OR, NOT (right only)
  ExprPtr left, right;
};

struct Expr {
  std::variant<ColumnRef, Literal, Parameter, Call, Convert, Comparison, LikeTest, NullTest, InList,
               Logic>
      node;
  std::string text;  // as written, for messages
};

// [database.][schema.]name; "master..sysobjects" names the database master.
struct TableName {
  std::string database;  // empty: the connection's current database
  std::string name;
};

struct SelectItem {
  ExprPtr value;  // null for *
  std::string alias;
};

struct OrderItem {
  ExprPtr value;
  bool descending = false;
};

struct SelectStatement {
  std::optional<std::int64_t> top;
  std::vector<SelectItem> items;
  std::optional<TableName> from;
  ExprPtr where;
  std::vector<OrderItem> orderBy;
};

struct InsertStatement {
  TableName table;
  std::vector<std::string> columns;  // empty: all, in the table's order
  std::vector<std::vector<ExprPtr>> rows;
};

struct UpdateStatement {
  TableName table;
  std::vector<std::pair<std::string, ExprPtr>> assignments;
  ExprPtr where;
};

struct DeleteStatement {
  TableName table;
  ExprPtr where;
};

struct ColumnDefinition {
  std::string name;
  SqlType type;
  bool identity = false;
  bool primaryKey = false;
  bool nullable = true;
};

struct CreateTableStatement {
  TableName table;
  std::vector<ColumnDefinition> columns;
};

struct BackupStatement {
  ExprPtr database;  // a name (as a text literal) or a parameter
  ExprPtr disk;
  bool init = false;
};

struct UseStatement {
  std::string database;
};

struct SetStatement {};

using Statement = std::variant<SelectStatement, InsertStatement, UpdateStatement, DeleteStatement,
                               CreateTableStatement, BackupStatement, UseStatement, SetStatement>;

}  // namespace dbserver_sim
