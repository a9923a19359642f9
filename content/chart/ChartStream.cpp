// The chart stream's writer and reader. Both walk the same field lists
// (ChartFields, SeriesFields and the records below them), so the two can
// never disagree on the order or width of a field.
#include "content/chart/ChartStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/graphics/Graphic.h"
#include "platform/rtl/AtomicSave.h"

namespace kelbox {
// Named rather than anonymous: a unity build may put this file beside
// others with helpers of the same names.
namespace chart_stream {

// Everything the chart record holds: the control's own settings, the
// chart's settings and the frame flag of a chart that can draw one.
struct TChartRecord {
  TColor Color = clWhite;
  bool Enabled = true, Visible = true;
  int32_t Width = 0, Height = 0;
  int8_t Cursor = 0;
  String Hint;
  bool ShowHint = false;
  // When saving, this follows from the control's class; when loading, from the tag in the stream.
  // It decides whether DrawFrame is present at all.
  bool NewChart = false;
  bool DrawFrame = true;
  TChartSettings S;
};

// Exactly eight characters with no terminating zero, so the tags are written and compared by
// length, not as C strings.
constexpr char NewChartTag[8] = {'N', 'e', 'w', 'C', 'h', 'a', 'r', 't'};
constexpr char OldChartTag[8] = {'O', 'l', 'd', 'C', 'h', 'a', 'r', 't'};

// Writes fields into a byte string.
class TFieldWriter {
 public:
  // Lets a shared field function tell at compile time which direction it runs in. The methods take
  // non-const references for the same reason: the reader has to assign through them.
  static constexpr bool Reading = false;
  void U8(uint8_t& v) { Put(&v, 1); }
  void Bool(bool& v) {
    const uint8_t b = v ? 1 : 0;
    Put(&b, 1);
  }
  void I32(int32_t& v) { Put(&v, 4); }
  void Color(TColor& v) { Put(&v, 4); }
  void Double(double& v) { Put(&v, 8); }
  // The low half of a floating value: all these fields keep.
  void Low32(double& v) {
    // For 1.0, whose bits are 0x3FF0000000000000, the four bytes written are all zero.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    const uint32_t low = static_cast<uint32_t>(bits);
    Put(&low, 4);
  }
  void Text(String& v) {
    // The prefix counts bytes, not characters: a text of three characters is stored as 6 followed
    // by six bytes.
    int32_t n = static_cast<int32_t>(v.size() * 2);
    Put(&n, 4);
    Put(v.data(), v.size() * 2);
  }
  void Label(String& v) {
    // The length is a single byte counting bytes. 127 characters make 254, which fits; 128 would
    // make 256 and wrap to 0.
    size_t chars = std::min<size_t>(v.size(), 127);
    // A cut between the two halves of a character would store half of it.
    if (chars < v.size() && chars > 0 && v[chars - 1] >= 0xD800 && v[chars - 1] <= 0xDBFF) --chars;
    const uint8_t n = static_cast<uint8_t>(chars * 2);
    Put(&n, 1);
    Put(v.data(), chars * 2);
  }
  void Tag(TChartRecord& r) {
    Put(r.NewChart ? NewChartTag : OldChartTag, 8);
    // The flag exists only behind the new tag, so the reader must make the same test or all later
    // fields shift by one byte.
    if (r.NewChart) Bool(r.DrawFrame);
  }
  const std::string& Bytes() const { return FBytes; }
  // Copies the bytes as they lie in memory, so numbers take the machine's byte order.
  void Put(const void* p, size_t n) { FBytes.append(static_cast<const char*>(p), n); }

 private:
  std::string FBytes;
};

// Reads fields from a block. Once the block runs out every further field
// keeps the value it had; a text with an odd byte count raises.
class TFieldReader {
 public:
  static constexpr bool Reading = true;
  TFieldReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  void U8(uint8_t& v) { Get(&v, 1); }
  void Bool(bool& v) {
    uint8_t b;
    // Goes through a byte so that v stays untouched when the block has run out, and so that every
    // nonzero byte counts as true.
    if (Get(&b, 1)) v = b != 0;
  }
  void I32(int32_t& v) { Get(&v, 4); }
  void Color(TColor& v) { Get(&v, 4); }
  void Double(double& v) { Get(&v, 8); }
  // The stored low half alone names no value: the axis keeps its own.
  void Low32(double&) {
    // The value is dropped, but its four bytes must still be consumed to keep the following fields
    // aligned.
    uint32_t low;
    Get(&low, 4);
  }
  void Text(String& v) {
    int32_t n;
    if (!Get(&n, 4)) return;
    ReadChars(v, n);
  }
  void Label(String& v) {
    uint8_t n;
    if (!Get(&n, 1)) return;
    ReadChars(v, n);
  }
  void Tag(TChartRecord& r) {
    char tag[8];
    if (!Get(tag, 8)) return;
    // A tag other than the new one counts as the old one, and then no frame flag is read.
    r.NewChart = std::memcmp(tag, NewChartTag, 8) == 0;
    if (r.NewChart) Bool(r.DrawFrame);
  }
  bool Exhausted() const { return FPos >= FSize; }
  // A field was wanted that the block no longer had.
  bool Failed() const { return FDone; }
  // Clamped so that FPos cannot pass FSize; otherwise the unsigned difference in Remaining would
  // wrap to a huge number.
  void Skip(size_t n) { FPos += std::min(n, Remaining()); }
  size_t Position() const { return FPos; }
  size_t Remaining() const { return FSize - FPos; }
  bool Get(void* p, size_t n) {
    // The failure sticks. With three bytes left a four-byte field fails, and a one-byte field
    // after it must fail too instead of picking up a piece of the cut one.
    if (FDone || FSize - FPos < n) {
      FDone = true;
      return false;
    }
    std::memcpy(p, FData + FPos, n);
    FPos += n;
    return true;
  }

 private:
  void ReadChars(String& v, int32_t n) {
    // A zero or negative length gives an empty text and consumes nothing further.
    if (n <= 0) {
      v.clear();
      return;
    }
    if (n % 2 != 0) throw EReadError(u"Chart stream: a text has an odd number of bytes");
    // A length beyond the block is cut to the whole characters left: 10 bytes claimed with 7
    // remaining gives 6 bytes, three characters. This does not set FDone by itself; the next field
    // that does not fit does.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(n), Remaining() & ~size_t{1});
    v.resize(bytes / 2);
    std::memcpy(v.data(), FData + FPos, bytes);
    FPos += bytes;
  }
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
  bool FDone = false;
};

template <class IO>
void PenFields(IO& io, TTeePen& p) {
  io.Color(p.Color);
  io.U8(p.Mode);
  io.U8(p.Style);
  io.Bool(p.Visible);
  io.I32(p.Width);
}

template <class IO>
void FontFields(IO& io, TChartFont& f) {
  // An empty name leaves the font's name as it is.
  String name = IO::Reading ? String() : f.Name;
  // The text is read even when the name will not be used, because its bytes stand before the size.
  io.Text(name);
  if (IO::Reading && !name.empty()) f.Name = name;
  io.I32(f.Size);
  io.U8(f.Charset);
  io.Color(f.Color);
  io.Bool(f.Bold);
  io.Bool(f.Italic);
  io.Bool(f.Underline);
  io.Bool(f.StrikeOut);
}

template <class IO>
void TitleFields(IO& io, TChartTitle& t) {
  io.Bool(t.AdjustFrame);
  io.U8(t.Alignment);
  io.Color(t.BrushColor);
  io.U8(t.BrushStyle);
  io.Bool(t.Visible);
  io.Text(t.Text);
  FontFields(io, t.Font);
}

template <class IO>
void WallFields(IO& io, TChartWall& w) {
  io.Color(w.BrushColor);
  io.U8(w.BrushStyle);
  io.Color(w.Color);
  PenFields(io, w.Pen);
  io.I32(w.Size);
}

template <class IO>
void AxisFields(IO& io, TChartAxis& a) {
  io.Bool(a.Automatic);
  io.Bool(a.AutomaticMaximum);
  io.Bool(a.AutomaticMinimum);
  PenFields(io, a.AxisPen);
  io.Text(a.ValuesFormat);
  io.Text(a.DateTimeFormat);
  io.Bool(a.ExactDateTime);
  PenFields(io, a.Grid);
  io.Bool(a.GridCentered);
  // This and the two limits below go through Low32, so after loading the axis keeps the numbers
  // the record started with, which RecordOf took from the chart.
  io.Low32(a.Increment);
  io.Bool(a.Inverted);
  io.Bool(a.Labels);
  io.I32(a.LabelsAngle);
  FontFields(io, a.LabelsFont);
  io.Bool(a.LabelsMultiLine);
  io.Bool(a.LabelsOnAxis);
  io.I32(a.LabelsSeparation);
  io.I32(a.LabelsSize);
  io.U8(a.LabelStyle);
  io.Bool(a.Logarithmic);
  io.Low32(a.Maximum);
  io.Low32(a.Minimum);
  io.I32(a.MinorTickCount);
  io.I32(a.MinorTickLength);
  PenFields(io, a.MinorTicks);
  io.Bool(a.RoundFirstLabel);
  io.I32(a.TickInnerLength);
  io.I32(a.TickLength);
  io.Bool(a.TickOnLabelsOnly);
  PenFields(io, a.Ticks);
  PenFields(io, a.TicksInner);
  io.I32(a.TitleAngle);
  io.Text(a.TitleCaption);
  FontFields(io, a.TitleFont);
  io.I32(a.TitleSize);
  io.Bool(a.Visible);
}

// The order of the calls is the format itself: a field inserted or moved here shifts everything
// behind it in stored charts. A block that ends early leaves the remaining fields as they were,
// and ReadWhole skips bytes beyond the last field.
template <class IO>
void ChartFields(IO& io, TChartRecord& r) {
  TChartSettings& s = r.S;
  io.Color(r.Color);
  io.Bool(r.Enabled);
  io.Bool(r.Visible);
  io.Bool(s.View3D);
  io.U8(s.BevelOuter);
  io.Bool(s.AxisVisible);
  // The legend's visibility is stored again among the legend fields below; on reading, the later
  // one wins if the block reaches that far.
  io.Bool(s.Legend.Visible);
  io.I32(r.Width);
  io.I32(r.Height);
  io.Bool(s.Frame.Visible);
  TitleFields(io, s.Title);
  TitleFields(io, s.Foot);
  io.Bool(s.View3DWalls);
  io.Bool(s.ClipPoints);
  io.U8(s.PanelOption);
  io.Bool(s.AllowZoom);
  io.Bool(s.AnimatedZoom);
  io.I32(s.AnimatedZoomSteps);
  io.Bool(s.AutoSize);
  io.Color(s.BackColor);
  WallFields(io, s.BackWall);
  io.U8(s.BevelInner);
  io.I32(s.BevelWidth);
  io.U8(s.BorderStyle);
  io.I32(s.BorderWidth);
  io.Tag(r);
  AxisFields(io, s.BottomAxis);
  WallFields(io, s.BottomWall);
  io.I32(s.Chart3DPercent);
  // The signed cursor travels as an unsigned byte and is converted back after the call: -11 is
  // stored as 245 and returns as -11.
  uint8_t cursor = static_cast<uint8_t>(r.Cursor);
  io.U8(cursor);
  r.Cursor = static_cast<int8_t>(cursor);
  AxisFields(io, s.DepthAxis);
  PenFields(io, s.Frame);
  io.U8(s.Gradient.Direction);
  io.Color(s.Gradient.StartColor);
  io.Color(s.Gradient.EndColor);
  io.Bool(s.Gradient.Visible);
  io.Text(r.Hint);
  AxisFields(io, s.LeftAxis);
  WallFields(io, s.LeftWall);
  TChartLegend& l = s.Legend;
  io.U8(l.Alignment);
  io.Color(l.Color);
  io.I32(l.SymbolWidth);
  PenFields(io, l.DividingLines);
  io.I32(l.FirstValue);
  FontFields(io, l.Font);
  PenFields(io, l.Frame);
  io.I32(l.HorizMargin);
  io.Bool(l.Inverted);
  io.U8(l.LegendStyle);
  io.Bool(l.ResizeChart);
  io.Color(l.ShadowColor);
  io.I32(l.ShadowSize);
  io.U8(l.TextStyle);
  io.I32(l.TopPos);
  io.I32(l.VertMargin);
  io.Bool(l.Visible);
  // The stream's margin order is not the array's order, so these four lines cannot become a plain
  // loop over the index.
  io.I32(s.Margins[3]);
  io.I32(s.Margins[0]);
  io.I32(s.Margins[2]);
  io.I32(s.Margins[1]);
  io.I32(s.MaxPointsPerPage);
  io.Bool(s.Monochrome);
  io.I32(s.Page);
  AxisFields(io, s.RightAxis);
  io.Bool(s.ScaleLastPage);
  io.Bool(r.ShowHint);
  AxisFields(io, s.TopAxis);
  TView3DOptions& v = s.View3DOptions;
  io.I32(v.Elevation);
  io.I32(v.HorizOffset);
  io.Bool(v.Orthogonal);
  io.I32(v.Rotation);
  io.I32(v.Tilt);
  io.I32(v.VertOffset);
  io.I32(v.Zoom);
}

// The series record after its kind byte.
template <class IO>
void SeriesFields(IO& io, TSeriesSettings& s) {
  TSeriesMarks& m = s.Marks;
  io.Bool(m.Visible);
  io.U8(m.Style);
  io.I32(m.ArrowLength);
  PenFields(io, m.Arrow);
  io.Color(m.BackColor);
  io.Bool(m.Clip);
  FontFields(io, m.Font);
  io.Bool(m.Transparent);
  PenFields(io, m.Frame);
  io.Text(s.PercentFormat);
  io.Color(s.SeriesColor);
  io.Bool(s.ShowInLegend);
  io.Text(s.Title);
  io.Text(s.ValueFormat);
  io.U8(s.VertAxis);
  io.Bool(s.Visible);
  io.U8(s.Option);
  io.Bool(s.OptionFlag);
  // The setting is kept in its low byte, sign-extended when read back.
  uint8_t setting = static_cast<uint8_t>(s.Setting & 0xFF);
  io.U8(setting);
  // Values from -128 to 127 survive; 200 is stored as 0xC8 and returns as -56. The assignment runs
  // while writing too, so the caller's settings are changed unless it passes a copy.
  s.Setting = static_cast<int8_t>(setting);
  io.U8(s.HorizAxis);
}

// Serves both directions: saving writes this record, and loading starts from it so that fields
// absent from the stream keep the chart's present values.
TChartRecord RecordOf(TCustomChart* c) {
  TChartRecord r;
  r.Color = c->GetColor();
  r.Enabled = c->GetEnabled();
  r.Visible = c->GetVisible();
  r.Width = c->GetWidth();
  r.Height = c->GetHeight();
  r.Cursor = static_cast<int8_t>(c->GetCursor());
  r.Hint = c->GetHint();
  r.ShowHint = c->GetShowHint();
  if (auto* n = dynamic_cast<TNewChart*>(c)) {
    r.NewChart = true;
    r.DrawFrame = n->GetDrawFrame();
  }
  r.S = c->Settings();
  return r;
}

void ApplyRecord(TCustomChart* c, const TChartRecord& r) {
  c->SetColor(r.Color);
  c->SetEnabled(r.Enabled);
  c->SetVisible(r.Visible);
  const TSize size = FitStoredSize(r.Width, r.Height);
  // The record holds no position, so the chart stays where it is and only its size changes.
  c->SetBounds(c->GetLeft(), c->GetTop(), size.cx, size.cy);
  c->SetCursor(r.Cursor);
  c->SetHint(r.Hint);
  c->SetShowHint(r.ShowHint);
  // The flag is applied only when the target can draw a frame and the stream carried one.
  if (auto* n = dynamic_cast<TNewChart*>(c); n && r.NewChart) n->SetDrawFrame(r.DrawFrame);
  c->Settings() = r.S;
}

// The list a point's stored X goes to: the one that is not mandatory.
TChartValueList* OtherList(const TChartSeries* s) { return s->MandatoryIsX() ? s->GetYValues() : s->GetXValues(); }

// Writes the flags, the point count and then the points. The flags hold for the whole series, so
// they are settled in a first pass before a single point is written.
void WritePoints(TFieldWriter& w, TChartSeries* s) {
  const int32_t count = s->Count();
  uint8_t flags = cpfLabels;
  TChartValueList* other = OtherList(s);
  for (int32_t i = 0; i < count; ++i) {
    const TColor c = s->GetPointColor(i);
    // One point with a colour of its own makes all points store theirs. A colour equal to the
    // series colour does not count as its own.
    if (c != clTeeColor && c != s->GetSeriesColor()) flags |= cpfColors;
    // Positions 0, 1, 2 and so on are implied by the index and can be left out; with 0, 1, 3 every
    // point stores its position.
    if (other->Value(i) != static_cast<double>(i)) flags |= cpfXValues;
  }
  w.U8(flags);
  int32_t n = count;
  w.I32(n);
  TChartValueList* mandatory = s->GetMandatoryValueList();
  for (int32_t i = 0; i < count; ++i) {
    if (flags & cpfXValues) {
      double x = other->Value(i);
      w.Double(x);
    }
    double v = mandatory->Value(i);
    w.Double(v);
    if (flags & cpfColors) {
      TColor c = s->GetPointColor(i);
      w.Color(c);
    }
    String label = s->GetLabel(i);
    w.Label(label);
    // The number of further lists is not stored; the reader takes it from the series kind.
    for (int32_t l = 2; l < s->ValueListCount(); ++l) {
      double f = s->ValueList(l)->Value(i);
      w.Double(f);
    }
  }
}

// Reads one series' points from the stream's point data. Target is nullptr
// for a series of an unknown kind, whose points are skipped with the
// layout of a kind without further lists.
void ReadPoints(TFieldReader& r, TChartSeries* Target) {
  uint8_t flags = 0;
  int32_t count = 0;
  // One flag byte and four bytes of count.
  if (r.Remaining() < 5) throw EReadError(u"Chart stream: point data cut short");
  r.U8(flags);
  r.I32(count);
  if (count < 0) throw EReadError(u"Chart stream: negative point count");
  const int32_t further = Target ? Target->ValueListCount() - 2 : 0;
  // The fewest bytes a point can take, with an empty label counted as its length byte. A line with
  // labels only needs 9; a bubble with positions, colours and labels needs 8 + 8 + 4 + 1 + 8 = 29.
  // The 33 is the size of the mark fields read below. It is at least 8, so the division is never
  // by zero.
  const size_t least = 8 + ((flags & cpfXValues) ? 8 : 0) + ((flags & cpfColors) ? 4 : 0) +
                       ((flags & cpfLabels) ? 1 : 0) + 8 * static_cast<size_t>(further) +
                       ((flags & cpfMarkPositions) ? 33 : 0);
  // Bounds the loop by the data present: a claimed count of 1000000 with 90 bytes left and 9 per
  // point becomes 10.
  count = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(count), r.Remaining() / least));
  std::vector<double> extra(static_cast<size_t>(further));
  for (int32_t i = 0; i < count; ++i) {
    // The index stands in for a position that was not stored, matching what WritePoints leaves
    // out.
    double x = i, v = 0;
    TColor color = clTeeColor;
    String label;
    if (flags & cpfXValues) r.Double(x);
    r.Double(v);
    if (flags & cpfColors) r.Color(color);
    if (flags & cpfLabels) r.Label(label);
    for (double& e : extra) r.Double(e);
    TSeriesMarkPosition mp;
    if (flags & cpfMarkPositions) {
      int32_t pt[4] = {};
      uint8_t custom = 0;
      // Each 8-byte read fills two coordinates, one point.
      r.Get(pt, 8);
      mp.ArrowFrom = TPoint{pt[0], pt[1]};
      r.Get(pt + 2, 8);
      mp.ArrowTo = TPoint{pt[2], pt[3]};
      r.U8(custom);
      mp.Custom = custom != 0;
      r.I32(mp.Height);
      r.Get(pt, 8);
      mp.LeftTop = TPoint{pt[0], pt[1]};
      r.I32(mp.Width);
    }
    // A label longer than the bytes left can leave the last fields out.
    if (r.Failed()) throw EReadError(u"Chart stream: a point is cut short");
    // Only now, after the point's fields have been consumed, so that the reader stands at the next
    // point or series.
    if (!Target) continue;
    // The stream holds the position first and the value second, while AddPoint wants X and Y. For
    // a horizontal bar the value is X, so the two change places.
    if (Target->MandatoryIsX()) std::swap(x, v);
    Target->AddPoint(x, v, extra, label, color);
    if (flags & cpfMarkPositions) Target->MarkPositions().push_back(mp);
  }
}

int32_t ReadCount(TFieldReader& r, const char16_t* What) {
  int32_t n = 0;
  if (r.Remaining() < 4) throw EReadError(String(u"Chart stream: ") + What + u" missing");
  r.I32(n);
  return n;
}

// Reads parts 1 (its second word) to 5 into Rec and Series.
void ReadWhole(TFieldReader& r, const std::vector<uint8_t>& bytes, TChartRecord& rec, int32_t& len,
               std::vector<std::unique_ptr<TChartSeries>>& series) {
  uint16_t version = 0;
  if (!r.Get(&version, 2)) throw EReadError(u"Chart stream: header cut short");

  len = ReadCount(r, u"chart block length");
  // A length of zero or less means there is no chart block; LoadTeeChartFromStream makes the same
  // test before applying the record.
  if (len > 0) {
    if (static_cast<size_t>(len) > r.Remaining()) throw EReadError(u"Chart stream: chart block runs past the end");
    // A reader of its own keeps the fields from running into the series data when the block is
    // shorter than the field list.
    TFieldReader block(bytes.data() + r.Position(), static_cast<size_t>(len));
    ChartFields(block, rec);
    // Moves by the stored length, not by what ChartFields consumed, so a longer block still ends
    // at the right place.
    r.Skip(static_cast<size_t>(len));
  }
  const int32_t n = ReadCount(r, u"series count");
  // Every series needs at least its four-byte length, so with 10 bytes left a count above 2 cannot
  // be right.
  if (n < 0 || static_cast<size_t>(n) > r.Remaining() / 4) throw EReadError(u"Chart stream: bad series count");
  for (int32_t i = 0; i < n; ++i) {
    const int32_t slen = ReadCount(r, u"series block length");
    if (slen < 0 || static_cast<size_t>(slen) > r.Remaining())
      throw EReadError(u"Chart stream: series block runs past the end");
    const uint8_t* at = bytes.data() + r.Position();
    // The first byte of the block is the kind. An empty block or an unknown kind gives nullptr.
    std::unique_ptr<TChartSeries> s = slen > 0 ? TChartSeries::Create(at[0]) : nullptr;
    if (s) {
      TFieldReader block(at + 1, static_cast<size_t>(slen) - 1);
      SeriesFields(block, s->Settings());
    }
    r.Skip(static_cast<size_t>(slen));
    // The nullptr entries are kept as well: point data follows in series order, and dropping one
    // would give its points to the next series.
    series.push_back(std::move(s));
  }
  // A stream that ends after the series blocks leaves them without points.
  for (auto& s : series) {
    if (r.Exhausted()) break;
    ReadPoints(r, s.get());
  }
}

}  // namespace chart_stream

// Writes the header, the chart block, the series count, one block per series and then the points
// of all series. Everything is gathered in memory and reaches the stream in a single write at the
// end.
void SaveTeeChartToStream(TCustomChart* Chart, TStream* Stream) {
  using namespace chart_stream;
  TFieldWriter out;
  uint16_t header[2] = {ChartStreamSignature, ChartStreamVersion};
  out.Put(header, 4);
  {
    TChartRecord rec = RecordOf(Chart);
    // Built apart because its length must stand in front of it and is known only once the fields
    // are written.
    TFieldWriter block;
    ChartFields(block, rec);
    int32_t len = static_cast<int32_t>(block.Bytes().size());
    out.I32(len);
    out.Put(block.Bytes().data(), block.Bytes().size());
  }
  int32_t n = Chart->SeriesCount();
  out.I32(n);
  for (int32_t i = 0; i < n; ++i) {
    TChartSeries* s = Chart->Series(i);
    TFieldWriter block;
    uint8_t kind = s->GetSeriesKind();
    block.U8(kind);
    // A copy, because SeriesFields narrows Setting as it writes.
    TSeriesSettings settings = s->Settings();
    SeriesFields(block, settings);
    int32_t len = static_cast<int32_t>(block.Bytes().size());
    out.I32(len);
    out.Put(block.Bytes().data(), block.Bytes().size());
  }
  // The points carry no series number, so this loop must keep the order of the blocks above.
  for (int32_t i = 0; i < n; ++i) WritePoints(out, Chart->Series(i));
  Stream->WriteBuffer(out.Bytes().data(), static_cast<int64_t>(out.Bytes().size()));
}

void LoadTeeChartFromStream(TCustomChart* Chart, TStream* Stream) {
  using namespace chart_stream;
  const int64_t start = Stream->GetPosition();
  // Takes in everything up to the end of the stream, since the size of the chart data is not
  // stored; the position is corrected after loading.
  const int64_t avail = Stream->Remaining();
  if (avail <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(avail));
  Stream->ReadBuffer(bytes.data(), avail);
  TFieldReader r(bytes.data(), bytes.size());
  uint16_t signature = 0;
  // Data that does not begin with the signature is not an error here: the stream goes back to its
  // start position and the chart stays unchanged.
  if (!r.Get(&signature, 2) || signature != ChartStreamSignature) {
    Stream->SetPosition(start);
    return;
  }
  // Everything is read into a record and detached series first, so that a
  // damaged stream raises before the chart is touched (and the stream is
  // put back where it was).
  TChartRecord rec = RecordOf(Chart);
  int32_t len = 0;
  std::vector<std::unique_ptr<TChartSeries>> series;
  try {
    ReadWhole(r, bytes, rec, len, series);
  } catch (...) {
    Stream->SetPosition(start);
    throw;
  }

  // Without a chart block the chart keeps its settings, but its series are replaced all the same.
  if (len > 0) ApplyRecord(Chart, rec);
  Chart->FreeAllSeries();
  // Series of unknown kinds end here; the others are handed over in stream order.
  for (auto& s : series)
    if (s) Chart->AddSeries(std::move(s));
  // Leaves the stream just behind the chart's own data, so that whatever follows can be read next.
  Stream->SetPosition(start + static_cast<int64_t>(r.Position()));
  Chart->Invalidate();
}

void SaveTeeChartToFile(TCustomChart* Chart, const String& FileName) {
  // The chart is written through the stream AtomicSaveToFile passes in, not directly to a file
  // opened here.
  AtomicSaveToFile(FileName, [Chart](TStream& f) { SaveTeeChartToStream(Chart, &f); });
}

void LoadTeeChartFromFile(TCustomChart* Chart, const String& FileName) {
  // Others may read the file during the load but not write to it.
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadTeeChartFromStream(Chart, &f);
}

}  // namespace kelbox
