/*
 * Executes parsed SQL batches against the DatabaseStore. SqlEngine::Run parses the whole batch,
 * then holds the store's lock for all its statements. Each statement gets a fresh EvalContext
 * (parameters, @@ variables, current time) and a new Runner. Runner dispatches on the statement
 * kind, turns errors into messages in the StatementResult, and saves the database after each
 * change. Insert and Update build the new rows in a copy and replace the table only after every
 * check passes.
 */
#include "sql_engine.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "backup_file.h"
#include "overloaded.h"
#include "sql_eval.h"
#include "sql_parser.h"
#include "system_tables.h"
#include "text/gbk_width.h"

namespace dbserver_sim {
namespace {

// Returned as @@VERSION.
constexpr char kVersion[] =
    "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) (dbserver-sim, a stand-in for tests)";

// Lives for one statement. current_ remembers the database an INSERT or UPDATE targets, for the
// table label in error text.
class Runner {
 public:
  Runner(DatabaseStore& store, const BackupFaults& faults, SessionState& session,
         EvalContext context)
      : store_(store), faults_(faults), session_(session), context_(std::move(context)) {}

  // Every outcome lands in the returned result. A SqlError becomes its message; any other
  // std::exception, which Save can throw, becomes error 3202. Fail clears rows and row count, so a
  // failed statement reports neither. SET statements do nothing.
  StatementResult Run(const Statement& statement) {
    StatementResult result;
    try {
      std::visit(Overloaded{
                     [&](const SelectStatement& s) { Select(s, result); },
                     [&](const InsertStatement& s) { Insert(s, result); },
                     [&](const UpdateStatement& s) { Update(s, result); },
                     [&](const DeleteStatement& s) { Delete(s, result); },
                     [&](const CreateTableStatement& s) { CreateTable(s); },
                     [&](const BackupStatement& s) { Backup(s, result); },
                     [&](const UseStatement& s) { Use(s, result); },
                     [&](const SetStatement&) {},
                 },
                 statement);
    } catch (const SqlError& e) {
      Fail(result, e.Message());
    } catch (const std::exception& e) {
      // The data folder could not be written: the change stays in memory only.
      Fail(result, {3202, 1, 16, std::string("Write on the data folder failed: ") + e.what()});
    }
    return result;
  }

 private:
  static void Fail(StatementResult& result, ServerMessage message) {
    result.failed = true;
    result.rows.reset();
    result.rowCount.reset();
    result.messages.push_back(std::move(message));
  }

  // An unqualified name uses the session's current database; "db..table" uses db. Lookup is
  // case-insensitive.
  Database& DatabaseOf(const TableName& name) {
    const std::string& wanted = name.database.empty() ? session_.database : name.database;
    Database* db = store_.Find(wanted);
    if (!db) {
      throw SqlError(911, 1, 16,
                     "Database '" + wanted +
                         "' does not exist. Make sure that the name is entered correctly.");
    }
    return *db;
  }

  // Keeps the database prefix when given, e.g. 'shop..orders'.
  [[noreturn]] static void NoSuchObject(const TableName& name) {
    throw SqlError(208, 1, 16,
                   "Invalid object name '" + (name.database.empty() ? "" : name.database + "..") +
                       name.name + "'.");
  }

  // A table the statement changes.
  Table& UserTable(const TableName& name, Database*& db) {
    // Only user tables are found here, so an INSERT, UPDATE or DELETE on a system table gets error
    // 208.
    db = &DatabaseOf(name);
    Table* table = db->FindTable(name.name);
    if (!table) NoSuchObject(name);
    return *table;
  }

  // A user table is looked up first, then a system table. The system table is built as a Table
  // copy held in `system`, so `table` stays valid for the whole statement. Without FROM, the
  // select runs once over an empty row.
  void Select(const SelectStatement& s, StatementResult& result) {
    result.command = CommandKind::kSelect;
    std::optional<Table> system;
    const Table* table = nullptr;
    if (s.from) {
      Database& db = DatabaseOf(*s.from);
      table = db.FindTable(s.from->name);
      if (!table) {
        system = SystemTable(s.from->name, db, store_);
        if (!system) NoSuchObject(*s.from);
        table = &*system;
      }
    }
    // The columns, with * spelled out.
    std::vector<ExprPtr> values;
    std::vector<std::string> aliases;  // beside `values`
    ResultSet set;
    bool counting = false;
    for (const SelectItem& item : s.items) {
      // An item without a value is `*`. It expands to every column with an empty alias, and needs
      // a FROM (error 263).
      if (!item.value) {
        if (!table) throw SqlError(263, 1, 16, "Must specify table to select from.");
        for (const ColumnDefinition& c : table->columns) {
          values.push_back(std::make_shared<const Expr>(Expr{ColumnRef{c.name}, c.name}));
          aliases.emplace_back();
          set.columns.push_back({c.name, c.type});
        }
        continue;
      }
      const SqlType type = TypeOf(*item.value, table, context_);
      // A result column takes its alias, else the column's declared spelling for a bare column
      // reference, else an empty name.
      std::string name = item.alias;
      const auto* column = std::get_if<ColumnRef>(&item.value->node);
      if (name.empty() && column) name = table->columns[*table->ColumnIndex(column->name)].name;
      // Any COUNT call switches the whole statement to a single aggregate row.
      if (const auto* call = std::get_if<Call>(&item.value->node);
          call && call->function == "COUNT") {
        counting = true;
      }
      values.push_back(item.value);
      aliases.push_back(item.alias);
      set.columns.push_back({name, type});
    }
    if (s.where) CheckCondition(*s.where, table, context_);

    std::vector<const std::vector<Value>*> rows;
    const std::vector<Value> none;
    if (!table) {
      rows.push_back(&none);
    } else {
      for (const auto& row : table->rows) {
        // Only a condition result equal to true keeps the row; false and any other outcome exclude
        // it.
        if (!s.where || Test(*s.where, table, &row, context_) == true) rows.push_back(&row);
      }
    }
    // In the counting branch every item must be a COUNT, and each yields the number of matching
    // rows. For 3 matching rows, SELECT COUNT(*), COUNT(x) gives one row (3, 3). COUNT's argument
    // is never evaluated, and ORDER BY and TOP are not applied.
    if (counting) {
      std::vector<Value> out;
      for (const ExprPtr& v : values) {
        const auto* call = std::get_if<Call>(&v->node);
        if (!call || call->function != "COUNT") {
          throw SqlError(8120, 1, 16,
                         "Column '" + v->text +
                             "' is invalid in the select list because it is not contained in "
                             "either an aggregate function or the GROUP BY clause.");
        }
        out.emplace_back(static_cast<std::int64_t>(rows.size()));
      }
      set.rows.push_back(std::move(out));
    } else {
      Order(s, values, aliases, table, rows);
      for (const auto* row : rows) {
        // TOP is applied after ordering; a negative TOP counts as 0 and returns no rows.
        if (s.top && set.rows.size() >= static_cast<std::size_t>(std::max<std::int64_t>(*s.top, 0)))
          break;
        std::vector<Value> out;
        out.reserve(values.size());
        for (const ExprPtr& v : values)
          out.push_back(Evaluate(*v, table, table ? row : nullptr, context_));
        set.rows.push_back(std::move(out));
      }
    }
    // The row count is the number of rows returned.
    result.rowCount = static_cast<std::int64_t>(set.rows.size());
    result.rows = std::move(set);
  }

  void Order(const SelectStatement& s, const std::vector<ExprPtr>& values,
             const std::vector<std::string>& aliases, const Table* table,
             std::vector<const std::vector<Value>*>& rows) {
    if (s.orderBy.empty()) return;
    // ORDER BY names a select item by its alias or its position, else any expression.
    std::vector<std::pair<ExprPtr, bool>> keys;
    for (const OrderItem& item : s.orderBy) {
      ExprPtr key = item.value;
      // An integer literal is a 1-based position: ORDER BY 2 sorts by the second select item. 0, 3
      // with two items, or a non-integer literal raise error 108.
      if (const auto* lit = std::get_if<Literal>(&item.value->node)) {
        const auto* n = std::get_if<std::int64_t>(&lit->value);
        if (!n || *n < 1 || static_cast<std::size_t>(*n) > values.size()) {
          throw SqlError(108, 1, 16,
                         "The ORDER BY position number " + item.value->text +
                             " is out of range of the number of items in the select list.");
        }
        key = values[static_cast<std::size_t>(*n - 1)];
      } else if (const auto* c = std::get_if<ColumnRef>(&item.value->node)) {
        // The loop does not break, so with duplicate aliases the last one wins. A name matching no
        // alias stays a column reference to the table.
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (!aliases[i].empty() && orvanta::text::EqualsNoCase(aliases[i], c->name)) {
            key = values[i];
          }
        }
      }
      // Checks each key expression against the table before any sorting.
      TypeOf(*key, table, context_);
      keys.emplace_back(key, item.descending);
    }
    // The stable sort keeps table order for equal keys, and keys are compared in turn. NULL counts
    // as lowest and descending flips the order: ascending gives NULL, 1, 2, descending gives 2, 1,
    // NULL.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) {
      for (const auto& [key, descending] : keys) {
        const Value va = Evaluate(*key, table, a, context_),
                    vb = Evaluate(*key, table, b, context_);
        int order = 0;
        if (IsNull(va) || IsNull(vb)) {
          order = IsNull(va) == IsNull(vb) ? 0 : (IsNull(va) ? -1 : 1);
        } else {
          order = dbserver_sim::Compare(va, vb);
        }
        if (order != 0) return descending ? order > 0 : order < 0;
      }
      return false;
    });
  }

  // A row checked against the table's columns: types, NOT NULL.
  void CheckRow(const Table& table, std::vector<Value>& row) {
    // Each cell is converted in place to its column's type, so the stored row holds converted
    // values. The row must have the table's width.
    for (std::size_t i = 0; i < row.size(); ++i) {
      const ColumnDefinition& c = table.columns[i];
      row[i] = ConvertTo(row[i], c.type, false);
      if (IsNull(row[i]) && !c.nullable) {
        throw SqlError(515, 2, 16,
                       "Cannot insert the value NULL into column '" + c.name + "', table '" +
                           TableLabel(table) + "'; column does not allow nulls. INSERT fails.");
      }
    }
  }

  std::string TableLabel(const Table& table) const {
    // After Insert or Update set current_, the label reads e.g. 'shop.dbo.orders'.
    return current_ ? current_->name + ".dbo." + table.name : table.name;
  }

  // Refuses rows whose primary key another row holds already.
  void CheckKeys(const Table& table, const std::vector<std::vector<Value>>& rows) {
    // Each primary-key column is checked over the whole given table, old rows included. Values are
    // compared by their KeyText.
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      if (!table.columns[k].primaryKey) continue;
      std::unordered_set<std::string> seen;
      for (const auto& row : rows) {
        if (!seen.insert(KeyText(row[k])).second) {
          throw SqlError(2627, 1, 14,
                         "Violation of PRIMARY KEY constraint 'PK_" + table.name +
                             "'. Cannot insert duplicate key in object 'dbo." + table.name +
                             "'. The duplicate key value is (" + ValueText(row[k]) + ").");
        }
      }
    }
  }

  void Insert(const InsertStatement& s, StatementResult& result) {
    result.command = CommandKind::kInsert;
    Database* db = nullptr;
    Table& table = UserTable(s.table, db);
    current_ = db;
    std::vector<std::size_t> targets;
    // Without a column list, every non-identity column is a target, in table order.
    if (s.columns.empty()) {
      for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (!table.columns[i].identity) targets.push_back(i);
      }
    } else {
      for (const std::string& name : s.columns) {
        const std::optional<std::size_t> index = table.ColumnIndex(name);
        if (!index) throw SqlError(207, 1, 16, "Invalid column name '" + name + "'.");
        if (table.columns[*index].identity) {
          throw SqlError(544, 1, 16,
                         "Cannot insert explicit value for identity column in table '" +
                             table.name + "' when IDENTITY_INSERT is set to OFF.");
        }
        if (std::find(targets.begin(), targets.end(), *index) != targets.end()) {
          throw SqlError(264, 1, 16,
                         "The column name '" + name +
                             "' is specified more than once in the SET clause or column "
                             "list of an INSERT.");
        }
        targets.push_back(*index);
      }
    }
    // Works on a copy, so a failure in any row leaves the table untouched. Example: nextIdentity 5
    // and three rows give ids 5, 6, 7, then nextIdentity 8 and lastIdentity 7.
    std::vector<std::vector<Value>> all = table.rows;
    std::int64_t identity = table.nextIdentity;
    for (const auto& values : s.rows) {
      // Too many values give error 110, too few give 109.
      if (values.size() > targets.size()) {
        throw SqlError(110, 1, 15,
                       "There are fewer columns in the INSERT statement than values "
                       "specified in the VALUES clause. The number of values in the "
                       "VALUES clause must match the number of columns specified in "
                       "the INSERT statement.");
      }
      if (values.size() < targets.size()) {
        throw SqlError(109, 1, 15,
                       "There are more columns in the INSERT statement than values "
                       "specified in the VALUES clause. The number of values in the "
                       "VALUES clause must match the number of columns specified in "
                       "the INSERT statement.");
      }
      // Columns not targeted stay NULL, so a NOT NULL column left out fails in CheckRow with error
      // 515.
      std::vector<Value> row(table.columns.size());
      for (std::size_t i = 0; i < targets.size(); ++i) {
        // Values are evaluated with no table and no row, so they cannot refer to columns.
        row[targets[i]] = Evaluate(*values[i], nullptr, nullptr, context_);
      }
      for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].identity) row[i] = identity;
      }
      // The counter advances once per inserted row, whether or not the table has an identity
      // column.
      ++identity;
      CheckRow(table, row);
      all.push_back(std::move(row));
    }
    // The row limit applies to the table's total after the insert.
    if (all.size() > kMaxRowsPerTable) TableFull(table, *db);
    CheckKeys(table, all);
    table.rows = std::move(all);
    // An INSERT of zero rows leaves lastIdentity unchanged.
    if (identity != table.nextIdentity) session_.lastIdentity = identity - 1;
    table.nextIdentity = identity;
    // Save runs after the table is replaced; if it throws, Run reports error 3202 but the rows
    // stay in memory.
    store_.Save(*db);
    result.rowCount = static_cast<std::int64_t>(s.rows.size());
  }

  [[noreturn]] static void TableFull(const Table& table, const Database& db) {
    throw SqlError(1105, 2, 17,
                   "Could not allocate space for object 'dbo." + table.name + "' in database '" +
                       db.name + "' because the 'PRIMARY' filegroup is full.");
  }

  void Update(const UpdateStatement& s, StatementResult& result) {
    result.command = CommandKind::kUpdate;
    Database* db = nullptr;
    Table& table = UserTable(s.table, db);
    current_ = db;
    std::vector<std::size_t> targets;
    // Identity columns cannot be assigned (error 8102). Every assignment is type-checked before
    // any row is touched.
    for (const auto& [name, value] : s.assignments) {
      const std::optional<std::size_t> index = table.ColumnIndex(name);
      if (!index) throw SqlError(207, 1, 16, "Invalid column name '" + name + "'.");
      if (table.columns[*index].identity) {
        throw SqlError(8102, 1, 16,
                       "Cannot update identity column '" + table.columns[*index].name + "'.");
      }
      TypeOf(*value, &table, context_);
      targets.push_back(*index);
    }
    if (s.where) CheckCondition(*s.where, &table, context_);
    std::vector<std::vector<Value>> all = table.rows;
    std::int64_t count = 0;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      if (s.where && Test(*s.where, &table, &table.rows[r], context_) != true) continue;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        // Assignments read the old row, not the partly updated copy, so SET a = b, b = a swaps the
        // two values.
        all[r][targets[i]] = Evaluate(*s.assignments[i].second, &table, &table.rows[r], context_);
      }
      CheckRow(table, all[r]);
      ++count;
    }
    // Keys are checked over the full new table. Setting a key to another row's value fails with
    // error 2627, and nothing changes.
    CheckKeys(table, all);
    table.rows = std::move(all);
    // The database is written only when some row matched.
    if (count > 0) store_.Save(*db);
    result.rowCount = count;
  }

  void Delete(const DeleteStatement& s, StatementResult& result) {
    result.command = CommandKind::kDelete;
    Database* db = nullptr;
    Table& table = UserTable(s.table, db);
    if (s.where) CheckCondition(*s.where, &table, context_);
    std::vector<std::vector<Value>> kept;
    std::int64_t count = 0;
    for (const auto& row : table.rows) {
      // A row survives unless its condition is exactly true.
      if (!s.where || Test(*s.where, &table, &row, context_) == true) {
        ++count;
      } else {
        kept.push_back(row);
      }
    }
    table.rows = std::move(kept);
    if (count > 0) store_.Save(*db);
    result.rowCount = count;
  }

  void CreateTable(const CreateTableStatement& s) {
    Database& db = DatabaseOf(s.table);
    // A new name must not clash with a user table or a system table name; FindTable compares
    // without regard to case.
    if (db.FindTable(s.table.name) || SystemTable(s.table.name, db, store_)) {
      throw SqlError(2714, 6, 16,
                     "There is already an object named '" + s.table.name + "' in the database.");
    }
    if (s.table.name.size() > 128) {
      throw SqlError(103, 4, 15,
                     "The identifier that starts with '" + s.table.name.substr(0, 128) +
                         "' is too long. Maximum length is 128.");
    }
    if (db.tables.size() >= kMaxTablesPerDatabase) {
      throw SqlError(1105, 2, 17,
                     "Could not allocate space for object 'dbo." + s.table.name +
                         "' in database '" + db.name +
                         "' because the 'PRIMARY' filegroup is full.");
    }
    int identities = 0, keys = 0;
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
      const ColumnDefinition& c = s.columns[i];
      for (std::size_t j = 0; j < i; ++j) {
        // Duplicate column names are found without regard to case: Id and ID give error 2705.
        if (orvanta::text::EqualsNoCase(s.columns[j].name, c.name)) {
          throw SqlError(2705, 3, 16,
                         "Column names in each table must be unique. Column name '" + c.name +
                             "' in table '" + s.table.name + "' is specified more than once.");
        }
      }
      // IsWhole decides which types an identity column may have.
      if (c.identity && !c.type.IsWhole()) {
        throw SqlError(2749, 2, 16,
                       "Identity column '" + c.name +
                           "' must be of data type int, bigint, smallint, tinyint, or "
                           "decimal or numeric with a scale of 0, and constrained to "
                           "be nonnullable.");
      }
      identities += c.identity ? 1 : 0;
      keys += c.primaryKey ? 1 : 0;
    }
    if (identities > 1) {
      throw SqlError(2744, 2, 16,
                     "Multiple identity columns specified for table '" + s.table.name +
                         "'. Only one identity column per table is allowed.");
    }
    if (keys > 1) {
      throw SqlError(
          8110, 1, 16,
          "Cannot add multiple PRIMARY KEY constraints to table '" + s.table.name + "'.");
    }
    Table table;
    table.name = s.table.name;
    table.objectId = store_.NextObjectId();
    // The creation time is the statement's time. The identity counter starts at 1, and the table
    // starts with no rows.
    table.created = context_.now;
    table.columns = s.columns;
    db.tables.push_back(std::move(table));
    store_.Save(db);
  }

  // Evaluates the expression without a table, so only literals, parameters and variables make
  // sense here. NULL gives "", and anything else is converted to nvarchar(4000) text.
  std::string TextOf(const ExprPtr& e) {
    const Value v = Evaluate(*e, nullptr, nullptr, context_);
    if (IsNull(v)) return {};
    return std::get<std::string>(ConvertTo(v, {TypeKind::kNVarChar, 4000}, true));
  }

  void Backup(const BackupStatement& s, StatementResult& result) {
    const std::string name = TextOf(s.database);
    const std::string path = TextOf(s.disk);
    // Records the cause, then throws 3013, which Run's Fail appends. A failed backup's messages
    // are therefore the cause followed by 3013.
    auto terminate = [&](const SqlError& e) {
      result.messages.push_back(e.Message());
      throw SqlError(3013, 1, 16, "BACKUP DATABASE is terminating abnormally.");
    };
    Database* db = store_.Find(name);
    if (!db) {
      terminate(SqlError(
          911, 11, 16,
          "Database '" + name + "' does not exist. Make sure that the name is entered correctly."));
    }
    // Faults are matched on the lowercased stored name, like the lowercased --fail-backup names.
    if (faults_.all || faults_.databases.count(orvanta::text::ToLowerAscii(db->name)) > 0) {
      terminate(SqlError(3201, 1, 16,
                         "Cannot open backup device '" + path +
                             "'. Operating system error 5(Access is denied.)."));
    }
    // The backup set carries the database name, the statement time and the same JSON text Save
    // writes.
    const std::string set = BackupSet(db->name, context_.now, store_.Content(*db));
    try {
      WriteBackup(path, set, s.init);
    } catch (const SqlError& e) {
      terminate(e);
    }
    // Worked example: a 20000-byte set gives 20000 / 8192 + 1 = 3 pages. The rate is 3 × 8192
    // bytes over a fixed 0.010 s: 24576 / 0.010 / 1048576 = 2.34375, printed as "2.344" MB/sec.
    const std::size_t pages = set.size() / 8192 + 1;
    result.messages.push_back({4035, 1, 0,
                               "Processed " + std::to_string(pages) + " pages for database '" +
                                   db->name + "', file '" + db->name + "' on file 1."});
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.3f", static_cast<double>(pages) * 8192 / 0.010 / 1048576);
    result.messages.push_back({3014, 1, 0,
                               "BACKUP DATABASE successfully processed " + std::to_string(pages) +
                                   " pages in 0.010 seconds (" + rate + " MB/sec)."});
  }

  void Use(const UseStatement& s, StatementResult& result) {
    Database* db = store_.Find(s.database);
    if (!db) {
      throw SqlError(911, 1, 16,
                     "Database '" + s.database +
                         "' does not exist. Make sure that the name is entered correctly.");
    }
    // Holds the new name, as the store spells it, and the previous one.
    result.databaseChange = StatementResult::DatabaseChange{db->name, session_.database};
    session_.database = db->name;
    result.messages.push_back({5701, 2, 0, "Changed database context to '" + db->name + "'."});
  }

  DatabaseStore& store_;
  const BackupFaults& faults_;
  SessionState& session_;
  EvalContext context_;
  Database* current_ = nullptr;
};

}  // namespace

// A parse error yields one failed result, and no statement runs. The lock is held across the whole
// batch, so other sessions never see it half done. A failed statement does not stop later ones.
// Because each statement gets a fresh context, @@IDENTITY reflects inserts made earlier in the
// same batch.
std::vector<StatementResult> SqlEngine::Run(std::string_view sql, SessionState& session,
                                            const std::map<std::string, Value>& parameters) {
  std::vector<Statement> statements;
  try {
    statements = ParseBatch(sql);
  } catch (const SqlError& e) {
    StatementResult failed;
    failed.failed = true;
    failed.messages.push_back(e.Message());
    return {failed};
  }
  const auto lock = store_.Lock();
  std::vector<StatementResult> results;
  for (const Statement& statement : statements) {
    EvalContext context;
    // Parameter names are stored under ParameterKey(name).
    for (const auto& [name, value] : parameters) context.parameters[ParameterKey(name)] = value;
    context.variables["@@VERSION"] = std::string(kVersion);
    context.variables["@@SPID"] = std::int64_t{session.spid};
    context.variables["@@SERVERNAME"] = std::string("DBSERVER-SIM");
    context.variables["@@TRANCOUNT"] = std::int64_t{0};
    context.variables["@@IDENTITY"] = session.lastIdentity ? Value(*session.lastIdentity) : Value();
    context.now = store_.Now();
    results.push_back(Runner(store_, faults_, session, std::move(context)).Run(statement));
  }
  return results;
}

// Returns the store's spelling: "MASTER" gives "master".
std::optional<std::string> SqlEngine::DatabaseNamed(std::string_view name) {
  const auto lock = store_.Lock();
  const Database* db = store_.Find(name);
  if (!db) return std::nullopt;
  return db->name;
}

}  // namespace dbserver_sim
