// The demo's printing commands beside the sheet: a menu with Print… and
// Print Preview…, and the headless writer of the preview's pages.
#pragma once

class QMenuBar;
class QWidget;

namespace kelbox {
class TKelPrint;
}

namespace demo {

// A menu bar for Window with Print… and Print Preview… of Print's report.
QMenuBar* MakePrintMenu(QWidget* Window, kelbox::TKelPrint* Print);

// Writes each page of Print's preview, as the preview draws it, to
// Dir/page-001.png, page-002.png, ...; 0 when every page was written.
int PreviewPng(kelbox::TKelPrint* Print, const char* Dir);

}  // namespace demo
