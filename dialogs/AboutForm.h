// TfrmAbout: the box that shows the library's icon, name and version, two
// lines about it and two links, a web page and a mail address, each opened
// by the desktop's own browser or mail program when clicked.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/controls/Forms.h"

namespace kelbox {

class TButton;
class TLabel;

class KELBOX_API TfrmAbout : public TForm {
 public:
  explicit TfrmAbout(TComponent* AOwner);
  ~TfrmAbout() override;
  String ClassName() const override { return u"TfrmAbout"; }

  // Open the web page, and a mail to the address ("Mailto:" and the
  // label's text). What the desktop answers is not reported.
  void lblWebPageClick();
  void lblEmailClick();

  // What opens a link; the desktop's services unless replaced (tests and
  // hosts that show links their own way). Returns the one it replaces.
  using TLinkOpener = std::function<void(const String& Url)>;
  static TLinkOpener SetLinkOpener(TLinkOpener Opener);

  TControl* GetImage1() const { return Image1; }
  TLabel* GetLblVersion() const { return lblVersion; }
  TLabel* GetLabel2() const { return Label2; }
  TLabel* GetLabel3() const { return Label3; }
  TLabel* GetLblWebPage() const { return lblWebPage; }
  TLabel* GetLblEmail() const { return lblEmail; }
  TButton* GetButton1() const { return Button1; }

 private:
  TControl* Image1 = nullptr;
  TLabel *lblVersion = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  TLabel *lblWebPage = nullptr, *lblEmail = nullptr;
  TButton* Button1 = nullptr;
};

// The library's version, as the about box shows it.
KELBOX_API String KelboxVersion();

}  // namespace kelbox
