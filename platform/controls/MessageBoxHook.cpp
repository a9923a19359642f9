// The modal hook.
#include "platform/controls/MessageBoxHook.h"

#include <QGuiApplication>
#include <algorithm>
#include <vector>

namespace kelbox {

namespace {
// Created on first use, so a hook can be set during static initialisation whatever the order.
TModalHook& Hook() {
  static TModalHook hook;
  return hook;
}
}  // namespace

TModalHook SetModalHook(TModalHook Hook_) {
  TModalHook old = std::move(Hook());
  Hook() = std::move(Hook_);
  return old;
}

const TModalHook& GetModalHook() { return Hook(); }

bool NoDisplayToAsk() {
  QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

// The rows follow the MB_ button types 0 to 5, and an unknown type counts as MB_OK. MB_YESNO with
// MB_DEFBUTTON2 takes row 4, index 1, so IDNO. A default beyond the last button means the last
// one.
Integer DefaultMessageBoxAnswer(UINT Flags) {
  static const std::vector<Integer> kButtons[] = {
      {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO},
      {IDRETRY, IDCANCEL}};
  UINT kind = Flags & 0xF;
  if (kind > MB_RETRYCANCEL) kind = MB_OK;
  const auto& b = kButtons[kind];
  size_t def = (Flags >> 8) & 0x3;
  return b[std::min(def, b.size() - 1)];
}

}  // namespace kelbox
