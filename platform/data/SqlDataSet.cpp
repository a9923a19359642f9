#include "platform/data/SqlDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

QString Q(const String& s) { return QString::fromStdU16String(s); }
String FromQ(const QString& s) { return s.toStdU16String(); }

[[noreturn]] void RaiseSql(const QSqlError& e, const char* What) {
  QString text = e.databaseText().trimmed();
  if (text.isEmpty()) text = e.driverText().trimmed();
  if (text.isEmpty()) text = QString::fromUtf8(What);
  DatabaseError(FromQ(text));
}

TFieldType TypeFromMeta(int id) {
  switch (id) {
    case QMetaType::Short:
    case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftWideString;
  }
}

// Dates travel as ISO texts: every driver and server reads them, and no
// time zone is added on the way.
QString IsoText(TFieldType Type, double Value) {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDate(Value, y, mo, d);
  DecodeTime(Value, h, mi, s, ms);
  const QDate date(y, mo, d);
  const QTime time(h, mi, s, ms);
  const QString t = time.toString(ms ? u"hh:mm:ss.zzz" : u"hh:mm:ss");
  if (Type == ftDate) return date.toString(Qt::ISODate);
  if (Type == ftTime) return t;
  return date.toString(Qt::ISODate) + u' ' + t;
}

QString CurrencyText(qlonglong Raw) {
  const bool neg = Raw < 0;
  const unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(Raw) : static_cast<unsigned long long>(Raw);
  return (neg ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.' +
         QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
}

// The stored form of a value as the database takes it.
QVariant BindValue(TFieldType Type, const QVariant& Value) {
  if (!Value.isValid()) return QVariant();
  if (Type == ftCurrency) return CurrencyText(Value.toLongLong());
  if (IsDateFieldType(Type)) return IsoText(Type, Value.toDouble());
  return Value;
}

// A table or column name written so that the database reads exactly that
// name back: in double quotes, each double quote in it doubled (SQLite and
// PostgreSQL alike). The driver's own escaping is not used: it leaves a name
// that already looks quoted ("t", [t]) as it stands, which then addresses
// another table.
QString QuotedName(const QString& Name) {
  if (Name.contains(QChar(u'\0'))) DatabaseError(u"A table or column name cannot hold a NUL character");
  QString quoted = Name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// A column of a table as the table declares it.
struct TColumnInfo {
  QString Name;
  QString Type;           // the declared type's name
  bool Required = false;  // NOT NULL without a default
  int Key = 0;            // its place in the primary key from 1; 0 outside it
};

// The columns of Table in their order; EDatabaseError when there is no such
// table, or on a database whose tables this dataset cannot read.
std::vector<TColumnInfo> TableColumns(const QSqlDatabase& Db, const String& Table) {
  std::vector<TColumnInfo> columns;
  QSqlQuery info(Db);
  if (Db.driverName() == u"QSQLITE") {
    if (!info.exec(QStringLiteral("PRAGMA table_info(") + QuotedName(Q(Table)) + u')'))
      RaiseSql(info.lastError(), "Cannot read the table's columns");
    while (info.next())
      columns.push_back({info.value(1).toString(), info.value(2).toString(),
                         info.value(3).toInt() != 0 && info.value(4).isNull(), info.value(5).toInt()});
  } else if (Db.driverName() == u"QPSQL") {
    // The table the quoted name finds on the search path, as the statements
    // will find it.
    if (!info.prepare(QStringLiteral(
            "SELECT c.column_name, COALESCE(c.domain_name, c.data_type),"
            " c.is_nullable = 'NO' AND c.column_default IS NULL,"
            " COALESCE((SELECT u.o FROM unnest(k.indkey::int2[]) WITH ORDINALITY AS u(a, o)"
            " WHERE u.a = c.ordinal_position), 0) "
            "FROM pg_class r JOIN pg_namespace n ON n.oid = r.relnamespace"
            " JOIN information_schema.columns c ON c.table_schema = n.nspname AND c.table_name = r.relname"
            " LEFT JOIN pg_index k ON k.indrelid = r.oid AND k.indisprimary "
            "WHERE r.oid = to_regclass(?) ORDER BY c.ordinal_position")))
      RaiseSql(info.lastError(), "Cannot read the table's columns");
    info.addBindValue(QuotedName(Q(Table)));
    if (!info.exec()) RaiseSql(info.lastError(), "Cannot read the table's columns");
    while (info.next())
      columns.push_back(
          {info.value(0).toString(), info.value(1).toString(), info.value(2).toBool(), info.value(3).toInt()});
  } else {
    DatabaseError(u"Tables of " + FromQ(Db.driverName()) +
                  u" databases are not supported (SQLite and PostgreSQL are): read them with a query");
  }
  if (columns.empty()) DatabaseError(u"Table '" + Table + u"' not found");
  return columns;
}

// The primary key's columns in key order.
QStringList KeyNames(const std::vector<TColumnInfo>& Columns) {
  std::vector<const TColumnInfo*> key;
  for (const TColumnInfo& c : Columns)
    if (c.Key > 0) key.push_back(&c);
  std::sort(key.begin(), key.end(), [](const TColumnInfo* a, const TColumnInfo* b) { return a->Key < b->Key; });
  QStringList names;
  for (const TColumnInfo* c : key) names << c->Name;
  return names;
}

// The column of Columns named Name: the one of exactly that name, else one
// whose name differs only in case; nullptr when none is.
const TColumnInfo* FindColumn(const std::vector<TColumnInfo>& Columns, const QString& Name) {
  const TColumnInfo* alike = nullptr;
  for (const TColumnInfo& c : Columns) {
    if (c.Name == Name) return &c;
    if (!alike && c.Name.compare(Name, Qt::CaseInsensitive) == 0) alike = &c;
  }
  return alike;
}

}  // namespace

TFieldType FieldTypeFromDeclared(const String& TypeName) {
  QString t = Q(TypeName).trimmed().toLower();
  const qsizetype paren = t.indexOf(u'(');
  if (paren >= 0) t = t.left(paren).trimmed();
  if (t.isEmpty()) return ftUnknown;
  if (t.contains(u"memo") || t.contains(u"clob") || t.endsWith(u"longtext") || t == u"mediumtext") return ftMemo;
  if (t.contains(u"graphic") || t == u"image" || t == u"picture") return ftGraphic;
  if (t.contains(u"blob") || t == u"bytea" || t.contains(u"binary")) return ftBlob;
  if (t == u"money" || t == u"currency") return ftCurrency;
  if (t.startsWith(u"bool")) return ftBoolean;
  if (t.startsWith(u"timestamp") || t == u"datetime") return ftDateTime;
  if (t == u"date") return ftDate;
  if (t.startsWith(u"time")) return ftTime;
  if (t == u"smallint" || t == u"int2" || t == u"tinyint") return ftSmallint;
  if (t == u"bigint" || t == u"int8" || t == u"bigserial") return ftLargeint;
  if (t.contains(u"int") || t == u"serial") return ftInteger;
  if (t.contains(u"real") || t.contains(u"floa") || t.contains(u"doub") || t == u"numeric" || t == u"decimal")
    return ftFloat;
  if (t.contains(u"char") || t.contains(u"text") || t == u"string" || t == u"uuid") return ftWideString;
  return ftUnknown;
}

// Hears the master dataset and reads the detail records again.
class TSqlDataSet::TMasterLink : public TDataLink {
 public:
  explicit TMasterLink(TSqlDataSet* Detail) : FDetail(Detail) {}

 protected:
  void ActiveChanged() override { FDetail->MasterChanged(); }
  void DataSetChanged() override { FDetail->MasterChanged(); }
  void DataSetScrolled(Integer) override { FDetail->MasterChanged(); }

 private:
  TSqlDataSet* FDetail;
};

TSqlDataSet::TSqlDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TSqlDataSet::~TSqlDataSet() {
  FMasterLink.reset();
  Close();
}

void TSqlDataSet::SetConnectionName(const String& Value) {
  Close();
  FConnectionName = Value;
}

void TSqlDataSet::SetTableName(const String& Value) {
  Close();
  FTableName = Value;
  FSQL.clear();
}

void TSqlDataSet::SetSQL(const String& Value) {
  Close();
  FSQL = Value;
  FTableName.clear();
}

void TSqlDataSet::SetParam(const String& Name, const Variant& Value) {
  for (auto& p : FParams)
    if (CompareText(p.first, Name) == 0) {
      p.second = Value;
      return;
    }
  FParams.emplace_back(Name, Value);
}

void TSqlDataSet::SetMasterSource(TDataSource* Value) {
  if (Value == FMasterSource) return;
  if (FMasterSource) FMasterSource->RemoveFreeNotification(this);
  FMasterSource = Value;
  if (Value) {
    Value->FreeNotification(this);
    if (!FMasterLink) FMasterLink = std::make_unique<TMasterLink>(this);
  }
  if (FMasterLink) FMasterLink->SetDataSource(Value);
}

void TSqlDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMasterSource) {
    FMasterSource = nullptr;
    if (FMasterLink) FMasterLink->SetDataSource(nullptr);
  }
}

std::vector<Variant> TSqlDataSet::MasterValues() const {
  std::vector<Variant> v;
  TDataSet* m = FMasterSource ? FMasterSource->GetDataSet() : nullptr;
  if (!m || !m->GetActive()) return v;
  for (Integer i = 0; i < m->GetFieldCount(); ++i) v.push_back(m->GetFields(i)->GetValue());
  return v;
}

void TSqlDataSet::MasterChanged() {
  if (!GetActive()) return;
  const std::vector<Variant> now = MasterValues();
  bool same = now.size() == FMasterValues.size();
  for (size_t i = 0; same && i < now.size(); ++i) {
    try {
      same = now[i].IsNull() ? FMasterValues[i].IsNull() : (!FMasterValues[i].IsNull() && now[i] == FMasterValues[i]);
    } catch (const EVariantError&) {
      same = false;
    }
  }
  if (same) return;
  Refresh();
  First();
}

Boolean TSqlDataSet::GetCanModify() const {
  return TDataSet::GetCanModify() && !FWriteTable.empty() && !FKeyColumns.empty();
}

QSqlDatabase TSqlDataSet::Database() const {
  const QString name =
      FConnectionName.empty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : Q(FConnectionName);
  QSqlDatabase db = QSqlDatabase::database(name, false);
  if (!db.isValid()) DatabaseError(u"Unknown database connection '" + FromQ(name) + u"'");
  if (!db.isOpen() && !db.open()) RaiseSql(db.lastError(), "Cannot open the database");
  return db;
}

void TSqlDataSet::InternalOpen() {
  if (FSQL.empty() && FTableName.empty()) DatabaseError(u"No table name or query text given");
  QSqlDatabase db = Database();
  FSqliteDates = db.driverName() == u"QSQLITE";

  // The table edits go to and what it declares about its columns.
  FWriteTable = FTableName.empty() ? FUpdateTableName : FTableName;
  std::vector<TColumnInfo> tableColumns;
  if (!FWriteTable.empty()) tableColumns = TableColumns(db, FWriteTable);
  const QStringList primary = KeyNames(tableColumns);

  QString sql = Q(FSQL);
  if (sql.isEmpty()) {
    sql = QStringLiteral("SELECT * FROM ") + QuotedName(Q(FTableName));
    // Records in key order: a server otherwise returns them in whatever
    // order its storage holds, which changes with every update.
    QStringList order;
    for (const QString& k : primary) order << QuotedName(k);
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
  }

  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) RaiseSql(q.lastError(), "Cannot prepare the query");
  // Bind only the parameters the query's text names (a table's name may
  // hold a colon, which names none).
  const QRegularExpression paramRe(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
  std::vector<std::pair<QString, QVariant>> binds;
  TDataSet* master = FMasterSource ? FMasterSource->GetDataSet() : nullptr;
  for (auto it = paramRe.globalMatch(Q(FSQL)); it.hasNext();) {
    const QString name = it.next().captured(1);
    QVariant value;
    bool found = false;
    for (const auto& p : FParams)
      if (CompareText(p.first, FromQ(name)) == 0) {
        const Variant& v = p.second;
        value = v.IsNull() || v.IsEmpty() ? QVariant()
                : v.IsString()            ? QVariant(Q(v.AsString()))
                                          : QVariant(v.AsDouble());
        if (v.Type() == varInteger || v.Type() == varInt64 || v.Type() == varSmallint)
          value = QVariant::fromValue<qlonglong>(v.AsInt64());
        found = true;
      }
    if (master && master->GetActive())
      if (TField* f = master->FindField(FromQ(name))) {
        value = BindValue(f->GetDataType(), f->GetData());
        found = true;
      }
    // A detail whose master is closed or going has no master record: its
    // parameters are Null and it shows nothing (a master source that is
    // destroyed first must not make the detail raise from a destructor).
    if (!found && FMasterLink && !(master && master->GetActive())) found = true;
    if (!found) DatabaseError(u"No value for parameter '" + FromQ(name) + u"'");
    q.bindValue(u':' + name, value);
  }
  FMasterValues = MasterValues();
  if (!q.exec()) RaiseSql(q.lastError(), "Cannot run the query");

  const QSqlRecord rec = q.record();
  std::vector<TFieldDef> defs;
  FWriteColumns.assign(static_cast<size_t>(rec.count()), String());
  FKeyColumns.clear();
  const std::vector<TField*> none;
  QStringList keyNames;
  if (!FKeyFields.empty()) {
    for (const QString& k : Q(FKeyFields).split(u';', Qt::SkipEmptyParts)) keyNames << k.trimmed().toLower();
  } else {
    for (const QString& k : primary) keyNames << k.toLower();
  }
  // A whole table's columns come in the table's order, under the names it
  // gives them (a driver may drop quotes from the names it reports); a
  // query's are found in the table by name.
  const bool wholeTable = FSQL.empty() && static_cast<size_t>(rec.count()) == tableColumns.size();
  for (int i = 0; i < rec.count(); ++i) {
    const QSqlField f = rec.field(i);
    const TColumnInfo* column = wholeTable ? &tableColumns[static_cast<size_t>(i)] : FindColumn(tableColumns, f.name());
    TFieldDef d;
    d.Name = FromQ(wholeTable ? column->Name : f.name());
    const QString lower = Q(d.Name).toLower();
    TFieldType t = column ? FieldTypeFromDeclared(FromQ(column->Type)) : ftUnknown;
    if (t == ftUnknown) t = TypeFromMeta(f.metaType().id());
    d.DataType = t;
    d.Size = f.length() > 0 ? f.length() : 0;
    if (column) {
      FWriteColumns[static_cast<size_t>(i)] = FromQ(column->Name);
      d.Required = column->Required;
    } else {
      d.ReadOnly = true;
    }
    d.IsKey = keyNames.contains(lower);
    if (d.IsKey) {
      FKeyColumns.push_back(i);
      // A key the server numbers (an INTEGER PRIMARY KEY or a serial) may
      // be left empty on insert.
      if (IsIntegerFieldType(t)) d.Required = false;
    }
    defs.push_back(d);
  }
  if (FKeyColumns.size() != static_cast<size_t>(keyNames.size())) FKeyColumns.clear();
  SetFieldDefs(std::move(defs));
  const int n = rec.count();
  while (q.next()) {
    std::vector<QVariant> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = q.value(i);
    AddLoadedRecord(std::move(values));
  }
  if (q.lastError().isValid()) RaiseSql(q.lastError(), "Cannot read the records");
}

void TSqlDataSet::InternalClose() {
  FWriteColumns.clear();
  FKeyColumns.clear();
  FWriteTable.clear();
}

void TSqlDataSet::InternalPost(TRecordData& Record, const TRecordData* Old) {
  QSqlDatabase db = Database();
  const auto& defs = GetFieldDefs();
  auto col = [&](size_t i) { return QuotedName(Q(FWriteColumns[i])); };
  const QString table = QuotedName(Q(FWriteTable));
  QStringList returning;
  std::vector<size_t> returnedCols;
  for (size_t i = 0; i < FWriteColumns.size(); ++i)
    if (!FWriteColumns[i].empty()) {
      returning << col(i);
      returnedCols.push_back(i);
    }
  QString sql;
  std::vector<QVariant> binds;
  if (!Old) {
    QStringList cols, marks;
    for (size_t i = 0; i < FWriteColumns.size(); ++i) {
      if (FWriteColumns[i].empty()) continue;
      const bool isKey =
          std::find(FKeyColumns.begin(), FKeyColumns.end(), static_cast<Integer>(i)) != FKeyColumns.end();
      // An empty key is left to the server to number.
      if (isKey && !Record.Values[i].isValid()) continue;
      cols << col(i);
      marks << QStringLiteral("?");
      binds.push_back(BindValue(defs[i].DataType, Record.Values[i]));
    }
    sql = cols.isEmpty()
              ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
              : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
  } else {
    QStringList sets;
    for (size_t i = 0; i < FWriteColumns.size(); ++i) {
      if (FWriteColumns[i].empty()) continue;
      const QVariant& a = Record.Values[i];
      const QVariant& b = Old->Values[i];
      if (a.isValid() == b.isValid() && (!a.isValid() || a == b)) continue;
      sets << col(i) + QStringLiteral(" = ?");
      binds.push_back(BindValue(defs[i].DataType, a));
    }
    if (sets.isEmpty()) return;  // nothing changed: nothing to write
    QStringList where;
    for (Integer k : FKeyColumns) {
      where << col(static_cast<size_t>(k)) + QStringLiteral(" = ?");
      binds.push_back(BindValue(defs[static_cast<size_t>(k)].DataType, Old->Values[static_cast<size_t>(k)]));
    }
    sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
          QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  }
  // The stored values come back as the database keeps them: numbers it
  // made, defaults and its own conversions.
  sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
  QSqlQuery q(db);
  if (!q.prepare(sql)) RaiseSql(q.lastError(), "Cannot prepare the statement");
  for (const QVariant& v : binds) q.addBindValue(v);
  if (!q.exec()) RaiseSql(q.lastError(), "Cannot write the record");
  if (!q.next()) {
    if (q.lastError().isValid()) RaiseSql(q.lastError(), "Cannot write the record");
    DatabaseError(u"Record not found or changed by another user");
  }
  for (size_t j = 0; j < returnedCols.size(); ++j) {
    const size_t i = returnedCols[j];
    Record.Values[i] = NormalizeFieldData(defs[i].DataType, q.value(static_cast<int>(j)));
  }
}

void TSqlDataSet::InternalDelete(const TRecordData& Record) {
  QSqlDatabase db = Database();
  const auto& defs = GetFieldDefs();
  QStringList where;
  QSqlQuery q(db);
  for (Integer k : FKeyColumns) where << QuotedName(Q(FWriteColumns[static_cast<size_t>(k)])) + QStringLiteral(" = ?");
  if (!q.prepare(QStringLiteral("DELETE FROM ") + QuotedName(Q(FWriteTable)) + QStringLiteral(" WHERE ") +
                 where.join(QStringLiteral(" AND "))))
    RaiseSql(q.lastError(), "Cannot prepare the statement");
  for (Integer k : FKeyColumns)
    q.addBindValue(BindValue(defs[static_cast<size_t>(k)].DataType, Record.Values[static_cast<size_t>(k)]));
  if (!q.exec()) RaiseSql(q.lastError(), "Cannot delete the record");
  if (q.numRowsAffected() == 0) DatabaseError(u"Record not found or changed by another user");
}

}  // namespace kelbox
