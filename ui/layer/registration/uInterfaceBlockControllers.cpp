/*
 * Builds a block tree from a model's interface rows, finds a row's name from its block, and
 * filters the grid of another interface by typed text. The first two work on a snapshot of the
 * detail's rows, and a block carries its row's ID, which is how a block leads back to its row. The
 * filter goes from the interface object to its model layer for the name field, then to its bind
 * for the grid, and gives up silently when a link of that path is absent.
 */
#include "ui/layer/registration/uInterfaceBlockControllers.h"

#include <algorithm>
#include <set>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/zelmar5/qt/uBlockTree.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uParsers.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

constexpr const char* kInterfacesDetail = "Интерфейсы";

struct TInterfaceRow {
  int64_t id, parent, interfaceID, position;
  std::string caption, name;
};

// Copies the rows out of the detail dataset, so the callers can search and recurse without moving
// its cursor. The detail is the model's live data, hence the bookmark around the loop. Numbers
// that are null read as 0, which makes a row without a heading interface a top-level one.
std::vector<TInterfaceRow> InterfaceRows(ILayer& model) {
  ComPtr<ILayer> detail = model.GetDetail(kInterfacesDetail, false, false);
  if (!detail) throw EBaseException("TInterfaceBlocksCreator", "У слоя нет детализации \"Интерфейсы\"", "Execute");
  TStaticSet& data = *detail->GetData();
  std::vector<TInterfaceRow> rows;
  const TBookmark mark = data.GetBookmark();
  for (data.First(); !data.Eof(); data.Next()) {
    auto number = [&](const char* field) { return data.FieldByName(field).Value().AsInt64Or(0); };
    // Text fields are optional here: one the dataset lacks gives an empty string.
    auto text = [&](const char* field) { return data.FindField(field) ? data.FieldByName(field).AsString() : std::string(); };
    rows.push_back({number("ID"), number("ИДЗаглавногоИнтерфейса"), number("ИДИнтерфейса"), number("Позиция"),
                    text("Заголовок"), text("Имя")});
  }
  data.GotoBookmark(mark);
  return rows;
}

// Adds the rows headed by `parent` and, under each, the rows it heads. A row is placed once, so
// rows that head each other in a loop end the descent.
void FillBlocks(TBlockTree& tree, const std::vector<TInterfaceRow>& rows, int level, int64_t parent,
                std::set<int64_t>& placed) {
  // Pointers into `rows` stay valid through the recursion because the vector is never changed
  // after it was filled.
  std::vector<const TInterfaceRow*> children;
  for (const TInterfaceRow& row : rows)
    if (row.parent == parent && !placed.count(row.id)) children.push_back(&row);
  // Stable, so rows with equal positions keep the dataset's order.
  std::stable_sort(children.begin(), children.end(),
                   [](const TInterfaceRow* a, const TInterfaceRow* b) { return a->position < b->position; });
  for (const TInterfaceRow* row : children) {
    // Checked again because the descent under an earlier sibling may have placed this row after
    // `children` was collected.
    if (!placed.insert(row->id).second) continue;
    TBlock& block = tree.AddBlock(std::to_string(row->id), QString::fromStdString(row->caption), level);
    block.id = row->id;
    // Children refer to the interface, not to the row: a row with ID 5 and interface 40 heads the
    // rows whose parent is 40, while its block's id stays 5.
    FillBlocks(tree, rows, level + 1, row->interfaceID, placed);
    tree.SetCollapsed(block, true);
  }
}

// The name field of the factory that lists its objects in the layer `alias`; empty when none.
std::string NameFieldOfLayer(const std::string& alias) {
  // The whole factory list is walked, so if several sources name the same layer the last one
  // decides.
  std::string key;
  auto root = ObjectFactory();
  for (const std::string& name : root->GetSupportedClassNames())
    if (auto source = QueryAs<IFactoryMetadataSource>(root->FindChild(name).Get()))
      if (source->MetadataLayerName() == alias) key = source->NameFieldName();
  return key;
}

TCoolGrid* GridOfObject(IObject* object) {
  auto view = QueryAs<IViewControl>(object);
  return view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
}

// The grid a bind shows: its view, else the first grid among its child binds, depth first.
TCoolGrid* GridOfBind(IObjectsBind& bind, int depth) {
  ComPtr<IObject> view = bind.Get_Obj("Представление");
  if (TCoolGrid* grid = GridOfObject(view.Get())) return grid;
  // Only composite views are searched further, and the depth limit ends the descent if binds
  // contain each other.
  if (!QueryAs<ICompositeView>(view.Get()) || depth > 32) return nullptr;
  auto* declared = dynamic_cast<TStdObjectsBind*>(&bind);
  ComPtr<IList> children = declared ? declared->ChildBinds() : ComPtr<IList>();
  for (int32_t i = 0; children && i < children->Size(); ++i)
    if (auto child = QueryAs<IChildObjectsBind>(children->Get(i).Get()))
      if (ComPtr<IObjectsBind> inner = child->Get_Bind())
        if (TCoolGrid* grid = GridOfBind(*inner, depth + 1)) return grid;
  return nullptr;
}

}  // namespace

std::string NameSpaceFilterText(const std::string& keyField, const std::string& typed) {
  // The asterisks are joined to the text before quoting, so they belong to the literal: typing Doc
  // searches for *Doc*.
  return "([" + keyField + "] like " + QuoteExprString("*" + typed + "*") + ")";
}

void TInterfaceBlocksCreator::Execute(IParamValues* params) {
  CheckRequiredParams("TInterfaceBlocksCreator", params, {"Модель", "Селектор"});
  ComPtr<ILayer> model = RequiredLayerParam("TInterfaceBlocksCreator", params, "Модель");
  TBlockTree* tree = ControlOfView<TBlockTree>(params, "Селектор", "TBlockTree");
  std::set<int64_t> placed;
  // Level 0 and parent 0 start the tree at the rows without a heading interface; rows that cannot
  // be reached from there get no block.
  FillBlocks(*tree, InterfaceRows(*model), 0, 0, placed);
}

void TGetCurrentInterfaceName::Execute(IParamValues* params) {
  CheckRequiredParams("TGetCurrentInterfaceName", params, {"Модель", "Блок"});
  ComPtr<ILayer> model = RequiredLayerParam("TGetCurrentInterfaceName", params, "Модель");
  auto* block = ResolveHandleAs<TBlock>(params->Get_Value("Блок").AsInt64Or(0));
  if (!block) return;
  // The first matching row ends the search; without a match "ИмяИнтерфейса" is left unwritten.
  for (const TInterfaceRow& row : InterfaceRows(*model))
    if (row.id == block->id) return params->Set_AsString("ИмяИнтерфейса", row.name);
}

void TSetNameSpaceFilter::Execute(IParamValues* params) {
  CheckRequiredParams("TSetNameSpaceFilter", params, {"Фильтр", "Владелец", "ПутьКИнтерфейсу"});
  const Variant held = GetValueByPath(params->Get_Value("Владелец"), params->Get_AsString("ПутьКИнтерфейсу"));
  // The variant's type is tested before the interface is asked for, here and for the two
  // properties below, so a value of another kind ends the method quietly.
  auto ui = held.Type() == VarType::Unknown ? held.AsInterface<IUserInterface>() : ComPtr<IUserInterface>();
  if (!ui) return;
  const Variant model = ui->GetProperty("Модель");
  auto layer = model.Type() == VarType::Unknown ? model.AsInterface<ILayer>() : ComPtr<ILayer>();
  if (!layer) return;
  const std::string key = NameFieldOfLayer(layer->GetDescription()->Get_Alias());
  if (key.empty()) return;
  const Variant bind = ui->GetProperty("Связь");
  auto objects = bind.Type() == VarType::Unknown ? bind.AsInterface<IObjectsBind>() : ComPtr<IObjectsBind>();
  TCoolGrid* grid = objects ? GridOfBind(*objects, 0) : nullptr;
  TStaticSet* data = grid ? grid->GetActiveDataSet() : nullptr;
  if (!data || !data->Active()) return;
  // The text is set before filtering is switched on, so a filter left from earlier is not applied
  // in between.
  data->SetFilter(NameSpaceFilterText(key, params->Get_AsString("Фильтр")));
  data->SetFiltered(true);
}

}  // namespace mv
