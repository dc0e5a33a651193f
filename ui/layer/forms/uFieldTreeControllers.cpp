/*
 * Fills a tree with the fields of a layer and its detail layers, and turns the user's choice in it
 * into a dotted path. The builder controller walks the layer descriptions recursively and ends by
 * setting "Выполнено" to false. OK then stores the path of the selected node and sets "Выполнено"
 * to true, while Cancel just empties the path. The last controller copies both properties into the
 * caller's parameters. The controllers declare no fields of their own: what passes between them
 * lies in the properties of the user interface.
 */
#include "ui/layer/forms/uFieldTreeControllers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uTreeView.h"

namespace mv {

namespace {

constexpr int32_t kDetailFieldType = 14;
constexpr int32_t kReferenceFieldType = 13;

// A plain copy of what the builder needs of one field, independent of the cursor it was read from.
// `hidden` joins the two hide marks, so the builder tests a single flag.
struct TFieldEntry {
  std::string name, clsName;
  int32_t type;
  bool hidden;
};

// The fields of the layer's prototype, read before any detail is followed: a detail of the same
// layer shares the description and its cursor.
std::vector<TFieldEntry> FieldsOf(const std::string& alias) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException("TBuildAtributesTreeViewController", "Менеджер слоев не создан", "FieldsOf");
  ComPtr<ILayerFieldsDescription> fields = manager->GetPrototype(Variant(alias))->GetDescription()->Fields();
  std::vector<TFieldEntry> entries;
  for (fields->First(); !fields->Eof(); fields->Next())
    entries.push_back({fields->Get_FieldName(), fields->Get_ClsName(), fields->Get_FieldType(),
                       fields->IsHidden() || fields->IsHiddenMark()});
  return entries;
}

// Serves one build: path_ works as the recursion stack, and its size equals the level of the node
// being added, the root being 0.
class TTreeBuilder {
 public:
  TTreeBuilder(TTreeView& tree, bool showFields) : tree_(tree), showFields_(showFields) {}

  // Adds the node of `alias` under `parent`, and `depth` levels below it (-1: no limit, where a
  // layer already on the path is not followed again).
  void AddNodes(const std::string& alias, TTreeNode* parent, const std::string& caption, int depth) {
    // The node is added before the limits are tested, so a layer at which the walk stops still
    // appears, without children. With a depth of 1 the root gets its fields and detail nodes, and
    // those details arrive here with 0 and stay empty.
    TTreeNode& node = tree_.AddChild(parent, QString::fromStdString(caption));
    if (depth == 0 || static_cast<int>(path_.size()) >= kFieldTreeDepthLimit) return;
    // With A holding a detail B and B a detail A, an unlimited build gives A, B, A and stops at
    // the second A, which is on the path already. Just the ancestors are compared, so a layer used
    // in two separate branches is expanded in both. With a positive depth the countdown ends the
    // walk and a layer may repeat.
    if (depth < 0 && std::any_of(path_.begin(), path_.end(), [&](const std::string& a) { return SameText(a, alias); }))
      return;
    path_.push_back(alias);
    for (const TFieldEntry& field : FieldsOf(alias)) {
      // Detail fields are followed even when hidden or when fields are not to be shown, since they
      // form the tree's structure. Their node carries the field name and not the layer alias,
      // which makes the captions usable as a path. A negative depth is handed on unchanged; a
      // limit of 2 becomes 1, then 0.
      if (field.type == kDetailFieldType)
        AddNodes(field.clsName, &node, field.name, depth < 0 ? depth : depth - 1);
      else if (showFields_ && !field.hidden && field.type != kReferenceFieldType)
        tree_.AddChild(&node, QString::fromStdString(field.name));
    }
    // The layer leaves the path once its subtree is complete; otherwise its later siblings would
    // take it for an ancestor.
    path_.pop_back();
  }

 private:
  TTreeView& tree_;
  bool showFields_;
  std::vector<std::string> path_;  // the layers from the root down to the node being filled
};

TTreeView& TreeOf(IParamValues* params) {
  auto view = SupportsOrRaise<IViewControl>(params->Get_Value("Дерево").AsUnknown().Get(), "IViewControl");
  auto* tree = dynamic_cast<TTreeView*>(view->GetControl());
  // A missing control is reported as "nil", so the class name is not asked of a null pointer.
  if (!tree) RaiseInvalidCast(view->GetControl() ? view->GetControl()->ClassName() : "nil", "TTreeView");
  return *tree;
}

ComPtr<IUserInterface> InterfaceOf(IParamValues* params) {
  return SupportsOrRaise<IUserInterface>(params->Get_Value("Интерфейс").AsUnknown().Get(), "IUserInterface");
}

// The captions from the first level below the root down to the node, joined by ".".
std::string PathOf(TTreeNode* node) {
  // The root stands for the layer itself and has no part in a path, so it gives the same empty
  // answer as no selection.
  if (!node || !node->ParentNode()) return {};
  std::string path = node->Text().toStdString();
  // The walk goes upwards and puts each caption in front. For "Сумма" under "Строки" under the
  // root, the path starts as "Сумма", becomes "Строки.Сумма", and the loop ends at the root
  // because it has no parent.
  for (TTreeNode* ancestor = node->ParentNode(); ancestor->ParentNode(); ancestor = ancestor->ParentNode())
    path = ancestor->Text().toStdString() + "." + path;
  return path;
}

}  // namespace

void TBuildAtributesTreeViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"АлиасСлоя", "Дерево", "ПоказыватьПоля", "МаксУровень", "Интерфейс"});
  // The tree and the interface are both resolved before the tree is emptied, so a wrong parameter
  // of either kind leaves the old nodes in place.
  TTreeView& tree = TreeOf(params);
  ComPtr<IUserInterface> ui = InterfaceOf(params);
  tree.Clear();
  tree.Tree()->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree.SetAutoExpand(false);
  const std::string alias = params->Get_AsString("АлиасСлоя");
  const int32_t maxLevel = params->Get_AsInteger("МаксУровень");
  // Zero is turned into -1 because AddNodes takes 0 as "add no levels". A negative level from the
  // caller works as no limit too.
  TTreeBuilder(tree, params->Get_AsBoolean("ПоказыватьПоля")).AddNodes(alias, nullptr, alias, maxLevel == 0 ? -1 : maxLevel);
  ui->SetProperty("Выполнено", Variant(false));
}

void TAtributesTreeOkClickController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Дерево", "Интерфейс"});
  ComPtr<IUserInterface> ui = InterfaceOf(params);
  ui->SetProperty("Путь", Variant(PathOf(TreeOf(params).Selected())));
  ui->SetProperty("Выполнено", Variant(true));
}

// "Выполнено" is left alone, so after a build and a Cancel the caller reads an empty path together
// with the false that the build stored.
void TAtributesTreeCancelClickController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Дерево", "Интерфейс"});
  InterfaceOf(params)->SetProperty("Путь", Variant(std::string()));
}

void TGetResultController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Интерфейс"});
  ComPtr<IUserInterface> ui = InterfaceOf(params);
  params->Set_AsString("Результат", ui->GetProperty("Путь").AsString());
  params->Set_AsBoolean("Выполнено", ui->GetProperty("Выполнено").AsBool());
}

// One instance per name can serve several dialogs, because each call finds its tree and its state
// through the parameters.
void RegisterFieldTreeControllers() {
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.Интерфейсы.ДеревоПолей.КонтроллерПостроенияДереваАтрибутов",
       MakeCom<TBuildAtributesTreeViewController>()},
      {"Платформа.Интерфейсы.ДеревоПолей.КонтроллерКнопкаОк", MakeCom<TAtributesTreeOkClickController>()},
      {"Платформа.Интерфейсы.ДеревоПолей.КонтроллерКнопкаОтмена", MakeCom<TAtributesTreeCancelClickController>()},
      {"Платформа.Интерфейсы.ДеревоПолей.ПолучитьРезультат", MakeCom<TGetResultController>()},
  };
  auto controllers = ControllersFactory()->Registrator();
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
}

}  // namespace mv
