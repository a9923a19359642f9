// A dataset whose records live only in memory, for the tests of the
// dataset, link and field behaviour that need no database. Posts and
// deletes are counted; FailNextPost makes the next write fail.
#pragma once

#include <QVariant>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"

namespace kelbox::test {

class TMemDataSet : public TDataSet {
 public:
  TMemDataSet(std::vector<TFieldDef> Defs, std::vector<std::vector<QVariant>> Rows)
      : FRows(std::move(Rows)), FDefs(std::move(Defs)) {}
  ~TMemDataSet() override { Close(); }

  int Posts = 0;
  int Deletes = 0;
  bool FailNextPost = false;
  std::vector<std::vector<QVariant>> FRows;  // what the "store" holds

 protected:
  void InternalOpen() override {
    SetFieldDefs(FDefs);
    for (const auto& r : FRows) AddLoadedRecord(r);
  }
  void InternalPost(TRecordData& Record, const TRecordData* Old) override {
    if (FailNextPost) {
      FailNextPost = false;
      DatabaseError(u"write refused");
    }
    ++Posts;
    (void)Old;
    (void)Record;
  }
  void InternalDelete(const TRecordData&) override { ++Deletes; }

 private:
  std::vector<TFieldDef> FDefs;
};

// Records "n1".."nCount" with an integer id 1..Count.
inline std::unique_ptr<TMemDataSet> Numbers(int Count) {
  std::vector<std::vector<QVariant>> rows;
  for (int i = 1; i <= Count; ++i) rows.push_back({i, QStringLiteral("n%1").arg(i)});
  auto ds = std::make_unique<TMemDataSet>(
      std::vector<TFieldDef>{{u"id", ftInteger, 0, false, false, true}, {u"name", ftWideString, 20}}, rows);
  return ds;
}

}  // namespace kelbox::test
