/*
 * Builds and switches the detail pieces of a document editor. The detail field's ID links the
 * parts: the builders store it on blocks and tabs, and the lookups turn it back into a detail or
 * compare it with a header layer's fields. For tabs, TDetailsTabCreator runs a TDetailTabs, which
 * edits through a TTabEdit while the change handlers are detached, and fires the change itself
 * once they are back. The last two controllers stand apart: one passes an event to the header
 * layer, the other sets a button's hint and picture.
 */
#include "ui/layer/registration/uDetailControllers.h"

#include <QTabBar>
#include <algorithm>
#include <functional>
#include <optional>

#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uBlockTree.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/registration/uLayerDataControllers.h"
#include "ui/layer/registration/uSplitPaneControllers.h"

namespace mv {

namespace {

// A detail field of a layer's description, as the builders read it.
struct TDetailField {
  int32_t id;
  std::string name;
  std::string caption;
  bool hidden;
};

// Copies the values out in the description's order, hidden fields included; the callers decide
// what to do with those. Blocks and tabs both follow this order.
std::vector<TDetailField> DetailFields(ILayer& layer) {
  std::vector<TDetailField> details;
  auto fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (IsDetailFieldType(fields->Get_FieldType()))
      details.push_back({fields->Get_ID(), fields->Get_FieldName(), fields->Get_DisplayLabel(), fields->IsHidden()});
  return details;
}

bool Holds(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& item : list)
    if (SameText(item, name)) return true;
  return false;
}

// The open detail of the layer's detail field `id`.
Variant DetailByFieldID(ILayer& model, int64_t id) {
  for (const TDetailField& field : DetailFields(model))
    if (field.id == id) {
      ComPtr<ILayer> detail = model.GetDetail(field.name, false, false);
      return detail ? Variant(detail) : Variant::Null();
    }
  throw EBaseException("TGetCurrentDetail", "Не найдена детализация слоя: ИД=" + std::to_string(id), "Execute");
}

// An unset handler is skipped, as calling an empty std::function would throw.
void FireChange(TTabControl& tabs) {
  if (tabs.OnChange) tabs.OnChange(tabs);
}

// Tabs inserted and deleted by the builder: the control's change handlers are held off meanwhile,
// so that the builder alone says when the current detail changed. A tab carries its detail
// field's ID as a plain number.
class TTabEdit {
 public:
  explicit TTabEdit(TTabControl& tabs)
      : tabs_(tabs), changing_(std::move(tabs.OnChanging)), change_(std::move(tabs.OnChange)) {
    tabs_.OnChanging = nullptr;
    tabs_.OnChange = nullptr;
  }
  // Puts the saved handlers back even when an exception leaves the scope; a handler assigned to
  // the control in the meantime is overwritten.
  ~TTabEdit() {
    tabs_.OnChanging = std::move(changing_);
    tabs_.OnChange = std::move(change_);
  }
  TTabEdit(const TTabEdit&) = delete;
  TTabEdit& operator=(const TTabEdit&) = delete;

  void Insert(int position, const QString& caption, int32_t id) {
    // The position can run past the tab count: two fields with the same caption share one tab, yet
    // InsertOnce advances the position for both. The clamp then appends the tab.
    const int tab = tabs_.Tabs()->insertTab(std::clamp(position, 0, tabs_.TabCount()), caption);
    tabs_.Tabs()->setTabData(tab, static_cast<qlonglong>(id));  // a number, not an object's handle
  }
  void Delete(int tab) { tabs_.Tabs()->removeTab(tab); }
  void Clear() {
    while (tabs_.TabCount() > 0) Delete(tabs_.TabCount() - 1);
  }

 private:
  TTabControl& tabs_;
  std::function<void(TTabControl&, bool&)> changing_;
  std::function<void(TTabControl&)> change_;
};

int32_t TabDetailID(TTabControl& tabs, int tab) {
  return tabs.TabObject(tab);
}

// The tabs of the layer's details: built anew, or kept to the layer's own tab list. Answers the
// detail to show when the current tab went.
class TDetailTabs {
 public:
  TDetailTabs(TTabControl& tabs, ILayer& layer, bool creating, bool updating)
      : tabs_(tabs), edit_(tabs), layer_(layer), creating_(creating), updating_(updating) {}

  // False when the layer asks for no tabs at all ("-").
  bool Fill() {
    // The answer is "-" for no tabs, "*" for no list, or a comma list of field names. With "*"
    // list_ stays unset, which differs from an empty list: an update then removes nothing.
    const std::string names = layer_.CreateDetailTabs();
    if (names == "-") {
      edit_.Clear();
      return false;
    }
    if (names != "*") list_ = ReadCommaList(names);
    // Counts the tabs expected so far, so that a new tab lands in field order. With A, B and C
    // listed and A and C shown, A moves the position to 1, B is inserted there and C stays behind
    // it. A removed tab does not advance it.
    int position = 0;
    for (const TDetailField& field : DetailFields(layer_)) {
      // A hidden field goes on just when the layer's list names it; without a list it is passed
      // over.
      if (field.hidden && !(list_ && Holds(*list_, field.name))) continue;
      const QString caption = QString::fromStdString(layer_.ReplaceConstsInText(field.caption));
      if (creating_ || (updating_ && !list_)) {
        InsertOnce(caption, field.id, position);
      } else if (updating_ && Holds(*list_, field.name)) {
        InsertOnce(caption, field.id, position);
        // Follows the kept fields until the current tab is removed, then holds. With 11 and 12
        // kept, the current 13 removed and 14 kept, the answer is 12. If the current tab belonged
        // to the first field, nextID_ is still 0 and the next kept field fills it.
        if (!removedCurrent_ || nextID_ == 0) nextID_ = field.id;
      } else if (updating_) {
        Remove(caption);
      }
    }
    return true;
  }
  bool RemovedCurrent() const { return removedCurrent_; }
  int32_t NextID() const { return nextID_; }

 private:
  // A caption the control already shows is not inserted again; the position moves on anyway.
  void InsertOnce(const QString& caption, int32_t id, int& position) {
    if (tabs_.IndexOfTab(caption) < 0) edit_.Insert(position, caption, id);
    ++position;
  }
  void Remove(const QString& caption) {
    const int tab = tabs_.IndexOfTab(caption);
    if (tab < 0) return;
    // Compared before the deletion, since QTabBar picks another current tab once this one is gone.
    if (tab == tabs_.TabIndex()) removedCurrent_ = true;
    edit_.Delete(tab);
  }

  TTabControl& tabs_;
  // Keeps the control's change handlers detached for the whole life of this object, so the creator
  // must let it go before firing the change.
  TTabEdit edit_;
  ILayer& layer_;
  const bool creating_, updating_;
  std::optional<std::vector<std::string>> list_;
  bool removedCurrent_ = false;
  int32_t nextID_ = 0;
};

}  // namespace

void TDetailsBlockCreator::Execute(IParamValues* params) {
  CheckRequiredParams("TDetailsBlockCreator", params, {"ДеревоБлоков", "Слой", "Создать"});
  TBlockTree* tree = ControlOfView<TBlockTree>(params, "ДеревоБлоков", "TBlockTree");
  ComPtr<ILayer> layer = RequiredLayerParam("TDetailsBlockCreator", params);
  if (!params->Get_Value("Создать").AsBoolOr(false)) return tree->Clear();
  for (const TDetailField& field : DetailFields(*layer))
    tree->AddBlock(field.name, QString::fromStdString(field.caption)).id = field.id;
  if (tree->Count() > 0) tree->SetSelected(&tree->Block(0));
}

void TDetailsTabCreator::Execute(IParamValues* params) {
  CheckRequiredParams("TDetailsTabCreator", params, {"ПанельЗакладок", "Слой", "Создать", "Представление"});
  TTabControl* tabs = ControlOfView<TTabControl>(params, "ПанельЗакладок", "TTabControl");
  ComPtr<ILayer> layer = RequiredLayerParam("TDetailsTabCreator", params);
  if (!tabs->Parent()) return;
  const bool creating = params->Get_Value("Создать").AsBoolOr(false);
  const bool updating = OptionalBoolParam(*params, "Обновление", false);
  if (!creating && !updating) {
    // The temporary is destroyed at the end of this statement, so OnChange is back in place when
    // FireChange runs.
    TTabEdit(*tabs).Clear();
    FireChange(*tabs);
    return OpenCollapsedItemsIfPossible(ViewParamAs<IView>(params, "Представление", "IView").Get());
  }
  bool removedCurrent = false;
  int32_t nextID = 0;
  {
    // The inner scope ends before the change is fired, which restores the handlers; the results
    // are therefore copied out first. On "-" the method returns with no change fired and no
    // "ИДДетализации" written.
    TDetailTabs detailTabs(*tabs, *layer, creating, updating);
    if (!detailTabs.Fill()) return;
    removedCurrent = detailTabs.RemovedCurrent();
    nextID = detailTabs.NextID();
  }
  if ((creating || removedCurrent) && tabs->TabCount() > 0) {
    tabs->SetTabIndex(0);
    FireChange(*tabs);
  }
  // 0 means that no listed detail remains; TGetCurrentDetailByID answers Null for it.
  if (removedCurrent) params->Set_AsInteger("ИДДетализации", nextID);
}

void TGetCurrentDetail::Execute(IParamValues* params) {
  CheckRequiredParams("TGetCurrentDetail", params, {"Модель", "Блок"});
  ComPtr<ILayer> model = RequiredLayerParam("TGetCurrentDetail", params, "Модель");
  const Variant block = params->Get_Value("Блок");
  auto* found = block.IsNullOrEmpty() ? nullptr : ResolveHandleAs<TBlock>(block.AsInt64());
  params->Set_Value("Детализация", found ? DetailByFieldID(*model, found->id) : Variant::Null());
}

void TGetCurrentDetailByID::Execute(IParamValues* params) {
  CheckRequiredParams("TGetCurrentDetailByID", params, {"Модель", "ИДДетализации"});
  const int64_t id = params->Get_Value("ИДДетализации").AsInt64Or(0);
  if (id < 1) return params->Set_Value("Детализация", Variant::Null());
  ComPtr<ILayer> model = RequiredLayerParam("TGetCurrentDetailByID", params, "Модель");
  params->Set_Value("Детализация", DetailByFieldID(*model, id));
}

void TGetLayerRefAtLevel::Execute(IParamValues* params) {
  CheckRequiredParams("TGetLayerRefAtLevel", params, {"Объект", "АлиасСлоя", "АлиасСлояЗаголовка"});
  // Written first, so that the early return and a loop without a match leave a definite answer.
  params->Set_AsBoolean("РезультатКонтроля", false);
  auto* tabs = ResolveHandleAs<TTabControl>(params->Get_Value("Объект").AsInt64Or(0));
  if (!tabs || tabs->TabIndex() < 0) return;
  ComPtr<ILayer> header =
      RequiredLayersManager("TGetLayerRefAtLevel")->CreateLayer(params->Get_Value("АлиасСлояЗаголовка"));
  // Creating the header layer stays outside the try: its failure reaches the caller, while a
  // failure to read the description answers false.
  try {
    auto fields = header->GetCustomizer()->GetLayerDescription()->Fields();
    const int32_t id = TabDetailID(*tabs, tabs->TabIndex());
    for (fields->First(); !fields->Eof(); fields->Next())
      if (fields->Get_ID() == id) {
        params->Set_AsBoolean("РезультатКонтроля", fields->Get_ClsName() == params->Get_AsString("АлиасСлоя"));
        return;
      }
  } catch (const std::exception&) {
    // A header whose description cannot be read answers that the tab is not the detail asked for.
    params->Set_AsBoolean("РезультатКонтроля", false);
  }
}

void TCreateDetailsCascadeEvent::Execute(IParamValues* params) {
  CheckRequiredParams("TCreateDetailsCascadeEvent", params, {"Детализация", "Представление", "Связь"});
  if (params->Get_Value("Детализация").IsNullOrEmpty()) return;
  ComPtr<ILayer> detail = RequiredLayerParam("TCreateDetailsCascadeEvent", params, "Детализация");
  const Variant view = params->Get_Value("Представление");
  ComPtr<ILayer> header = detail->GetCaption();
  if (!header || view.IsNullOrEmpty()) return;
  // A header with a stub hands the event to the stub's layer. If that layer is null or not a
  // TLayer, the cast gives null and nothing is fired.
  ComPtr<ILayer> own = header->GetLayerStub() ? header->GetLayerStub()->GetStubLayer() : header;
  if (auto* layer = dynamic_cast<TLayer*>(own.Get())) layer->FireCreateDetailView(detail.Get(), view.AsUnknown().Get());
}

void TChangeDetailButtonHint::Execute(IParamValues* params) {
  CheckRequiredParams("TChangeDetailButtonHint", params, {"ХинтЗаголовка", "ХинтДетали", "Кнопка"});
  TToolBarButton* button = ControlOfView<TToolBarButton>(params, "Кнопка", "TToolButton");
  const bool pressed = button->Down();
  const std::string hint = params->Get_AsString(pressed ? "ХинтДетали" : "ХинтЗаголовка");
  const int32_t image = OptionalIntParam(*params, pressed ? "ИндексКартинкиДетализации" : "ИндексКартинкиЗаголовка", -1);
  button->SetHint(QString::fromStdString(hint));
  if (image != -1) button->SetImageIndex(image);
}

}  // namespace mv
