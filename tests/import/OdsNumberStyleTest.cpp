// OpenDocument number styles as format codes: each case is the XML an
// .ods holds for its styles and the code a workbook of the other kind
// holds for the same look; the code then shows a value as the sheet does.
#include <gtest/gtest.h>

#include <string>

#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/data/GridImportBook.h"
#include "grid/data/OdsNumberStyle.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;
using namespace kelbox::gridimport;

namespace {
namespace KELBOX_UNITY_ID {

// Feeds small pieces of style XML through an XML walk and checks the number format codes that come
// out. The walker hands every start tag, end tag and text it is given to the TOdsNumberStyles it
// owns, and once the walk is over CodeOf asks that object for the style named "N". The table test
// compares the code and then, where a row has a shown text, formats a value with the code just
// made, so conversion and display are tested as one chain. A second test covers oversized and
// out-of-range input and a name that was not defined.
class TStylesWalker final : public TXmlWalker {
 public:
  // Public because CodeOf reads the finished codes from it after the walk; the walker itself keeps
  // no other state.
  TOdsNumberStyles Styles;
  // Nothing is filtered here: whatever the walk reports outside a number style is left for Styles
  // to pass over. The attributes, such as decimal places or a map's condition, arrive only through
  // this call.
  void Start(std::string_view P, std::string_view N, const std::vector<TXmlAttr>& A) override { Styles.Start(P, N, A); }
  void End(std::string_view P, std::string_view N) override { Styles.End(P, N); }
  // Characters between tags come only this way, for example the K of a thousands style or the € of
  // a currency symbol; without forwarding them the codes would lose their literal parts.
  void Text(std::string_view T) override { Styles.Text(T); }
};

// The code of style "N" among the styles of Xml.
std::string CodeOf(const std::string& Xml) {
  // A new walker for each call, since nearly all the XML here names its style "N" and a code left
  // from an earlier case could otherwise answer for a later one.
  TStylesWalker w;
  // The wrapper gives the fragment the single root XML demands, as several cases hold two to four
  // sibling styles. It also declares the four prefixes the cases use, loext being needed by the
  // fraction with max-numerator-digits.
  w.Walk("<r xmlns:number=\"n\" xmlns:style=\"s\" xmlns:fo=\"f\" xmlns:loext=\"l\">" + Xml + "</r>", "styles.xml");
  const std::string* code = w.Styles.Code("N");
  // A null pointer means no style has that name. The marker is no code any case expects, so a
  // missing style cannot pass for an empty or General one. The code is copied out before w goes
  // away.
  return code ? *code : std::string("(none)");
}

TEST(OdsNumberStyle, StylesBecomeTheCodesAWorkbookHolds) {
  struct Case {
    // The style under test must be called N. Styles that its maps apply, NP0 to NP2, stand before
    // it in each case. Conditions are written with &gt; and &lt; because a bare < is not allowed
    // inside an attribute.
    const char* Xml;
    const char* Code;
    // For dates and times this is a count of days: 45356 is 5 March 2024, 0.6 is 14:24, 0.01 is
    // 864 seconds or 14:24 in minutes and seconds, and 1.5 is 36 hours. Rows without a shown text
    // do not use it.
    double Value;
    // An empty text is not the same as nullptr: the zero section of "0;-0;;@" is expected to show
    // nothing, and that is checked.
    const char16_t* Shown;  // nullptr: not checked
  };
  // Each trailing comma in a code divides by a thousand: 12345678 with one comma is 12345.678,
  // shown as 12,346K, and 44000 with two is 0.044, shown as 0.04M. A bare % multiplies by a
  // hundred, so 0.123 gives 12.3%, while a quoted one leaves 5 as 5%. Sections run positive,
  // negative, zero, text, and the negative one gets the number without its sign: -3 through
  // "-0.00" shows -3.00 with the minus the style wrote itself. The truth style relies on the same
  // order, so 0 picks FALSE.
  const Case cases[] =
      {
          // General, plain decimals, grouping and digits shown at least.
          {R"(<number:number-style style:name="N"><number:number number:min-integer-digits="1"/></number:number-style>)",
           "General", 1.5, u"1.5"},
          {R"(<number:number-style style:name="N"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>)",
           "0.00", 3.14159, u"3.14"},
          {R"(<number:number-style style:name="N"><number:number number:decimal-places="2" number:min-decimal-places="0" number:min-integer-digits="1"/></number:number-style>)",
           "0.##", 1.5, nullptr},
          {R"(<number:number-style style:name="N"><number:number number:decimal-places="0" number:min-integer-digits="5"/></number:number-style>)",
           "00000", 42, u"00042"},
          // Thousands and millions scaled away.
          {R"(<number:number-style style:name="N"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true" number:display-factor="1000"/><number:text>K</number:text></number:number-style>)",
           "#,##0,\"K\"", 12345678, u"12,346K"},
          {R"(<number:number-style style:name="N"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:display-factor="1000000"/><number:text>M</number:text></number:number-style>)",
           "0.00,,\"M\"", 44000, u"0.04M"},
          {R"(<number:number-style style:name="N"><number:number number:min-integer-digits="1"/><number:text> pcs</number:text></number:number-style>)",
           "General\" pcs\"", 3, u"3 pcs"},
          // Exponents, engineering exponents and fractions.
          {R"(<number:number-style style:name="N"><number:scientific-number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2" number:exponent-interval="1" number:forced-exponent-sign="true"/></number:number-style>)",
           "0.00E+00", 123456, u"1.23E+05"},
          {R"(<number:number-style style:name="N"><number:scientific-number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1" number:min-exponent-digits="1" number:exponent-interval="3"/></number:number-style>)",
           "##0.0E+0", 12345, nullptr},
          {R"(<number:number-style style:name="N"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" loext:max-numerator-digits="1" number:min-denominator-digits="1" number:max-denominator-value="9"/></number:number-style>)",
           "# ?/?", 1.75, u"1 3/4"},
          {R"(<number:number-style style:name="N"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="2" number:denominator-value="16"/></number:number-style>)",
           "# ?\?/16", 1.3, nullptr},
          // Per cent, and a currency written around the number.
          {R"(<number:percentage-style style:name="N"><number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)",
           "0.0%", 0.123, u"12.3%"},
          {R"(<number:currency-style style:name="N"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="de" number:country="DE">€</number:currency-symbol></number:currency-style>)",
           "#,##0.00 [$€]", 1234.5, u"1,234.50 €"},
          // A per-cent sign in a number style is only shown.
          {R"(<number:number-style style:name="N"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:number-style>)",
           "0\"%\"", 5, u"5%"},
          // Sections: the style's own is the negative one under a map for the
          // others, the zero one under maps for positive and negative numbers,
          // the text's in a text style; conditions of their own stay.
          {R"(<number:number-style style:name="NP0"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
          <number:number-style style:name="N"><number:text>neg</number:text><style:map style:condition="value()&gt;=0" style:apply-style-name="NP0"/></number:number-style>)",
           "0.00;\"neg\"", -1, u"neg"},
          {R"(<number:number-style style:name="NP0"><number:text>big</number:text></number:number-style>
          <number:number-style style:name="N"><number:text>small</number:text><style:map style:condition="value()&gt;=10" style:apply-style-name="NP0"/></number:number-style>)",
           "[>=10]\"big\";\"small\"", 3, u"small"},
          {R"(<number:number-style style:name="NP0"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>
          <number:number-style style:name="NP1"><number:text>-</number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>
          <number:number-style style:name="N"><number:text>-</number:text><style:map style:condition="value()&gt;0" style:apply-style-name="NP0"/><style:map style:condition="value()&lt;0" style:apply-style-name="NP1"/></number:number-style>)",
           "0;-0;-", 0, u"-"},
          {R"(<number:number-style style:name="NP0"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>
          <number:number-style style:name="NP1"><number:text>-</number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>
          <number:number-style style:name="NP2"><number:text/></number:number-style>
          <number:text-style style:name="N"><number:text-content/><style:map style:condition="value()&gt;0" style:apply-style-name="NP0"/><style:map style:condition="value()&lt;0" style:apply-style-name="NP1"/><style:map style:condition="value()=0" style:apply-style-name="NP2"/></number:text-style>)",
           "0;-0;;@", 0, u""},
          // Colours of sections.
          {R"(<number:number-style style:name="NP0"><style:text-properties fo:color="#ff0000"/><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
          <number:number-style style:name="N"><style:text-properties fo:color="#0000FF"/><number:text>-</number:text><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/><style:map style:condition="value()&gt;=0" style:apply-style-name="NP0"/></number:number-style>)",
           "[Red]0.00;[Blue]-0.00", -3, u"-3.00"},
          // Dates and times.
          {R"(<number:date-style style:name="N"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>)",
           "dd/mm/yyyy", 45356, u"05/03/2024"},
          {R"(<number:date-style style:name="N"><number:day/><number:text> </number:text><number:month number:style="long" number:textual="true"/><number:text> </number:text><number:year number:style="long"/></number:date-style>)",
           "d mmmm yyyy", 45356, u"5 March 2024"},
          {R"(<number:date-style style:name="N"><number:month number:textual="true"/><number:text>-</number:text><number:year/></number:date-style>)",
           "mmm-yy", 45356, u"Mar-24"},
          {R"(<number:date-style style:name="N"><number:day-of-week number:style="long"/></number:date-style>)", "dddd",
           45356, u"Tuesday"},
          {R"(<number:time-style style:name="N"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text> </number:text><number:am-pm/></number:time-style>)",
           "h:mm AM/PM", 0.6, u"2:24 PM"},
          {R"(<number:time-style style:name="N"><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>)",
           "mm:ss", 0.01, u"14:24"},
          {R"(<number:time-style style:name="N" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>)",
           "[h]:mm:ss", 1.5, u"36:00:00"},
          {R"(<number:date-style style:name="N"><number:year number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:seconds number:style="long" number:decimal-places="2"/><number:text>.h</number:text></number:date-style>)",
           "yyyy.mm hh:ss.00\".h\"", 45356.5, nullptr},
          // Text and truth styles.
          {R"(<number:text-style style:name="N"><number:text>Re: </number:text><number:text-content/></number:text-style>)",
           "\"Re: \"@", 0, nullptr},
          {R"(<number:boolean-style style:name="N"><number:boolean/></number:boolean-style>)",
           "\"TRUE\";\"TRUE\";\"FALSE\"", 0, u"FALSE"},
          // A map to a style the file lacks, or a condition no code has, is
          // left out; a text holding a quote is escaped.
          {R"(<number:number-style style:name="N"><number:text>a"b</number:text><style:map style:condition="value()&gt;=0" style:apply-style-name="Nowhere"/><style:map style:condition="cell-content()&gt;0" style:apply-style-name="N"/></number:number-style>)",
           "\\a\\\"\\b", 1, u"a\"b"},
      };
  for (const Case& c : cases) {
    // All rows fail at the same source line, so the XML in the trace is what tells them apart.
    SCOPED_TRACE(c.Xml);
    const std::string code = CodeOf(c.Xml);
    // A mismatch does not stop the loop, so one run reports every row that differs.
    EXPECT_EQ(code, c.Code);
    if (c.Shown) {
      // Formats with the code the styles gave, not with the expected one. The code is UTF-8, as
      // the € case needs, and is decoded to String first.
      EXPECT_EQ(FormatNumberCode(Utf8ToString(code), c.Value), String(c.Shown));
    }
  }
}

TEST(OdsNumberStyle, AStyleMadeHugeKeepsBoundsAndFallsBackToGeneral) {
  std::string xml = R"(<number:number-style style:name="N">)";
  // 500 runs of 1000 characters put half a million characters of literal text into one style.
  for (int i = 0; i < 500; ++i) xml += "<number:text>" + std::string(1000, 'x') + "</number:text>";
  xml += "</number:number-style>";
  // The whole code is given up rather than cut short, as a cut could leave half a literal behind.
  // The test sets no exact limit, only that this length is beyond it.
  EXPECT_EQ(CodeOf(xml), "General");
  // Digit counts past any a cell shows are held to a few dozen.
  EXPECT_EQ(
      CodeOf(
          R"(<number:number-style style:name="N"><number:number number:decimal-places="99999999999" number:min-integer-digits="-4"/></number:number-style>)"),
      "0." + std::string(30, '0'));
  // Only M is defined, so asking for N must find nothing rather than some other style or General.
  EXPECT_EQ(CodeOf("<number:number-style style:name=\"M\"/>"), "(none)");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
