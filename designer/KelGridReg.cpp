// The designer behind the grid's designer factory, and the editors offered
// to a host's design environment.
#include "designer/KelGridReg.h"

#include "designer/DesignGrid.h"
#include "dialogs/AboutForm.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

namespace {

// The grid's view of a designer form: the form is made for one design and
// freed with this.
class TDesignerHandOver : public TCustomKelGrid::TDesignerForm {
 public:
  TDesignerHandOver() : FForm(std::make_unique<TfrmDesign>(nullptr)) {}
  void SetInternalDesign(Boolean Value) override { FForm->SetInternalDesign(Value); }
  void SetFileName(const WideString& Value) override { FForm->SetFileName(Value); }
  TCustomKelGrid* GetWorkingGrid() override { return FForm->GetKelGrid1(); }
  Integer ShowModal() override { return FForm->ShowModal(); }
  void SetOnApply(TApplyWork Apply) override { FForm->SetOnApply(std::move(Apply)); }

 private:
  std::unique_ptr<TfrmDesign> FForm;
};

void ShowAboutBox() {
  const auto about = std::make_unique<TfrmAbout>(nullptr);
  about->ShowModal();
}

// A program linked with the designer has it behind DesignCells without
// asking.
[[maybe_unused]] const bool KelboxDesignerRegistered = (RegisterKelboxDesigner(), true);

}  // namespace

void RegisterKelboxDesigner() {
  TCustomKelGrid::SetDesignerFactory([] { return std::make_unique<TDesignerHandOver>(); });
}

// ---- the grid's component editor

String TKelGridEditor::GetVerb(Integer Index) {
  switch (Index) {
    case 0: return SGridDesignerVerb;
    case 1: return SAboutKelboxVerb;
    default: return {};
  }
}

void TKelGridEditor::ExecuteVerb(Integer Index) {
  if (Index == 0) DoDesign();
  else if (Index == 1) ShowAboutBox();
}

void TKelGridEditor::DoDesign() {
  if (FComponent && FComponent->DesignCells(true, u"") && FModified) FModified();
}

// ---- the paper size

TKelPageSizeProperty::TKelPageSizeProperty(TKelPrint* Component)
    : FComponent(Component), FPapers(CurrentPrinterPapers()) {}

String TKelPageSizeProperty::GetValue() {
  const Integer id = FComponent ? FComponent->GetPageSize() : 0;
  for (auto p = FPapers.rbegin(); p != FPapers.rend(); ++p)
    if (p->Id == id) return p->Name;
  return u"9";
}

void TKelPageSizeProperty::GetValues(const std::function<void(const String&)>& Proc) {
  for (const TPaperEntry& p : FPapers) Proc(p.Name);
}

void TKelPageSizeProperty::SetValue(const String& Value) {
  const Integer count = static_cast<Integer>(FPapers.size());
  Integer at = -1;
  for (Integer i = 0; i < count && at < 0; ++i)
    if (CompareText(FPapers[static_cast<size_t>(i)].Name, Value) == 0) at = i;
  if (at < 0) {
    at = 4;
    for (Integer i = count - 1; i >= 0; --i)
      if (IntToStr(FPapers[static_cast<size_t>(i)].Id) == Value) {
        at = i;
        break;
      }
  }
  // Position 4 of a shorter list is an empty slot of the paper table: id 0.
  const Integer id = at < count ? FPapers[static_cast<size_t>(at)].Id : 0;
  if (FComponent) FComponent->SetPageSize(id);
}

// ---- about

void TKelAboutProperty::Edit() { ShowAboutBox(); }

// ---- the environment

void RegisterKelbox(IKelDesignEnvironment& Environment) {
  Environment.RegisterComponents(SPaletteName, {u"TKelGrid", u"TKelPrint"});
  Environment.RegisterComponentEditor(u"TKelGrid", [](TComponent* Component, std::function<void()> Modified) {
    return std::make_unique<TKelGridEditor>(dynamic_cast<TCustomKelGrid*>(Component), std::move(Modified));
  });
  Environment.RegisterPropertyEditor(u"Integer", u"TKelPrint", u"PageSize", [](TComponent* Component) {
    return std::make_unique<TKelPageSizeProperty>(dynamic_cast<TKelPrint*>(Component));
  });
  Environment.RegisterPropertyEditor(u"string", u"TKelGrid", u"About",
                                     [](TComponent*) { return std::make_unique<TKelAboutProperty>(); });
}

}  // namespace kelbox
