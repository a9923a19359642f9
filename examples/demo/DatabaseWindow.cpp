// The example's database window (kelbox_demo --database).
#include "DatabaseWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "dialogs/ViewBlobForm.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/PopupList.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/data/DBControls.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

using namespace kelbox;

namespace {

const char* const kConnection = "kelbox_demo_db";

bool MakeDatabase(const QString& File) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromUtf8(kConnection));
  db.setDatabaseName(File);
  if (!db.open()) {
    std::fprintf(stderr, "cannot create %s: %s\n", File.toUtf8().constData(),
                 db.lastError().text().toUtf8().constData());
    return false;
  }
  QSqlQuery q(db);
  const char* const script[] = {
      "CREATE TABLE grower (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL)",
      "INSERT INTO grower (name) VALUES ('Hillside Farm'), ('Orchard Lane'), ('River Acres')",
      "CREATE TABLE fruit (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL, qty INTEGER CHECK (qty >= 0), "
      "price FLOAT, organic BOOLEAN, picked DATE, notes MEMO, grower_id INTEGER)",
      "INSERT INTO fruit (name, qty, price, organic, picked, notes, grower_id) VALUES "
      "('Apples', 12, 1.5, 1, '2026-09-01', 'Crisp', 1), ('Pears', 7, 2.25, 0, '2026-09-03', NULL, 2), "
      "('Plums', 30, 0.8, 1, '2026-08-21', NULL, 1), ('Cherries', 250, 0.1, 0, '2026-06-30', 'Sour', 3)",
  };
  for (const char* sql : script)
    if (!q.exec(QString::fromUtf8(sql))) {
      std::fprintf(stderr, "%s: %s\n", sql, q.lastError().text().toUtf8().constData());
      return false;
    }
  return true;
}

void Send(QWidget* W, QEvent* E) {
  QCoreApplication::sendEvent(W, E);
  ProcessMessages();
}

// A left click at At of the window Wnd.
void ClickAt(HWND Wnd, const QPointF& At) {
  QWidget* w = GetWindowWidget(Wnd);
  const QPointF global(w->mapToGlobal(At.toPoint()));
  QMouseEvent press(QEvent::MouseButtonPress, At, At, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  Send(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, At, At, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  Send(w, &release);
}

void ClickCell(TKelGrid* Grid, Integer Row, Integer Col) {
  const TRect r = Grid->CellRect(Row, Col);
  ClickAt(Grid->GetHandle(), QPointF((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

void TypeKeys(TKelGrid* Grid, const QString& Text, Qt::Key End) {
  QWidget* w = GetWindowWidget(Grid->GetHandle());
  for (QChar c : Text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    Send(w, &key);
  }
  QKeyEvent end(QEvent::KeyPress, End, Qt::NoModifier);
  Send(w, &end);
}

// The column that shows Field.
Integer ColumnOf(TKelGrid* Grid, const String& Field) {
  for (Integer c = 0; c < Grid->GetCols(); ++c)
    if (Grid->Columns(c)->GetFieldName() == Field) return c;
  return -1;
}

// Picks Name in the grower list of the cell's own drop-down button, with
// no editor open.
bool PickGrower(TKelGrid* Grid, Integer Row, const String& Name) {
  const Integer col = ColumnOf(Grid, u"grower");
  if (col < 0) return false;
  // The column lies past the window's right edge until it is scrolled to.
  Grid->ShowCell(Row, col);
  const TRect r = Grid->CellRect(Row, col);
  ClickAt(Grid->GetHandle(), QPointF(r.Right - 6, (r.Top + r.Bottom) / 2));
  TPopupEditListbox* list = Grid->GetPopupPickList();
  if (!Grid->GetListVisible() || !list) return false;
  const TRect item = list->ItemRect(list->GetItems()->IndexOf(Name));
  ClickAt(list->GetHandle(), QPointF((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
  return !Grid->GetListVisible();
}

QString Scalar(const char* Sql) {
  QSqlQuery q(QSqlDatabase::database(QString::fromUtf8(kConnection), false));
  if (!q.exec(QString::fromUtf8(Sql)) || !q.next()) return QStringLiteral("<none>");
  return q.value(0).toString();
}

// The BLOB viewer follows a click on the first record's notes and shows
// its memo; then another grower is picked for the first record from its
// grower cell's list, a new name typed into the second record and a record
// appended with Down from the last one; the database must then hold all
// three.
int Check(TKelGrid* Grid) {
  ClickCell(Grid, 0, ColumnOf(Grid, u"notes"));
  const TfrmViewBlob* viewer = GetViewBlobForm();
  const String memo = viewer && viewer->GetVisible() ? viewer->GetDBMemo()->GetLines() : u"<no viewer>";
  std::printf("the viewer shows: %s\n", StringToUtf8(memo).c_str());
  if (memo != u"Crisp") return 1;
  const bool picked = PickGrower(Grid, 0, u"River Acres");
  // One row per record, one column per field: the name is column 1.
  ClickCell(Grid, 1, 1);
  TypeKeys(Grid, QStringLiteral("Quinces"), Qt::Key_Down);
  ClickCell(Grid, Grid->GetRows() - 1, 1);
  QWidget* w = GetWindowWidget(Grid->GetHandle());
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  Send(w, &down);
  TypeKeys(Grid, QStringLiteral("Figs"), Qt::Key_Up);
  const QString renamed = Scalar("SELECT name FROM fruit WHERE id = 2");
  const QString count = Scalar("SELECT COUNT(*) FROM fruit");
  const QString added = Scalar("SELECT name FROM fruit WHERE id = 5");
  const QString grower = Scalar("SELECT grower_id FROM fruit WHERE id = 1");
  std::printf("record 1's grower: %s%s; record 2 renamed: %s; records: %s; appended: %s\n", grower.toUtf8().constData(),
              picked ? "" : " (the list did not drop down)", renamed.toUtf8().constData(), count.toUtf8().constData(),
              added.toUtf8().constData());
  return picked && grower == QStringLiteral("3") && renamed == QStringLiteral("Quinces") &&
                 count == QStringLiteral("5") && added == QStringLiteral("Figs")
             ? 0
             : 1;
}

}  // namespace

int RunDatabaseWindow(bool CheckOnly) {
  QTemporaryDir dir;
  if (!dir.isValid() || !MakeDatabase(dir.filePath(QStringLiteral("fruit.db")))) return 1;
  int rc = 0;
  {
    TSqlDataSet growers;
    growers.SetConnectionName(Utf8ToString(kConnection));
    growers.SetTableName(u"grower");
    TSqlDataSet fruit;
    fruit.SetConnectionName(Utf8ToString(kConnection));
    fruit.SetTableName(u"fruit");
    // The grower's name in place of its key: its cell's drop-down button
    // lists the growers, and the name picked writes its key.
    TStringField grower;
    grower.SetFieldName(u"grower");
    grower.SetFieldKind(fkLookup);
    grower.SetLookupDataSet(&growers);
    grower.SetKeyFields(u"grower_id");
    grower.SetLookupKeyFields(u"id");
    grower.SetLookupResultField(u"name");
    grower.SetDataSet(&fruit);
    TDataSource source;
    source.SetDataSet(&fruit);
    auto* form = Application->CreateForm<TForm>();
    form->SetCaption(u"Kelbox demo: a database (" + Utf8ToString(dir.path().toStdString()) + u")");
    form->SetBounds(80, 80, 640, 320);
    auto* grid = new TKelGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 620, 300);
    TKelGridOptions o = grid->GetOptions();
    for (TKelGridOption k :
         {kgoEditing, kgoCanAppend, kgoCanInsert, kgoCanDelete, kgoConfirmDelete, kgoAlwaysShowButton})
      o.Include(k);
    grid->SetOptions(o);
    grid->SetDataSource(&source);
    // The notes of the current record show in the BLOB viewer.
    grid->SetAutoShowBlobField(true);
    form->SetOnResize([grid](TObject* s) {
      auto* f = static_cast<TForm*>(s);
      grid->SetBounds(10, 10, f->GetClientWidth() - 20, f->GetClientHeight() - 20);
      grid->CalViewRegion();
    });
    try {
      growers.Open();
      fruit.Open();
      if (const Integer c = ColumnOf(grid, u"grower"); c >= 0) {
        grid->Columns(c)->SetCellType(ctCombo);
        grid->SetColWidth(c, 110);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot open the table: %s\n", e.what());
      delete form;
      return 1;
    }
    form->Show();
    grid->SetFocus();
    ProcessMessages();
    if (CheckOnly) rc = Check(grid);
    else Application->Run();
    // The grid lets go of the dataset before the dataset goes.
    delete form;
  }
  QSqlDatabase::removeDatabase(QString::fromUtf8(kConnection));
  return rc;
}
