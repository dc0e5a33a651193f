/*
 * Rebuilds a tab control for the current row of a summary layer. Execute first asks the control
 * whether it may change, empties it, has TabsOfRow work out the captions and aliases, then adds
 * the tabs and reports the change. A tab is given only an object handle, so the string values
 * behind the handles live in a holder that is a child of the tab widget and is emptied together
 * with the tabs.
 */
#include "registers/qt/uBalancePivotTabs.h"

#include <QObject>
#include <vector>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uController.h"
#include "registers/uBalancePivotForm.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

// Keeps the objects of a tab control's tabs alive for as long as the tabs show them.
class TTabObjects : public QObject {
 public:
  // The class declares no meta-object of its own, so the holder is found by dynamic_cast among the
  // children; a new one gets the tab widget as its parent, which deletes it.
  static TTabObjects& Of(TTabControl& tabs) {
    for (QObject* child : tabs.Tabs()->children())
      if (auto* held = dynamic_cast<TTabObjects*>(child)) return *held;
    return *new TTabObjects(tabs.Tabs());
  }
  void Clear() { objects_.clear(); }
  // The returned number holds no reference; the pointer kept in objects_ is what keeps it valid
  // until Clear.
  int32_t Keep(ComPtr<TStringValue> object) {
    objects_.push_back(object);
    return object->ObjectHandle();
  }

 private:
  explicit TTabObjects(QObject* parent) : QObject(parent) {}
  std::vector<ComPtr<TStringValue>> objects_;
};

struct TTabToAdd {
  std::string caption;
  std::string alias;
};

// Tabs go before their objects, so no tab is left with the handle of a released value.
void ClearTabs(TTabControl& tabs) {
  tabs.SetTabTexts({});
  TTabObjects::Of(tabs).Clear();
}

void FireChange(TTabControl& tabs) {
  if (tabs.OnChange) tabs.OnChange(tabs);
}

// Every detail layer of a forms list, nested maps included, in list order.
std::vector<ComPtr<ILayer>> ListedLayers(IStringKeyMap* forms) {
  std::vector<ComPtr<ILayer>> layers;
  if (!forms) return layers;
  for (const std::string& key : forms->Keys()) {
    ComPtr<IUnknown> value = forms->Get(key);
    if (auto layer = QueryAs<ILayer>(value.Get())) layers.push_back(layer);
    else if (auto nested = QueryAs<IStringKeyMap>(value.Get()))
      for (ComPtr<ILayer>& inner : ListedLayers(nested.Get())) layers.push_back(inner);
  }
  return layers;
}

std::vector<TTabToAdd> TabsOfRow(IParamValues* params) {
  auto summary = QueryAs<ILayer>(params->Get_AsItf("Слой").Get());
  auto sources = QueryAs<ILayer>(params->Get_AsItf("Источники").Get());
  if (!summary || !sources) return {};
  const Variant designation = summary->GetData()->FieldByName("Источник").Value();
  TStaticSet& rows = *sources->GetData();
  // An empty designation skips the search and counts as not found.
  const bool found = !designation.IsNullOrEmpty() && rows.Locate("ОбозначениеИсточника", designation, {true});
  if (found && rows.FieldByName("ЭтоВычислимыйИсточник").AsInteger() > 0) {
    ComPtr<ILayer> primaries = sources->GetDetail("ПервичныеФормы", false, false);
    TStaticSet& primary = *primaries->GetData();
    std::vector<TTabToAdd> tabs;
    // Walking the open forms rather than the primaries gives tabs in list order, and a primary
    // form that is not in the list gets none.
    for (const ComPtr<ILayer>& layer : ListedLayers(QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФорм").Get()).Get())) {
      ComPtr<ILayerDescription> description = layer->GetDescription();
      if (primary.Locate("АлиасПервичнойФормы", Variant(description->Get_Alias()), {true}))
        tabs.push_back({description->Get_Name(), description->Get_Alias()});
    }
    return tabs;
  }
  // A source missing from the sources layer still gets its tab, with an empty alias.
  return {{designation.AsString(), found ? rows.FieldByName("АлиасИсточника").AsString() : std::string()}};
}

}  // namespace

void TBPVDetailsTabCreator::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПанельЗакладок", "Слой", "Источники", "СписокФорм", "Создать"});
  TTabControl* tabs = ControlOfView<TTabControl>(params, "ПанельЗакладок", "TTabControl");
  bool allow = true;
  if (tabs->OnChanging) tabs->OnChanging(*tabs, allow);
  if (!allow) return;
  ClearTabs(*tabs);
  if (!params->Get_AsBoolean("Создать")) {
    ClearTabs(*tabs);
    FireChange(*tabs);
    return;
  }
  std::vector<TTabToAdd> added = TabsOfRow(params);
  // Each tab went in at the front, so the last one added comes first; a caption shows once.
  std::vector<TTabToAdd> shown;
  // Of equal captions the first wins, whatever the letter case: A, B, a gives B, A.
  for (const TTabToAdd& tab : added) {
    bool present = false;
    for (const TTabToAdd& kept : shown) present = present || SameText(kept.caption, tab.caption);
    if (!present) shown.insert(shown.begin(), tab);
  }
  TTabObjects& objects = TTabObjects::Of(*tabs);
  for (const TTabToAdd& tab : shown)
    tabs->AddTab(QString::fromStdString(tab.caption), objects.Keep(MakeCom<TStringValue>(tab.alias)));
  // There is nothing to select, so OnChange is not called here.
  if (tabs->TabCount() == 0) return;
  tabs->SetTabIndex(0);
  FireChange(*tabs);
}

void RegisterBalancePivotFormControllersWithTabs() {
  RegisterBalancePivotFormControllers();
  ControllersFactory()->Registrator()->RegisterInstance(
      std::string(kBalancePrefix) + "ЗаполнитьТабыДетализаций", MakeCom<TBPVDetailsTabCreator>());
}

}  // namespace mv
