/*
 * Shows the expense lines of one code together with their quarters in a grid that keeps the two
 * balanced. The constructor opens both layers, builds the form, binds the quarters to the grid and
 * then hands layers and grid to the balancing interface. All of them are members because they have
 * to last through the modal loop, after which the destructor takes them apart.
 */
#include "demo/uDemoSplitGrid.h"

#include <memory>
#include <string>

#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uOwnedForm.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kSplitCode = "0102";

// Wraps a raw interface pointer in a counted reference, the form in which the parameter sets carry
// objects.
Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

class TSplitGridWindow {
 public:
  explicit TSplitGridWindow(ILayersManager& manager);
  ~TSplitGridWindow();
  void ShowModal() { form_->ShowModal(); }

 private:
  void OpenLayers(ILayersManager& manager);
  void BuildWindow();

  ComPtr<ILayer> lines_, quarters_;
  ComPtr<IController> balancing_;
  TOwnedForm<> form_;
  ComPtr<IView> grid_;
};

TSplitGridWindow::TSplitGridWindow(ILayersManager& manager) {
  // The layers come first: a code without lines throws here, before any form exists, and
  // BuildWindow can rely on both layers being open.
  OpenLayers(manager);
  BuildWindow();
}

// The lines of the code and the quarters of exactly those lines.
void TSplitGridWindow::OpenLayers(ILayersManager& manager) {
  auto ofCode = CoVariables::Create();
  ofCode->Set("$Layer.КБК", Variant(kSplitCode));
  lines_ = manager.CreateLayer(Variant("Бюджет.Расходы"));
  lines_->Open(ofCode.Get(), true);
  TStaticSet& lines = *lines_->GetData();
  lines.SetIndexFieldNames("Год;Вид");
  std::vector<std::string> ids;
  for (lines.First(); !lines.Eof(); lines.Next()) ids.push_back(lines.FieldByName("ID").AsString());
  // The restriction below is built from this list, so it must hold at least one ID.
  if (ids.empty()) throw EBaseException("TSplitGridWindow", std::string("Нет строк расходов кода ") + kSplitCode, "Create");
  auto ofLines = CoVariables::Create();
  ofLines->Set("$Layer.Расход", Variant(JoinText(ids, ",")));
  ofLines->Set("$Layer.Расход.Ограничение", Variant("in"));
  quarters_ = manager.CreateLayer(Variant("Бюджет.Расходы.Кварталы"));
  quarters_->Open(ofLines.Get(), true);
}

void TSplitGridWindow::BuildWindow() {
  form_ = MakeOwnedForm<TForm>();
  form_->SetName(kSplitGridFormName);
  form_->SetCaption(QString("Расщепление по кварталам — строки расходов кода ") + kSplitCode);
  form_->SetPosition(TPosition::poScreenCenter);
  form_->SetBounds(0, 0, 760, 560);

  grid_ = CreateObjectAs<IView>("Платформа.Представления.Грид");
  if (!grid_) throw EBaseException("TSplitGridWindow", "Грид расщепления не построен", "Create");
  TControl* grid = QueryAs<IViewControl>(grid_)->GetControl();
  grid->SetName(kSplitGridName);
  grid->SetParent(form_.get());
  grid->SetAlign(TAlign::alClient);
  auto bind = MakeCom<TParamValues>();
  bind->Set_Value("Грид", Object(grid_.Get()));
  bind->Set_Value("Слой", Variant(ComPtr<IUnknown>(quarters_)));
  // The grid is bound to its rows before the balancing interface is initialised on it.
  CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")->Execute(bind.Get());

  // One interface for the window: it keeps the field lists its recalculations share.
  balancing_ = CreateController("Платформа.Балансировка.ИнициализироватьИнтерфейс");
  auto init = MakeCom<TParamValues>();
  // Here "Слой" means the expense lines and the quarters go under "Расщепление", whereas the
  // binding above passed the quarters as "Слой".
  init->Set_Value("Слой", Variant(ComPtr<IUnknown>(lines_)));
  init->Set_Value("Расщепление", Variant(ComPtr<IUnknown>(quarters_)));
  init->Set_Value("Грид", Object(grid_.Get()));
  balancing_->Execute(init.Get());
}

// The grid view is finalized while the form that holds its control still exists, then the form
// goes, and the balancing interface, which was given that grid, comes last.
TSplitGridWindow::~TSplitGridWindow() {
  if (grid_) grid_->Finalize();
  form_.reset();
  if (balancing_) QueryAs<IObject>(balancing_)->Finalize();
}

}  // namespace

// The temporary window lives to the end of the statement, so its destructor runs only after the
// modal loop has returned.
void ShowSplitGrid(ILayersManager& manager) { TSplitGridWindow(manager).ShowModal(); }

}  // namespace mv
