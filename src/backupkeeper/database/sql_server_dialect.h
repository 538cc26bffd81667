#pragma once
// Every statement backupkeeper sends to SQL Server, in one place: another server is another
// dialect. Values are bound as parameters ("?") wherever the server takes them; the BACKUP
// statement takes no parameter for its database, which is checked and bracket-quoted instead.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::backupkeeper::database {

struct SqlServerDialect {
  // One row when the plan table exists.
  static constexpr char kPlanTableExists[] =
      "select Name from master..sysobjects where xtype='U'  and name='backup_plan'";
  static constexpr char kCreatePlanTable[] =
      "create table backup_plan(bId int identity,bname varchar(30) primary key,bpath "
      "varchar(50),bctype  char(1),bdtype char(1),bddate varchar(5),bkname "
      "varchar(10),bbacktime datetime,bbackname varchar(20),bctime datetime)";
  // Every plan in list order, its times as "yyyy-mm-dd hh:mm:ss" (style 120).
  static constexpr char kListPlans[] =
      "select bId,bname,bpath,bdtype,bddate,bkname,CONVERT(varchar(100), bbacktime, 120) as "
      "bbacktime,bbackname,CONVERT(varchar(100), bctime, 120) as bctime from backup_plan order "
      "by bId";
  // Parameter: the plan name.
  static constexpr char kFindPlan[] =
      "select bId,bname,bpath,bdtype,bddate,bkname,CONVERT(varchar(100), bbacktime, 120) as "
      "bbacktime,bbackname,CONVERT(varchar(100), bctime, 120) as bctime from backup_plan where "
      "bname = ?";
  // Parameters: bname, bpath, bdtype, bddate, bkname, bbacktime, bbackname, bctime (times as
  // "yyyymmdd hh:mm:ss", which SQL Server reads the same under every language and date format).
  static constexpr char kInsertPlan[] =
      "insert into backup_plan(bname,bpath,bdtype,bddate,bkname,bbacktime,bbackname,bctime) "
      "values(?,?,?,?,?,?,?,?)";
  // Parameter: the plan name.
  static constexpr char kDeletePlan[] = "delete from backup_plan where bname = ?";
  // The front desk's databases on the server (column `name`).
  static constexpr char kListDatabases[] =
      "select * from master..sysdatabases where name like 'vemarv7%' or name like'wanlov5%' or "
      "name like 'sirnutv5%' or name like 'nyrdak8%'";

  // The longest database name the plan table holds (bbackname varchar(20)).
  static constexpr std::size_t kMaxDatabaseName = 20;

  // True for a name SQL Server takes as a database without quoting games: letters, digits and
  // "_@#$", not starting with a digit or '$', at most 128 bytes.
  static bool IsDatabaseName(std::string_view name);

  // "BACKUP DATABASE [name] TO DISK = N'path' WITH INIT"; nullopt when `database` is no
  // database name. The path's quotes are doubled.
  static std::optional<std::string> BackupStatement(std::string_view database,
                                                    std::string_view path);
};

}  // namespace orvanta::backupkeeper::database
