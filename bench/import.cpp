// Importing a 1,000,000-cell workbook (100,000 x 10: numbers and texts, one
// row in ten formatted), written in this run with libxlsxwriter, beside
// liborcus reading the same file alone into a do-nothing import factory
// (every value it hands over is dropped; strings are only counted), beside
// liborcus reading it into its own sheet model (when its headers were
// found), and beside the import's own reading alone (liborcus into its
// compact records), all in the same run and timed by processor time.
// Counters: import_vs_orcus, the grid's import over liborcus alone (goal:
// at most 1.5); import_vs_orcus_doc, the import over liborcus's sheet
// model; import_vs_read, the import over its own reading; import_sys_s and
// import_faults, the system's part of the import's processor time (which
// import_s includes) and the page faults it served (a page the system
// provides on request counts as one).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#ifdef KELBOX_BENCH_ORCUS_DOCUMENT
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#endif

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "grid/data/GridImportBook.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace ss = orcus::spreadsheet;

constexpr int kRows = 100000;
constexpr int kCols = 10;

bool WriteWorkbook(const std::string& path) {
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) return false;
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* money = workbook_add_format(wb);
  format_set_num_format(money, "#,##0.00");
  format_set_bold(money);
  format_set_bg_color(money, 0xFFFF99);
  format_set_border(money, LXW_BORDER_THIN);
  char text[32];
  for (int r = 0; r < kRows; ++r) {
    lxw_format* f = r % 10 == 0 ? money : nullptr;
    for (int c = 0; c < kCols; ++c) {
      if (c % 2 == 0) {
        worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r * 1.25 + c, f);
      } else {
        std::snprintf(text, sizeof text, "item %d", (r * 7 + c) % 5000);
        worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), text, f);
      }
    }
  }
  return workbook_close(wb) == LXW_NO_ERROR;
}

class NullStrings final : public ss::iface::import_shared_strings {
 public:
  size_t append(std::string_view) override { return Count++; }
  size_t add(std::string_view) override { return Count++; }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view) override {}
  size_t commit_segments() override { return Count++; }
  size_t Count = 0;
};

class NullSheet final : public ss::iface::import_sheet {
 public:
  void set_auto(ss::row_t, ss::col_t, std::string_view) override { ++Cells; }
  void set_string(ss::row_t, ss::col_t, ss::string_id_t) override { ++Cells; }
  void set_value(ss::row_t, ss::col_t, double) override { ++Cells; }
  void set_bool(ss::row_t, ss::col_t, bool) override { ++Cells; }
  void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override { ++Cells; }
  void set_format(ss::row_t, ss::col_t, size_t) override {}
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }
  int64_t Cells = 0;
};

// Cells and areas come with A1 references, and the reader checks each
// cell's against the row it is in: they are read as a minimal resolver
// would, letters and digits with optional $ signs.
class NullResolver final : public ss::iface::import_reference_resolver {
 public:
  ss::src_address_t resolve_address(std::string_view a) override {
    ss::src_address_t r{0, 0, 0};
    size_t i = 0;
    if (i < a.size() && a[i] == '$') ++i;
    while (i < a.size() && a[i] >= 'A' && a[i] <= 'Z') r.column = r.column * 26 + (a[i++] - 'A' + 1);
    if (i < a.size() && a[i] == '$') ++i;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9') r.row = r.row * 10 + (a[i++] - '0');
    r.column -= 1;
    r.row -= 1;
    return r;
  }
  ss::src_range_t resolve_range(std::string_view a) override {
    const size_t colon = a.find(':');
    const ss::src_address_t first = resolve_address(a.substr(0, colon));
    return {first, colon == std::string_view::npos ? first : resolve_address(a.substr(colon + 1))};
  }
};

class NullFactory final : public ss::iface::import_factory {
 public:
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &Resolver; }
  ss::iface::import_shared_strings* get_shared_strings() override { return &Strings; }
  ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view) override { return &Sheet; }
  ss::iface::import_sheet* get_sheet(std::string_view) override { return &Sheet; }
  ss::iface::import_sheet* get_sheet(ss::sheet_t) override { return &Sheet; }
  void finalize() override {}
  NullStrings Strings;
  NullSheet Sheet;
  NullResolver Resolver;
};

// Seconds of processor time this process has used: every reader here runs
// on the calling thread alone, and the machine may be shared, so the
// readers are compared by the time they computed rather than waited.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The system's share of this process's processor time so far (included in
// CpuSeconds), and the page faults it served.
struct TSystemUse {
  double Seconds = 0;
  double Faults = 0;
};
TSystemUse SystemUse() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) * 1e-6,
          static_cast<double>(u.ru_minflt + u.ru_majflt)};
}

}  // namespace

static void BM_ImportWorkbook(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("million.xlsx").toStdString();
  if (!WriteWorkbook(path)) {
    state.SkipWithError("libxlsxwriter could not write the workbook");
    return;
  }
  double orcus = 0, document = 0, records = 0, import = 0, importSys = 0, importFaults = 0;
  for (auto _ : state) {
    try {
      double t0 = CpuSeconds();
      {
        NullFactory factory;
        orcus::orcus_xlsx filter(&factory);
        filter.read_file(path);
        if (factory.Sheet.Cells != int64_t{kRows} * kCols) {
          state.SkipWithError("liborcus did not hand over every cell");
          return;
        }
      }
      orcus += CpuSeconds() - t0;

#ifdef KELBOX_BENCH_ORCUS_DOCUMENT
      // liborcus into its own sheet model, which is where a program that
      // reads workbooks with liborcus alone would keep them.
      t0 = CpuSeconds();
      {
        ss::document doc({ss::row_t{1048576}, ss::col_t{16384}});
        ss::import_factory factory(doc);
        orcus::orcus_xlsx filter(&factory);
        filter.read_file(path);
      }
      document += CpuSeconds() - t0;
#endif

      // The import's own reading alone: liborcus into the compact records
      // the grid is built from.
      t0 = CpuSeconds();
      {
        std::string bytes;
        {
          QFile f(QString::fromStdString(path));
          f.open(QIODevice::ReadOnly);
          const QByteArray a = f.readAll();
          bytes.assign(a.constData(), static_cast<size_t>(a.size()));
        }
        kelbox::gridimport::TBook book;
        kelbox::gridimport::ReadBook(bytes, kelbox::wfXlsx, 0, 100, book);
      }
      records += CpuSeconds() - t0;

      kelbox::TKelGrid grid;
      const TSystemUse s0 = SystemUse();
      t0 = CpuSeconds();
      kelbox::ImportWorkbook(grid, kelbox::Utf8ToString(path));
      import += CpuSeconds() - t0;
      const TSystemUse s1 = SystemUse();
      importSys += s1.Seconds - s0.Seconds;
      importFaults += s1.Faults - s0.Faults;
      if (grid.GetRows() != kRows || grid.GetCols() != kCols) {
        state.SkipWithError("the grid did not get the whole sheet");
        return;
      }
    } catch (const std::exception& e) {
      // A reader that refuses the file ends the run with its reason.
      state.SkipWithError(e.what());
      return;
    }
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["orcus_s"] = orcus / it;
  state.counters["import_s"] = import / it;
  state.counters["read_s"] = records / it;
  state.counters["import_sys_s"] = importSys / it;
  state.counters["import_faults"] = importFaults / it;
  state.counters["import_vs_orcus"] = import / orcus;  // goal: at most 1.5
  state.counters["import_vs_read"] = import / records;
  if (document > 0) {
    state.counters["orcus_doc_s"] = document / it;
    state.counters["import_vs_orcus_doc"] = import / document;
  }
}
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {

// A sheet of Rows rows of five texts and five numbers, its texts given
// inline (libxlsxwriter's low-memory mode writes them so, as do openpyxl's
// write-only mode and the grid's own large exports).
bool WriteInlineWorkbook(const std::string& path, int Rows) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  if (!wb) return false;
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  char text[32];
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (c % 2 == 0) {
        worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r * 1.25 + c, nullptr);
      } else {
        std::snprintf(text, sizeof text, "item %d", (r * 7 + c) % 5000);
        worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), text, nullptr);
      }
    }
  return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace

// Importing inline-text sheets of n, 2n and 4n rows (n = 25,000, ten
// columns), each beside liborcus reading the same file alone. Counters:
// import_<k>n_s, the import's processor time; growth_2n and growth_4n, the
// times at 2n and 4n over the time at n (goal: about 2 and 4, linear);
// import_vs_orcus_<k>n, the import over liborcus alone on that file (which
// skips inline texts, so it does less than the import).
static void BM_ImportInlineTexts(benchmark::State& state) {
  constexpr int n = 25000;
  QTemporaryDir dir;
  std::string paths[3];
  for (int k = 0; k < 3; ++k) {
    paths[k] = dir.filePath(QString("inline%1.xlsx").arg(k)).toStdString();
    if (!WriteInlineWorkbook(paths[k], n << k)) {
      state.SkipWithError("libxlsxwriter could not write the workbook");
      return;
    }
  }
  double import[3] = {}, orcus[3] = {};
  for (auto _ : state) {
    try {
      for (int k = 0; k < 3; ++k) {
        double t0 = CpuSeconds();
        {
          NullFactory factory;
          orcus::orcus_xlsx filter(&factory);
          filter.read_file(paths[k]);
        }
        orcus[k] += CpuSeconds() - t0;
        kelbox::TKelGrid grid;
        t0 = CpuSeconds();
        kelbox::ImportWorkbook(grid, kelbox::Utf8ToString(paths[k]));
        import[k] += CpuSeconds() - t0;
        if (grid.GetRows() != n << k || grid.Cells(0, 1)->GetText() != u"item 1") {
          state.SkipWithError("the grid did not get the whole sheet with its texts");
          return;
        }
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  const double it = static_cast<double>(state.iterations());
  const char* names[3] = {"1n", "2n", "4n"};
  for (int k = 0; k < 3; ++k) {
    state.counters[std::string("import_") + names[k] + "_s"] = import[k] / it;
    state.counters[std::string("import_vs_orcus_") + names[k]] = import[k] / orcus[k];
  }
  state.counters["growth_2n"] = import[1] / import[0];
  state.counters["growth_4n"] = import[2] / import[0];
}
BENCHMARK(BM_ImportInlineTexts)->Unit(benchmark::kMillisecond)->Iterations(1);
