/*
 * Lets the user pick one of the paste forms a caller has listed, and reports whether an available
 * one was confirmed. Execute preselects an entry, then asks the modal hook if there is one, or
 * else shows a Qt dialog when a display can be asked. FSelected carries the choice throughout: the
 * dialog writes the current row into it, and Chosen checks it before Execute returns true. Entries
 * must be added before Execute.
 */
#include "platform/controls/DialogsPasteSpecial.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelbox {

// SetSelected takes any number, so the range is checked before the entry is read.
bool TPasteSpecialDialog::Chosen() const {
  return FSelected >= 0 && static_cast<size_t>(FSelected) < FEntries.size() &&
         FEntries[static_cast<size_t>(FSelected)].Available;
}

bool TPasteSpecialDialog::Execute() {
  // An earlier choice is dropped. With availability no, yes, yes the loop stops at 1; with nothing
  // available it leaves -1.
  FSelected = -1;
  for (size_t i = 0; i < FEntries.size() && FSelected < 0; ++i)
    if (FEntries[i].Available) FSelected = static_cast<Integer>(i);
  bool ok = false;
  if (GetModalHook()) {
    TModalRequest r;
    r.Kind = mkPasteSpecialDialog;
    r.Caption = FTitle;
    ok = AskHook(r);
  } else if (!NoDisplayToAsk()) {
    DoShow();
    ok = ShowQtDialog();
    DoClose();
  }
  // An OK counts only with an available entry. After a cancel FSelected may still name the last
  // row shown.
  return ok && Chosen();
}

bool TPasteSpecialDialog::ShowQtDialog() {
  QDialog dlg(OwnerWidget());
  dlg.setWindowTitle(QString::fromStdU16String(FTitle));
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QLabel(QStringLiteral("粘贴为:"), &dlg));
  auto* list = new QListWidget(&dlg);
  for (const TPasteSpecialEntry& e : FEntries) {
    QString text = QString::fromStdU16String(e.Name);
    if (!e.Available) text += QStringLiteral(" (") + QString::fromStdU16String(e.Why) + QStringLiteral(")");
    auto* item = new QListWidgetItem(text, list);
    if (!e.Available) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  }
  layout->addWidget(list);
  auto* result = new QLabel(&dlg);
  result->setWordWrap(true);
  layout->addWidget(result);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // Rows match indexes of FEntries because the items were added in that order.
  const auto show = [&](int Row) {
    FSelected = Row;
    const bool can = Chosen();
    result->setText(can ? QStringLiteral("将剪贴板的内容粘贴为") +
                              QString::fromStdU16String(FEntries[static_cast<size_t>(Row)].ResultText) +
                              QStringLiteral("。")
                        : QString());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(can);
  };
  QObject::connect(list, &QListWidget::currentRowChanged, &dlg, show);
  list->setCurrentRow(FSelected);
  // With -1 the row does not change and no signal comes, so this call is what disables OK.
  show(FSelected);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, [&] {
    if (Chosen()) dlg.accept();
  });
  CenterDialog(&dlg);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace kelbox
