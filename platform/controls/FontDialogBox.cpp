// The font dialog with colour and Apply.
#include "platform/controls/FontDialogBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

#include "platform/graphics/Colors.h"

namespace kelbox {

namespace {

QFont ToQt(const TFont& F) {
  QFont q(QString::fromStdU16String(F.GetName()));
  q.setPixelSize(std::max(1, std::abs(F.GetHeight())));
  const TFontStyles st = F.GetStyle();
  q.setBold(st.Contains(fsBold));
  q.setItalic(st.Contains(fsItalic));
  q.setUnderline(st.Contains(fsUnderline));
  q.setStrikeOut(st.Contains(fsStrikeOut));
  return q;
}

}  // namespace

TKelFontDialogBox::TKelFontDialogBox(TKelFontDialog* Owner, QWidget* Parent)
    : QFontDialog(Parent), FOwner(Owner), FColor(Owner->GetFont()->GetColor()) {
  // Buttons of our own need Qt's dialog, not the desktop's.
  QFontDialog::FontDialogOptions o = QFontDialog::DontUseNativeDialog;
  const TKelFontDialogOptions options = Owner->GetOptions();
  if (options & (1u << fdFixedPitchOnly)) o |= QFontDialog::MonospacedFonts;
  // Every outline face Qt lists is a TrueType or OpenType one.
  if (options & ((1u << fdScalableOnly) | (1u << fdTrueTypeOnly))) o |= QFontDialog::ScalableFonts;
  setOptions(o);
  setCurrentFont(ToQt(*Owner->GetFont()));
  // Without effects the user cannot change underline or strike-out: the
  // font keeps its own.
  if (!(options & (1u << fdEffects)))
    for (QCheckBox* effect : findChildren<QCheckBox*>()) {
      if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget())) group->hide();
      effect->hide();
    }
  auto* box = findChild<QDialogButtonBox*>();
  if (!box) return;
  if (options & (1u << fdEffects)) {
    FColorButton = box->addButton(QStringLiteral("颜色(&O)..."), QDialogButtonBox::ActionRole);
    QObject::connect(FColorButton, &QPushButton::clicked, [this] { ChooseColor(); });
    ShowColor();
  }
  if ((options & (1u << fdApplyButton)) || Owner->HasOnApply()) {
    FApplyButton = box->addButton(QDialogButtonBox::Apply);
    QObject::connect(FApplyButton, &QPushButton::clicked, [this] {
      TFont current;
      CurrentFont(current);
      // The dialog has no window of the layer's to hand on.
      FOwner->DoApply(current, nullptr);
    });
  }
}

TKelFontDialogBox::~TKelFontDialogBox() = default;

void TKelFontDialogBox::CurrentFont(TFont& Font) const {
  const QFont f = currentFont();
  Font.Assign(*FOwner->GetFont());
  Font.SetName(f.family().toStdU16String());
  const Integer px =
      f.pixelSize() > 0 ? f.pixelSize() : static_cast<Integer>(std::lround(f.pointSizeF() * 96.0 / 72.0));
  Font.SetHeight(-px);
  TFontStyles s;
  if (f.bold()) s.Include(fsBold);
  if (f.italic()) s.Include(fsItalic);
  // The dialog offers underlined or not: an underline kept keeps its lines.
  if (f.underline()) s.Include(fsUnderline);
  if (FOwner->GetFont()->GetStyle().Contains(fsDoubleUnderline)) s.Include(fsDoubleUnderline);
  if (f.strikeOut()) s.Include(fsStrikeOut);
  Font.SetStyle(s);
  Font.SetColor(FColor);
}

void TKelFontDialogBox::ChooseColor() {
  TKelColorDialog colors(nullptr);
  colors.SetColor(FColor);
  if (!colors.Execute()) return;
  FColor = colors.GetColor();
  ShowColor();
}

void TKelFontDialogBox::ShowColor() {
  if (!FColorButton) return;
  const COLORREF rgb = ColorToRGB(FColor);
  QPixmap swatch(16, 12);
  swatch.fill(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
  FColorButton->setIcon(QIcon(swatch));
}

}  // namespace kelbox
