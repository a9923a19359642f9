// Editing a row of a designer page as a person does: the row made current,
// its value typed over in the in-place editor and committed with Enter (or,
// on rows whose Enter opens their editor, by moving to the row above).
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

#include "designer/inspector/Inspector.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {

// False when the page has no such row (a sub-row of a closed group).
inline bool DesignPageEdit(TInspector* Page, const String& Row, const String& Text) {
  const Integer i = Page->IndexOfName(Row);
  if (i < 0) return false;
  Page->SetItemIndex(i);
  ProcessMessages();
  auto* line = qobject_cast<QLineEdit*>(Page->GetEditor()->GetEditWidget());
  if (!line) return false;
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Delete);
  for (const QChar ch : QString::fromStdU16String(Text)) {
    // Characters beyond ASCII have no key of their own: they come as text.
    if (ch.unicode() < 0x80) QTest::keyClick(line, ch.toLatin1());
    else QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  ProcessMessages();
  QTest::keyClick(line, Page->GetProp(i)->GetDataType().Contains(dtHasEditor) ? Qt::Key_Up : Qt::Key_Return);
  ProcessMessages();
  return true;
}

}  // namespace kelbox::test
