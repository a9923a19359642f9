// Registration of the grid designer. RegisterKelboxDesigner() makes
// TCustomKelGrid::DesignCells open the designer; the shared library does it
// when it loads, a program linked with the static libraries calls it once.
//
// There is no form-designer environment on Linux; a host application that
// offers one (a form editor of its own) gets the grid's component editor
// and the print component's paper-size editor through Register() and the
// small interface below: the calls pass what such an environment needs,
// and the environment decides how to show it.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>
#include <vector>

#include "designer/PaperList.h"
#include "platform/controls/Component.h"

namespace kelbox {

class TCustomKelGrid;
class TKelPrint;

KELBOX_API void RegisterKelboxDesigner();

// A component's context menu entries and what they do.
class KELBOX_API TComponentEditor {
 public:
  virtual ~TComponentEditor() = default;
  virtual Integer GetVerbCount() = 0;
  // The caption of entry Index; empty for an index out of range.
  virtual String GetVerb(Integer Index) = 0;
  virtual void ExecuteVerb(Integer Index) = 0;
};

// What a property row shows and accepts.
enum TPropertyAttribute : uint32_t { paValueList = 1, paDialog = 2, paReadOnly = 4 };
using TPropertyAttributes = uint32_t;

class KELBOX_API TPropertyEditor {
 public:
  virtual ~TPropertyEditor() = default;
  virtual TPropertyAttributes GetAttributes() = 0;
  virtual String GetValue() = 0;
  // Calls Proc with each value of the list (value-list editors).
  virtual void GetValues(const std::function<void(const String&)>& Proc) { (void)Proc; }
  virtual void SetValue(const String& Value) { (void)Value; }
  // The dialog button (dialog editors).
  virtual void Edit() {}
};

// The grid's component editor: "Grid Designer" opens the designer on the
// grid, "About Kelbox" the about box. Modified is told when the designer's
// work was applied to the grid.
class KELBOX_API TKelGridEditor : public TComponentEditor {
 public:
  TKelGridEditor(TCustomKelGrid* Component, std::function<void()> Modified)
      : FComponent(Component), FModified(std::move(Modified)) {}
  Integer GetVerbCount() override { return 2; }
  String GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;
  void DoDesign();

 private:
  TCustomKelGrid* FComponent;
  std::function<void()> FModified;
};

// The paper of a print component, chosen by name from the current
// printer's papers (read when the editor is made). Typing a listed paper's
// decimal id chooses it; any other text the paper at list position 4
// (0 when the list is shorter).
class KELBOX_API TKelPageSizeProperty : public TPropertyEditor {
 public:
  explicit TKelPageSizeProperty(TKelPrint* Component);
  TPropertyAttributes GetAttributes() override { return paValueList; }
  // The name of the paper with the component's id; "9" for an id not
  // listed.
  String GetValue() override;
  void GetValues(const std::function<void(const String&)>& Proc) override;
  void SetValue(const String& Value) override;
  const std::vector<TPaperEntry>& GetPapers() const { return FPapers; }

 private:
  TKelPrint* FComponent;
  std::vector<TPaperEntry> FPapers;
};

// The grid's About row: an empty read-only value whose button opens the
// about box.
class KELBOX_API TKelAboutProperty : public TPropertyEditor {
 public:
  TPropertyAttributes GetAttributes() override { return paDialog | paReadOnly; }
  String GetValue() override { return {}; }
  void Edit() override;
};

using TComponentEditorFactory =
    std::function<std::unique_ptr<TComponentEditor>(TComponent* Component, std::function<void()> Modified)>;
using TPropertyEditorFactory = std::function<std::unique_ptr<TPropertyEditor>(TComponent* Component)>;

// What a host's design environment offers to the registration.
class KELBOX_API IKelDesignEnvironment {
 public:
  virtual ~IKelDesignEnvironment() = default;
  virtual void RegisterComponents(const String& Page, const std::vector<String>& ClassNames) = 0;
  virtual void RegisterComponentEditor(const String& ComponentClass, TComponentEditorFactory Factory) = 0;
  virtual void RegisterPropertyEditor(const String& PropertyType, const String& ComponentClass,
                                      const String& PropertyName, TPropertyEditorFactory Factory) = 0;
};

// Installs the grid and the print component on the "Kelbox" page, the
// grid's component editor, and the editors of TKelPrint.PageSize and
// TKelGrid.About, in this order.
KELBOX_API void RegisterKelbox(IKelDesignEnvironment& Environment);

}  // namespace kelbox
