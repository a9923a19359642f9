// TSqlDataSet: a dataset over Qt SQL. It reads a whole table or the result
// of a query into memory and writes edits back as parameterised INSERT,
// UPDATE and DELETE statements that find the record by its primary key;
// table and column names in them are quoted by the SQL rule (double
// quotes, a double quote in a name doubled).
// Errors of the database arrive as EDatabaseError with the server's text.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

class QSqlDatabase;

namespace kelbox {

class KELBOX_API TSqlDataSet : public TDataSet {
 public:
  explicit TSqlDataSet(TComponent* AOwner = nullptr);
  ~TSqlDataSet() override;
  String ClassName() const override { return u"TSqlDataSet"; }

  // The Qt SQL connection by its name (QSqlDatabase::addDatabase); empty
  // is Qt's default connection.
  const String& GetConnectionName() const { return FConnectionName; }
  void SetConnectionName(const String& Value);
  // Either a table (every column, writable when it has a primary key)...
  // Its name is one name, written as it stands: quotes, brackets and dots
  // in it are part of it (a table of another schema is reached through
  // the connection's search path, or a query). Tables are read and
  // written on SQLite and PostgreSQL; other databases take queries only.
  const String& GetTableName() const { return FTableName; }
  void SetTableName(const String& Value);
  // ...or a query; its columns that belong to UpdateTableName are written
  // back there, found by KeyFields (';'-separated; the table's primary key
  // when empty).
  const String& GetSQL() const { return FSQL; }
  void SetSQL(const String& Value);
  const String& GetUpdateTableName() const { return FUpdateTableName; }
  void SetUpdateTableName(const String& Value) { FUpdateTableName = Value; }
  const String& GetKeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& Value) { FKeyFields = Value; }
  // A named parameter ":Name" of the query.
  void SetParam(const String& Name, const Variant& Value);
  // Master-detail: the query's parameters named like fields of the master
  // dataset take their values from its current record, and the records are
  // read again whenever those values change.
  TDataSource* GetMasterSource() const { return FMasterSource; }
  void SetMasterSource(TDataSource* Value);

  Boolean GetCanModify() const override;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalPost(TRecordData& Record, const TRecordData* Old) override;
  void InternalDelete(const TRecordData& Record) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TMasterLink;
  QSqlDatabase Database() const;
  void MasterChanged();
  std::vector<Variant> MasterValues() const;

  String FConnectionName;
  String FTableName;
  String FSQL;
  String FUpdateTableName;
  String FKeyFields;
  std::vector<std::pair<String, Variant>> FParams;
  // Fixed on opening: the table edits go to, the columns that belong to
  // it (by field index; -1 for read-only columns) and the key columns.
  String FWriteTable;
  std::vector<String> FWriteColumns;
  std::vector<Integer> FKeyColumns;
  Boolean FSqliteDates = false;
  // Master-detail.
  TDataSource* FMasterSource = nullptr;
  std::unique_ptr<TMasterLink> FMasterLink;
  std::vector<Variant> FMasterValues;
};

// The field type for a column type name as a CREATE TABLE declares it
// ("VARCHAR(40)", "INTEGER", "MEMO", "timestamp without time zone", ...);
// ftUnknown when the name says nothing.
KELBOX_API TFieldType FieldTypeFromDeclared(const String& TypeName);

}  // namespace kelbox
