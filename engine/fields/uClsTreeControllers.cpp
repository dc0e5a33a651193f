/*
 * Implements the controllers that metadata attaches to tree layers and grids, and registers one
 * shared instance of each. A controller first takes its layer or grid from the parameters and
 * raises an error when the parameter is absent or of the wrong kind. Hiding, naming and folding
 * all rest on the cached level and hidden lists, so a new choice of levels has to be saved and the
 * caches dropped before the tree is folded. Deleting a tree record instead works on a binding
 * layer joined to the tree's context.
 */
#include "engine/fields/uClsTreeControllers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uClsTreeDefragmenter.h"
#include "engine/fields/uClsTreeHandbookObject.h"
#include "engine/fields/uHandbookItf.h"
#include "platform/zelmar5/uGridColumnItf.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerGrid.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uObjectHandles.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

namespace {

ComPtr<ILayer> RequiredLayer(const std::string& className, IParamValues* params) {
  CheckRequiredParams(className, params, {"Слой"});
  auto layer = params->Get_AsItf("Слой").As<ILayer>();
  if (!layer) throw EIllegalArgumentException(className, "Параметр Слой не является слоем");
  return layer;
}

bool AllVersionsSelected(IVariables* context) {
  return context && context->Has("$Version.ВыбратьБезОграничений") &&
         context->Get("$Version.ВыбратьБезОграничений").AsInt32() == 1;
}

class TDefragmentClsTree : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto layer = RequiredLayer("TDefragmentClsTree", params);
    const TDialogButton answer = GetDialogService()->Ask(
        {"", "Вы уверены, что хотите дефрагментировать дерево бюджетной классификации?", TDialogIcon::Question,
         dbYes | dbNo});
    // The question has just been asked here, so the fold runs silently and does not ask a second
    // time; closing the dialog with anything but Yes does nothing.
    if (answer == dbYes) DefragmentClsTree(true, layer->GetContextParams().Get());
  }
};

IGridColumns& RequiredGrid(const std::string& className, IParamValues* params) {
  auto* grid = ResolveHandleAs<IGridColumns>(params->Get_Value("Грид").AsInt64Or(0));
  if (!grid) throw EIllegalArgumentException(className, "Параметр Грид не является гридом");
  return *grid;
}

TGridColumn& ColumnOf(IGridColumns& grid, const std::string& fieldName) {
  for (int32_t i = 0; i < grid.Count(); ++i)
    if (SameText(grid.Items(i).fieldName, fieldName)) return grid.Items(i);
  throw EBaseException("TGridColumns", "Колонка поля " + fieldName + " не найдена");
}

// Makes the grid's column of "ИмяПоля" a read-only pick list of the labels of the excluded tree
// fields, so that a level is chosen among them and never typed.
class TAddPickListToColumn : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams("TAddPickListToColumn", params, {"Грид", "ИмяПоля"});
    TGridColumn& column = ColumnOf(RequiredGrid("TAddPickListToColumn", params), params->Get_AsString("ИмяПоля"));
    IncludeOrdinal(column.editStyle, 1);
    column.readOnly = true;
    // Emptied first so that running the controller again on the same grid does not repeat the
    // labels.
    column.pickList.clear();
    auto fields = ClsTreeLayersManager()->GetPrototype(Variant(kClsTreeAlias))->GetDescription()->Fields();
    // Each label's value is the list's size before it is added, so values run 0, 1, 2 without gaps
    // even when a hidden field is not found in the prototype.
    for (const auto& name : GetHiddenTreeFields())
      if (fields->Locate("FieldName", Variant(name), {.caseInsensitive = true}))
        column.pickList.push_back({fields->Get_DisplayLabel(), static_cast<int64_t>(column.pickList.size())});
  }
};

// Lets the user choose the levels in the tree's field list (the layer view's modal result 1 is
// OK): OK saves the list, makes both cached field lists be computed again and folds the tree
// (asking first); anything else leaves list, caches and tree as they were.
class TUpdateHiddenColumnsProperty : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto layer = RequiredLayer("TUpdateHiddenColumnsProperty", params);
    auto view = CreateObjectAs<ILayerResultView>(kLayerResultViewName);
    if (!view) throw EClassNotSupported(kLayerResultViewName);
    auto fieldList = ClsTreeLayersManager()->CreateLayer(Variant(kClsTreeFieldListAlias));
    fieldList->Open(nullptr, false);
    auto queries = ClsTreeLayersManager()->GetQueryManager();
    // The update bracket opens before the dialog, and OK, cancel and an exception from the dialog
    // or the save all close it with one EndUpdates.
    queries->BeginUpdates();
    bool accepted = false;
    try {
      accepted = view->ShowModal("Список колонок для отображения в дереве", fieldList.Get(), false) == 1;
      if (accepted) fieldList->CommitUpdates(false);
    } catch (...) {
      queries->SetUpdateError(true);
      queries->EndUpdates();
      throw;
    }
    if (!accepted) queries->SetUpdateError(true);
    // EndUpdates has to stay the left operand: with the test of accepted first, a cancelled dialog
    // would skip the call and leave the bracket open. A failed save also stops here, with both
    // caches untouched.
    if (!queries->EndUpdates() || !accepted) return;
    // Both lists go, since the hidden one is derived from the levels, and they go before the fold,
    // which reads them again. If the user then declines the fold, the saved levels and the dropped
    // caches stay as they are.
    ContextualProperties().Set(kClsTreeHiddenProperty, "Null");
    ContextualProperties().Set(kClsTreeKeysProperty, "Null");
    DefragmentClsTree(false, layer->GetContextParams().Get());
  }
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& item) { return SameText(item, name); });
}

class THideColumnsInTree : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto layer = RequiredLayer("THideColumnsInTree", params);
    const std::vector<std::string> hidden = GetHiddenTreeFields();
    if (hidden.empty()) return;
    auto fields = layer->GetDescription()->Fields();
    {
      // The keeper's scope ends before the reordering below, so the index and current field are
      // already restored when PutLevelsInLevelOrder takes its own keeper.
      TDescriptionPositionKeeper keeper(fields->Data());
      for (fields->First(); !fields->Eof(); fields->Next())
        if (Contains(hidden, fields->Get_FieldName())) {
          fields->Edit();
          fields->SetHidden(true);
          fields->Data().CheckBrowseMode();
        }
    }
    PutLevelsInLevelOrder(*fields, GetTreeKeyFields());
  }
};

class TDeleteLinksFromBind : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto tree = RequiredLayer("TDeleteLinksFromBind", params);
    // The ID comes from the tree's current record, so this has to run while the record being
    // deleted is still current.
    const int64_t id = tree->GetData()->FieldByName("ID").AsInteger();
    auto context = tree->GetContextParams();
    // Reuses the joined layers already in the context, so several deletions before one save gather
    // in the same binding layer.
    ComPtr<IVariables> joined = context->Get("JoinedLayers").IsUnknown()
                                    ? context->Get("JoinedLayers").AsInterface<IVariables>()
                                    : ComPtr<IVariables>();
    if (!joined) joined = CoVariables::Create();
    ComPtr<ILayer> bindings = joined->Get(kClsTreeBindingAlias).IsUnknown()
                                  ? joined->Get(kClsTreeBindingAlias).AsInterface<ILayer>()
                                  : ComPtr<ILayer>();
    if (!bindings) bindings = OpenBindings(*tree);
    // One tree record may be bound to several accounts, so the search is repeated until it finds
    // no binding.
    TStaticSet& data = *bindings->GetData();
    while (data.Locate("БК", Variant(id))) data.Delete();
    // Puts a newly created map or layer where the next call will find it; nothing is committed
    // here.
    joined->Set(kClsTreeBindingAlias, Variant(ComPtr<IUnknown>(bindings)));
    context->Set("JoinedLayers", Variant(ComPtr<IUnknown>(joined)));
  }

 private:
  // Runs when no binding layer is joined yet. Under a context of all versions there is no single
  // assembly to open the bindings for, so the tree's pending changes are rolled back before the
  // error is raised.
  static ComPtr<ILayer> OpenBindings(ILayer& tree) {
    auto treeContext = tree.GetContextParams();
    const int32_t assembly = GetContextAssembly(treeContext.Get());
    if (assembly == -1 && AllVersionsSelected(treeContext.Get())) {
      tree.Rollback(false);
      throw EBaseException("TDeleteLinksFromBind", "Выбраны данные нескольких версий! Невозможно удалить записи!");
    }
    auto bindings = ClsTreeLayersManager()->CreateLayer(Variant(kClsTreeBindingAlias));
    bindings->Open(AssemblyContext(assembly).Get(), false);
    return bindings;
  }
};

// The deepest level whose code is not all zeros, or "" when every level is.
std::string DeepestLevel(TStaticSet& data, const std::vector<std::string>& levels) {
  // Codes "100", "020", "000" from top to bottom give the second level: "000" is empty once its
  // zeros are removed, while "020" leaves "2". An empty code counts as all zeros.
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    std::string code = data.FieldByName(*level).AsString();
    std::erase(code, '0');
    if (!code.empty()) return *level;
  }
  return {};
}

class TSetNameField : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto layer = RequiredLayer("TSetNameField", params);
    const std::vector<std::string> levels = GetTreeKeyFields();
    if (levels.empty()) return;
    auto fields = layer->GetDescription()->Fields();
    std::string formula;
    {
      TDescriptionPositionKeeper keeper(fields->Data());
      if (fields->Locate("FieldName", Variant("_Name"), {.caseInsensitive = true})) formula = fields->Get_Formula();
    }
    const auto names = ParseNameFieldMap(formula);
    TStaticSet& data = *layer->GetData();
    data.BeginUpdate();
    try {
      for (data.First(); !data.Eof(); data.Next()) {
        // A record whose deepest level has no entry in the map keeps the name it has.
        auto name = names.find(DeepestLevel(data, levels));
        if (name == names.end()) continue;
        data.Edit();
        data.FieldByName("_Name").SetAsString(data.FieldByName(name->second).AsString());
        data.Post();
      }
    } catch (...) {
      // Drops only the record being edited; names posted for earlier records remain in the set.
      data.Cancel();
      data.EndUpdate();
      throw;
    }
    data.EndUpdate();
  }
};

// Shows on the level columns of a tree grid the name of the level's code: the record the layer's
// handbook field "БК" points to names each level in the field its "_Name" formula maps the level
// to. The last layer given wins for every grid decorated so far (the controller is a singleton).
class TConnectHintControllerToColumns : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams("TConnectHintControllerToColumns", params, {"Грид", "Слой"});
    IGridColumns& grid = RequiredGrid("TConnectHintControllerToColumns", params);
    layer_ = RequiredLayer("TConnectHintControllerToColumns", params);
    // Each hint closure holds a counted reference, so the controller lives as long as a column can
    // call it. The closures read layer_ at the time of the call, not a copy made here.
    ComPtr<TConnectHintControllerToColumns> self(this);
    for (const auto& level : GetTreeKeyFields())
      ColumnOf(grid, level).hint = [self](TField& cell, std::string& hint) { return self->LevelName(cell, hint); };
  }

 private:
  bool LevelName(TField& cell, std::string& hint) {
    if (!layer_) return false;
    auto handbook = QueryAs<ILayerHandbookObject>(layer_->GetCustomizer()->LinkedFieldsList()->Get("БК").Get());
    // Moves the handbook to the record the current tree row points to; the name read further down
    // depends on that position.
    if (!handbook || !handbook->LocateHandbookRecord(*layer_->GetData())) return false;
    ComPtr<ILayer> source = handbook->GetHandbookLayer();
    auto fields = source->GetDescription()->Fields();
    std::string formula;
    {
      // Find makes "_Name" the description's current field, from which the formula is read; the
      // keeper then puts the former field back, also on the early return.
      TDescriptionPositionKeeper keeper(fields->Data());
      if (!fields->Find("_Name")) return false;
      formula = fields->Get_Formula();
    }
    const auto names = ParseNameFieldMap(formula);
    const auto name = names.find(cell.FieldName());
    if (name == names.end()) return false;
    TField* nameField = source->GetData()->FindField(name->second);
    if (!nameField) return false;
    hint = WrapText(nameField->Text(), 100);
    return true;
  }

  ComPtr<ILayer> layer_;
};

}  // namespace

void RegisterClsTreeControllers() {
  RegisterClsTreeHandbookObject();
  // One instance per name serves all layers and grids, so a data member in a controller is shared
  // state; here only the hint controller has one.
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.СтруктураБК.ДобавитьРаскрывающийсяСписок",
                                ComPtr<IController>(MakeCom<TAddPickListToColumn>()));
  registrator->RegisterInstance("Платформа.СтруктураБК.ИзменитьСписокПолейВДереве",
                                ComPtr<IController>(MakeCom<TUpdateHiddenColumnsProperty>()));
  registrator->RegisterInstance("Платформа.СтруктураБК.ДефрагментироватьДерево",
                                ComPtr<IController>(MakeCom<TDefragmentClsTree>()));
  registrator->RegisterInstance("Платформа.СтруктураБК.СкрытьЛишниеКолонки", ComPtr<IController>(MakeCom<THideColumnsInTree>()));
  registrator->RegisterInstance("Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи",
                                ComPtr<IController>(MakeCom<TDeleteLinksFromBind>()));
  registrator->RegisterInstance("Платформа.СтруктураБК.ЗаполнитьПолеНаименование",
                                ComPtr<IController>(MakeCom<TSetNameField>()));
  registrator->RegisterInstance("Платформа.СтруктураБК.ПодключитьОбработчикХинтаККолонкам",
                                ComPtr<IController>(MakeCom<TConnectHintControllerToColumns>()));
}

}  // namespace mv
