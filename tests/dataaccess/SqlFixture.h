// One database per test, SQLite in a temporary directory or PostgreSQL in a
// schema of its own on the server that KELBOX_PG_URL names
// (postgresql://user@host:port/database); PostgreSQL tests skip without it.
#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/data/SqlDataSet.h"

namespace kelbox::test {

// Gives each parameterised test an empty database of its own behind one fixed connection name.
// SetUp picks the driver from the test parameter and opens the connection; Exec, Scalar and the
// data sets from Table then find it by that name, so they work only until TearDown removes it.
// Because the name is shared, two fixtures cannot be live in one process at the same time.
inline const char* const kConnection = "kelbox_dataaccess_test";

class SqlFixture : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      ASSERT_TRUE(FDir.isValid());
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
      db.setDatabaseName(FDir.filePath(QStringLiteral("test.db")));
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    } else {
      const char* url = std::getenv("KELBOX_PG_URL");
      if (!url || !*url)
        GTEST_SKIP() << "KELBOX_PG_URL is not set (scripts/pg-test-server.sh start): PostgreSQL tests skipped";
      const QUrl u(QString::fromUtf8(url));
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConnection);
      db.setHostName(u.host());
      db.setPort(u.port(5432));
      db.setUserName(u.userName());
      db.setPassword(u.password());
      // The URL path starts with a slash that is not part of the name: "/kelbox" gives "kelbox".
      db.setDatabaseName(u.path().mid(1));
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      // The process id keeps test processes on one server apart: process 4711 uses kt_4711. The
      // drop below clears a schema left behind under a reused id.
      FSchema = QStringLiteral("kt_%1").arg(getpid());
      Exec("SET client_min_messages TO warning");
      Exec("DROP SCHEMA IF EXISTS " + FSchema.toStdString() + " CASCADE");
      Exec("CREATE SCHEMA " + FSchema.toStdString());
      // Must come before the domains, so that they and the tests' tables land in this schema and
      // go with its CASCADE drop.
      Exec("SET search_path TO " + FSchema.toStdString());
      // Type names the embedded database takes as they are.
      Exec("CREATE DOMAIN memo AS text");
      Exec("CREATE DOMAIN currency AS numeric(19,4)");
      Exec("CREATE DOMAIN blob AS bytea");
    }
    // Set last, because TearDown also runs after a skipped or failed SetUp and must then leave the
    // connection alone.
    FOpen = true;
  }

  void TearDown() override {
    if (!FOpen) return;
    if (!FSchema.isEmpty()) Exec("DROP SCHEMA IF EXISTS " + FSchema.toStdString() + " CASCADE");
    // The temporary handle ends with this statement; Qt wants no handle in use when the connection
    // is removed.
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
  }

  bool IsSqlite() const { return GetParam() == "sqlite"; }
  // The key column that the server numbers.
  std::string Serial() const { return IsSqlite() ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY"; }

  QSqlDatabase Db() const { return QSqlDatabase::database(kConnection, false); }

  void Exec(const std::string& Sql) {
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec(QString::fromStdString(Sql))) << Sql << ": " << q.lastError().text().toStdString();
  }

  // The first column of the first row of a query, as text ("<null>" for
  // NULL, "<none>" without a row).
  std::string Scalar(const std::string& Sql) {
    QSqlQuery q(Db());
    if (!q.exec(QString::fromStdString(Sql))) return "<error " + q.lastError().text().toStdString() + ">";
    if (!q.next()) return "<none>";
    return q.value(0).isNull() ? "<null>" : q.value(0).toString().toStdString();
  }

  std::unique_ptr<TSqlDataSet> Table(const char16_t* Name) {
    auto ds = std::make_unique<TSqlDataSet>();
    // Must spell the same name as kConnection, here as UTF-16.
    ds->SetConnectionName(u"kelbox_dataaccess_test");
    ds->SetTableName(Name);
    return ds;
  }

 private:
  QTemporaryDir FDir;
  QString FSchema;
  bool FOpen = false;
};

inline std::string BackendName(const ::testing::TestParamInfo<std::string>& Info) { return Info.param; }

#define KELBOX_SQL_BACKENDS(Suite) \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values("sqlite", "postgresql"), BackendName)

}  // namespace kelbox::test
