// Pasting in the clipboard's forms, pictures, and the objects' dialogs and
// settings of the rich-edit control.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstring>

#include "content/ole/OleContainer.h"
#include "content/rtf/KelRichEdit.h"
#include "content/rtf/RtfFormat.h"
#include "platform/controls/Application.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/DialogsPasteSpecial.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

// The clipboard's registrations answer the same number for a name each time.
UINT CFRtf() { return RegisterClipboardFormat(u"Rich Text Format"); }
UINT CFRtfNoObjs() { return RegisterClipboardFormat(u"Rich Text Format Without Objects"); }

namespace {

// These two serve only the entries that PasteSpecialDialog lists as unavailable.
UINT CFEmbeddedObject() { return RegisterClipboardFormat(u"Embedded Object"); }
UINT CFLinkSource() { return RegisterClipboardFormat(u"Link Source"); }

// The picture on the system clipboard; null when there is none.
QImage ClipboardPicture() {
  // QGuiApplication::clipboard() needs a GUI application object; under a plain QCoreApplication,
  // or none, the answer is a null image.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QImage();
  return QGuiApplication::clipboard()->image();
}

bool HasText() { return Clipboard()->HasFormat(CF_UNICODETEXT) || Clipboard()->HasFormat(CF_TEXT); }

}  // namespace

// Asks only what the clipboard holds. Read-only and plain-text mode are tested by the paste
// methods, so true does not promise that a paste inserts anything.
bool TKelCustomRichEdit::GetCanPaste() const {
  return Clipboard()->HasFormat(CFRtf()) || Clipboard()->HasFormat(CFRtfNoObjs()) || HasText() ||
         !ClipboardPicture().isNull();
}

// A form counts as pasted only when PasteFormat returns true, so RTF that is absent, empty or
// refused by InsertRtf falls through to the next form.
void TKelCustomRichEdit::PasteFromClipboard() {
  if (GetReadOnly()) return;
  // rich text where the control holds it, else text, else a picture
  for (UINT format : {CFRtf(), UINT(CF_TEXT), UINT(CF_BITMAP)})
    if ((format != CFRtf() || !FPlainText) && PasteFormat(format)) return;
}

// Replaces the selection with one clipboard form; a format other than CF_TEXT and CF_BITMAP is
// read as RTF bytes. Read-only is not tested here, so callers must do it first.
bool TKelCustomRichEdit::PasteFormat(UINT Format) {
  TUndoCause cause(this, UID_PASTE);
  int32_t s, e;
  GetSelection(s, e);
  if (Format == CF_TEXT) {
    if (!HasText()) return false;
    // what fits under the text limit
    const String text = Clipboard()->GetAsText();
    return ReplaceSel(text.substr(0, static_cast<size_t>(Room(s, e))));
  }
  if (Format == CF_BITMAP) {
    const QImage picture = ClipboardPicture();
    return !picture.isNull() && !FPlainText && InsertPicture(picture);
  }
  std::string rtf;
  TClipboard* clip = Clipboard();
  // The clipboard stays open while its handle is in use, and the bytes are copied out before it
  // closes, since the memory belongs to the clipboard.
  clip->Open();
  if (clip->HasFormat(Format))
    if (HANDLE mem = clip->GetAsHandle(Format)) {
      const char* data = static_cast<const char*>(GlobalLock(mem));
      // The block may be larger than its text and need not end in a zero: 40 characters and a zero
      // in a 64-byte block give 40 bytes.
      rtf.assign(data, strnlen(data, GlobalSize(mem)));
      GlobalUnlock(mem);
    }
  clip->Close();
  if (rtf.empty() || !InsertRtf(rtf)) return false;
  // How many characters RTF yields is known only once it is read, so the limit is applied after
  // the insert, while plain text is cut beforehand.
  CutToLimit(GetSelStart());
  return true;
}

bool TKelCustomRichEdit::InsertPicture(const QImage& Picture) {
  int32_t s, e;
  GetSelection(s, e);
  // A picture takes one character of the document, so room for one is enough.
  if (Room(s, e) < 1 || !AllowChange(EM_REPLACESEL, 0, 0, s, e)) return false;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!Picture.save(&buffer, "PNG")) return false;
  QTextDocument* doc = EditDocument();
  // Shared by all controls and never reset, so a name is not reused; "pasted" keeps it apart from
  // the reader's "rtfpict:1".
  static int pasted = 0;
  const QString name = QStringLiteral("rtfpict:pasted:%1").arg(++pasted);
  doc->addResource(QTextDocument::ImageResource, QUrl(name), Picture);
  QTextImageFormat f;
  f.setName(name);
  f.setWidth(Picture.width());
  f.setHeight(Picture.height());
  f.setProperty(rpPictPayload, png);
  f.setProperty(rpPictKind, QByteArray("pngblip"));
  QTextCursor c(doc);
  c.setPosition(s);
  c.setPosition(e, QTextCursor::KeepAnchor);
  c.insertImage(f);
  SetSelection(c.position(), c.position());
  DocumentChanged();
  return true;
}

bool TKelCustomRichEdit::PasteSpecialDialog() {
  if (!FAllowObjects || GetReadOnly() || !GetCanPaste()) return false;
  TPasteSpecialDialog dialog(nullptr);
  std::vector<UINT> formats;
  // Fills both lists together, so the dialog's index also finds the format: the two unavailable
  // entries take 0 and 1, the first usable form 2.
  const auto add = [&](UINT Format, const char16_t* Name, const char16_t* Result, bool Available) {
    formats.push_back(Format);
    dialog.AddEntry(TPasteSpecialEntry{
        Name, Result, Available,
        Available ? String() : u"not available on this platform: it needs the program that serves the object"});
  };
  add(CFEmbeddedObject(), u"Embedded Object", u"an embedded object", false);
  add(CFLinkSource(), u"Link Source", u"a link to the object", false);
  if (!FPlainText && Clipboard()->HasFormat(CFRtf())) add(CFRtf(), u"Rich Text Format", u"Rich Text Format", true);
  if (!FPlainText && Clipboard()->HasFormat(CFRtfNoObjs()))
    add(CFRtfNoObjs(), u"Rich Text Format Without Objects", u"Rich Text Format Without Objects", true);
  if (HasText()) add(CF_TEXT, u"Unformatted text", u"text without any formatting", true);
  if (!FPlainText && !ClipboardPicture().isNull()) add(CF_BITMAP, u"Windows Bitmap", u"bitmap image", true);
  if (!dialog.Execute()) return false;
  // The result is not passed on: true from this method means the dialog was confirmed.
  PasteFormat(formats[static_cast<size_t>(dialog.GetSelected())]);
  return true;
}

bool TKelCustomRichEdit::InsertObjectDialog() {
  if (!FAllowObjects) return false;
  Application->MessageBox(
      u"Inserting an embedded object needs the program that serves it; that is not supported on this platform",
      SErrorCaption, MB_ICONINFORMATION);
  return false;
}

bool TKelCustomRichEdit::ObjectPropertiesDialog() {
  // The selection type must equal the object bit alone, so a mixed selection is turned away.
  if (!FAllowObjects || GetSelectionType() != SelBit(stObject)) return false;
  OleNotSupported(u"Showing an embedded object's properties");
}

void TKelCustomRichEdit::SetAllowObjects(bool Value) {
  if (Value == FAllowObjects) return;
  FAllowObjects = Value;
  // the text, its format and the modified state stay with the control
  RecreateWnd();
}

}  // namespace kelbox
