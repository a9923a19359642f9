// The about box.
#include "dialogs/AboutForm.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "dialogs/DialogLayout.h"
#include "platform/controls/CustomControl.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Pen.h"

#ifndef KELBOX_VERSION_STRING
// Stands in when the build defines no version.
#define KELBOX_VERSION_STRING "0.0.0"
#endif

namespace kelbox {

namespace {

// One opener for the whole process, shared by SetLinkOpener and OpenLink. As a local static it is
// made on first use, so it can be set even while other globals are still being initialised.
TfrmAbout::TLinkOpener& LinkOpener() {
  static TfrmAbout::TLinkOpener opener;
  return opener;
}

void OpenLink(const String& Url) {
  // An empty std::function tests false, which is how the desktop's services are chosen.
  if (const auto& o = LinkOpener()) o(Url);
  else QDesktopServices::openUrl(QUrl(QString::fromStdU16String(Url)));
}

// The product's icon: a small grid of cells with a coloured title row.
class TAboutIcon : public TGraphicControl {
 public:
  explicit TAboutIcon(TComponent* AOwner) : TGraphicControl(AOwner) {}

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    const TRect r{0, 0, GetWidth(), GetHeight()};
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(r);
    // Blue sits in the high byte, so this is red 0x31, green 0x6A, blue 0xC5.
    c->GetBrush()->SetColor(static_cast<TColor>(0xC56A31));
    c->FillRect(TRect{0, 0, r.Right, 5});
    c->GetPen()->SetColor(clGray);
    // At the 23 by 18 size the form gives it, the upright lines fall at x = 0, 7, 14 and 21, and
    // the level ones at y = 5, 9, 13 and 17, starting where the title row ends.
    for (Integer x = 0; x < r.Right; x += 7) {
      c->MoveTo(x, 0);
      c->LineTo(x, r.Bottom);
    }
    for (Integer y = 5; y < r.Bottom; y += 4) {
      c->MoveTo(0, y);
      c->LineTo(r.Right, y);
    }
    // A solid brush would make Rectangle fill the icon and cover the grid just drawn.
    c->GetBrush()->SetStyle(bsClear);
    c->Rectangle(r);
  }
};

}  // namespace

// The empty u"" literal joined to the macro's plain literal makes the whole text UTF-16.
String KelboxVersion() { return String(u"" KELBOX_VERSION_STRING); }

TfrmAbout::TLinkOpener TfrmAbout::SetLinkOpener(TLinkOpener Opener) {
  TLinkOpener old = std::move(LinkOpener());
  // An empty Opener brings the desktop's services back. The value returned may itself be empty,
  // and passing it in again restores the earlier state.
  LinkOpener() = std::move(Opener);
  return old;
}

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) {
  dialogs::StartDialog(this, 336, 114, poScreenCenter);
  SetColor(clBtnFace);
  SetCaption(u"About Kelbox");
  Image1 = dialogs::Put<TAboutIcon>(this, this, 16, 13, 23, 18);
  // The %s is a placeholder; the caption is formatted with the version further down.
  lblVersion = dialogs::Put<TLabel>(this, this, 68, 13, 170, 15, u"Kelbox grid components %s");
  Label2 = dialogs::Put<TLabel>(this, this, 68, 30, 170, 15, u"A spreadsheet-like grid for Qt 6");
  Label3 = dialogs::Put<TLabel>(this, this, 68, 48, 170, 15, u"Home page and support:");
  lblWebPage = dialogs::Put<TLabel>(this, this, 68, 66, 200, 15, u"https://kelbox.example.org/");
  lblEmail = dialogs::Put<TLabel>(this, this, 68, 83, 200, 15, u"support@kelbox.example.org");
  for (TLabel* l : {lblWebPage, lblEmail}) {
    l->SetCursor(crHandPoint);
    l->SetParentFont(false);
    l->GetFont()->SetColor(clBlue);
    l->GetFont()->SetCharset(GB2312_CHARSET);
    l->GetFont()->SetHeight(-12);
  }
  lblWebPage->SetOnClick([this](TObject*) { lblWebPageClick(); });
  lblEmail->SetOnClick([this](TObject*) { lblEmailClick(); });
  Button1 = dialogs::Put<TButton>(this, this, 247, 13, 75, 21);
  dialogs::MakeOK(Button1, u"OK");
  if (QGuiApplication::screens().size() == 1) SetPosition(poDesktopCenter);
  lblVersion->SetCaption(Format(lblVersion->GetCaption(), {KelboxVersion()}));
  dialogs::SetFormFont(this, u"Tahoma", u"8");
  // Comes last, since both the filled-in version and the form's font change the room a label
  // needs.
  for (TLabel* l : {lblVersion, Label2, Label3, lblWebPage, lblEmail}) dialogs::FitLabel(l);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::lblWebPageClick() { OpenLink(lblWebPage->GetCaption()); }

void TfrmAbout::lblEmailClick() { OpenLink(u"Mailto:" + lblEmail->GetCaption()); }

}  // namespace kelbox
