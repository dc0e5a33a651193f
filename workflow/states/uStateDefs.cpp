/*
 * Implements the rows and lists of the workflow metadata layers as thin views over entity
 * attributes. A row class holds no data of its own: a getter reads a column, or looks up rows of
 * another layer by matching key columns, so schemes, states, jumps, actions and locks form a graph
 * that is walked by ID on each call. Many-to-many relations go through link rows, which are first
 * selected and then resolved one by one. A list class names the columns its layer must have and
 * the row class it builds. RegisterStateDefs ties list classes to layer names, and the lookups
 * depend on it to get rows with the right interfaces.
 */
#include "workflow/states/uStateDefs.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "workflow/states/uStateDefsItf.h"

namespace mv {

namespace {

// Each row of `links` as I, then its `resolve`: the list of what the link rows lead to.
template <class I, class F>
ComPtr<IList> Resolved(const ComPtr<IList>& links, F resolve) {
  // The result has one entry per link row, in link order, so two links to the same target give it
  // twice. If `resolve` throws for one row, the whole call fails and no partial list is returned.
  // Each row must implement I, because the query result is dereferenced directly.
  auto list = MakeCom<TArrayList>();
  for (int32_t i = 0; i < links->Size(); ++i) list->Add(resolve(*QueryAs<I>(links->Get(i))));
  return list;
}

// The locks of an owner row (a jump or a jump-for-layer row).
class TJumpLocksOwner : public ComImplements<TMetadataRow, IJumpLocksDef> {
 public:
  using ComImplements::ComImplements;
  // Shared by jumps and jump-for-layer rows, which inherit it and so both answer for
  // IJumpLocksDef. Both look in the same lock layer by their own "ИД".
  ComPtr<IList> GetLocks(bool records) override;
};

// The four lists differ only in the layer searched; each matches "ИДСхемы" there. A scheme without
// related rows gives an empty list, not an error.
class TWorkflowDef : public ComImplements<TMetadataRow, IWorkflowDef> {
 public:
  using ComImplements::ComImplements;
  std::string GetName() override { return Text("Название"); }
  ComPtr<IList> GetStates() override { return Related(kStateDefsLayer, "ИДСхемы"); }
  ComPtr<IList> GetActions() override { return Related(kActionDefsLayer, "ИДСхемы"); }
  ComPtr<IList> GetJumps() override { return Related(kJumpDefsLayer, "ИДСхемы"); }
  ComPtr<IList> GetDocClassDefs() override { return Related(kWorkflowInDocClassDefsLayer, "ИДСхемы"); }
};

class TStateDef : public ComImplements<TMetadataRow, IStateDef> {
 public:
  using ComImplements::ComImplements;
  int32_t GetID() override { return Integer("ИД"); }
  std::string GetName() override { return Text("Название"); }
  std::string GetPictureName() override { return Text("ИмяКартинки"); }
};

// Deriving from TJumpLocksOwner instead of TMetadataRow directly is what adds the lock list to a
// jump.
class TJumpDef : public ComImplements<TJumpLocksOwner, IJumpDef> {
 public:
  using ComImplements::ComImplements;
  int32_t GetID() override { return Integer("ИД"); }
  std::string GetName() override { return Text("Название"); }
  ComPtr<IStateDef> GetFirstState() override {
    // The state's "ИД" is matched with the column named second. The message and method name travel
    // with the call, so an error tells which end of the jump is broken.
    return Referenced<IStateDef>(kStateDefsLayer, "ИД", "ИДНачальногоСстояния", "Не удалось получить начальное состояние",
                                 "GetFirstState", false);
  }
  ComPtr<IStateDef> GetSecondState() override {
    return Referenced<IStateDef>(kStateDefsLayer, "ИД", "ИДКонечногоСостояния", "Не удалось получить конечное состояние",
                                 "GetSecondState", false);
  }
  ComPtr<IList> GetActions() override {
    // Two steps: select the link rows whose "ИДПерехода" is this jump, then follow each to its
    // action. TActionDef::GetJumps walks the same link layer from the other side.
    return Resolved<IActionOfJumpDef>(Related(kActionOfJumpDefsLayer, "ИДПерехода"),
                                      [](IActionOfJumpDef& link) { return link.GetAction(); });
  }
  // Jumps, actions and jump-for-layer rows all search this one layer by "ИДЗаголовка", and the
  // call does not say which kind of owner asks. The owner's ID alone decides, so an ID shared by
  // two kinds of owner would mix their handlers.
  ComPtr<IList> GetHandlerConnections() override { return Related(kControllerConnectionDefsLayer, "ИДЗаголовка"); }
  ComPtr<IList> GetDocClassJumps() override { return Related(kJumpInDocClassDefsLayer, "ИДПерехода"); }
};

class TWorkflowInDocClassDef : public ComImplements<TMetadataRow, IWorkflowInDocClassDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IWorkflowDef> GetWorkflow() override {
    return Referenced<IWorkflowDef>(
        kWorkflowDefsLayer, "ИД", "ИДСхемы",
        "Не удалось получить схему документооборота через связь типа документа со схемой документооборота",
        "GetWorkflow", false);
  }
  std::string GetLayerAlias() override { return Text("АлиасСлоя"); }
  std::string GetStateFieldName() override { return Text("ИмяПоляССостоянием"); }
  // The third argument replaces the usual "ИД" of this row by its "ИДСвязи".
  // TJumpInDocClassDef::GetDocClassDef joins the same two columns in reverse, so the pair must be
  // changed in both places.
  ComPtr<IList> GetJumpsForLayer() override { return Related(kJumpInDocClassDefsLayer, "ИДЗаписиОСлое", "ИДСвязи"); }
};

class TActionDef : public ComImplements<TMetadataRow, IActionDef> {
 public:
  using ComImplements::ComImplements;
  std::string GetName() override { return Text("Название"); }
  std::string GetNote() override { return Text("Примечание"); }
  std::string GetIconName() override { return Text("ИмяИконки"); }
  ComPtr<IList> GetJumps() override {
    // Selects links by "ИДДействия" and resolves the other end, the jump.
    return Resolved<IActionOfJumpDef>(Related(kActionOfJumpDefsLayer, "ИДДействия"),
                                      [](IActionOfJumpDef& link) { return link.GetJump(); });
  }
  ComPtr<IList> GetHandlerConnections() override { return Related(kControllerConnectionDefsLayer, "ИДЗаголовка"); }
};

// A link row has two ends, and each getter raises if its end is missing. The list getters of jumps
// and actions pass that error on, so one broken link makes the whole list unavailable.
class TActionOfJumpDef : public ComImplements<TMetadataRow, IActionOfJumpDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IActionDef> GetAction() override {
    return Referenced<IActionDef>(kActionDefsLayer, "ИД", "ИДДействия",
                                  "Не удалось получить действие через связь действия с переходом", "GetAction", false);
  }
  ComPtr<IJumpDef> GetJump() override {
    return Referenced<IJumpDef>(kJumpDefsLayer, "ИД", "ИДПерехода",
                                "Не удалось получить переход через связь действия с переходом", "GetJump", false);
  }
};

class TJumpInDocClassDef : public ComImplements<TJumpLocksOwner, IJumpInDocClassDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IWorkflowInDocClassDef> GetDocClassDef() override {
    // The layer link is found by its "ИДСвязи", not by "ИД" as in the other references.
    return Referenced<IWorkflowInDocClassDef>(
        kWorkflowInDocClassDefsLayer, "ИДСвязи", "ИДЗаписиОСлое",
        "Не удалось получить связь схемы документооборота с типом документа через связь перехода с типом документа",
        "GetDocClassDef", false);
  }
  ComPtr<IJumpDef> GetJumpDef() override {
    return Referenced<IJumpDef>(kJumpDefsLayer, "ИД", "ИДПерехода",
                                "Не удалось получить переход через связь перехода с тппом документа", "GetJumpDef", false);
  }
  ComPtr<IList> GetHandlerConnections() override { return Related(kControllerConnectionDefsLayer, "ИДЗаголовка"); }
};

class TLocksForJumpDef : public ComImplements<TMetadataRow, ILocksForJumpDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<ILockMetaRec> GetLock() override {
    // The lookup runs from this row's "ИДБлокировки" to the lock's "ИД". If several lock rows
    // match, the first one is taken. No match gives an empty pointer here, and GetLocks turns that
    // into an error.
    auto rows = Related(kLockDefsLayer, "ИД", "ИДБлокировки");
    return rows->Size() == 0 ? ComPtr<ILockMetaRec>() : QueryAs<ILockMetaRec>(rows->Get(0));
  }
};

// Every caller needs a lock description per entry, so a row without one is an error, not a gap.
ComPtr<IList> TJumpLocksOwner::GetLocks(bool records) {
  auto rows = Related(kLocksForJumpDefsLayer, "ИДЗаголовка");
  // Asking for the records skips the lock lookup, so this branch also works for rows whose lock
  // description is missing.
  if (records) return rows;
  auto locks = MakeCom<TArrayList>();
  for (int32_t i = 0; i < rows->Size(); ++i) {
    auto lock = QueryAs<ILocksForJumpDef>(rows->Get(i))->GetLock();
    if (!lock) {
      // The row is queried again as an entity because the message needs raw attributes that
      // ILocksForJumpDef does not offer. A row with "ИД" 12 and "ИДБлокировки" 7 gives "Не найдено
      // описание блокировки 7 для записи 12".
      auto row = QueryAs<IEntity>(rows->Get(i));
      throw EBaseException(ClassName(),
                           "Не найдено описание блокировки " + row->Get_AttributeValue("ИДБлокировки").AsString() +
                               " для записи " + row->Get_AttributeValue("ИД").AsString(),
                           "GetLocks");
    }
    // Each row either adds one lock or ends the call, so the lock at index i belongs to row i.
    locks->Add(lock);
  }
  return locks;
}

struct TWorkflowDefList : ComImplements<TDefinitionList<TWorkflowDef>> {
  explicit TWorkflowDefList(ILayer& layer) : ComImplements(layer, {"Название"}) {}
};
struct TStateDefList : ComImplements<TDefinitionList<TStateDef>> {
  explicit TStateDefList(ILayer& layer) : ComImplements(layer, {"Название", "ИДСхемы", "ИмяКартинки"}) {}
};
struct TJumpDefList : ComImplements<TDefinitionList<TJumpDef>> {
  explicit TJumpDefList(ILayer& layer)
      : ComImplements(layer, {"ИД", "Название", "ИДНачальногоСстояния", "ИДКонечногоСостояния"}) {}
};
// Uses the indexed list base, unlike the scheme, state and jump lists, because its rows are keyed
// by the layer's own key fields. "ИДСвязи" is required since jump-for-layer rows are joined on it.
struct TWorkflowInDocClassDefList : ComImplements<TDefinitionList<TWorkflowInDocClassDef, TIndexedLayerEntityList>> {
  explicit TWorkflowInDocClassDefList(ILayer& layer)
      : ComImplements(layer, {"ИДСхемы", "АлиасСлоя", "ИмяПоляССостоянием", "ИДСвязи"}) {}
};
struct TActionDefList : ComImplements<TDefinitionList<TActionDef>> {
  // The required columns go beyond what TActionDef reads: "БезКнопки" and "ИмяМакроса", for
  // example, have no getter here, yet a layer without them is refused. The last argument is the
  // ordering column.
  explicit TActionDefList(ILayer& layer)
      : ComImplements(layer,
                      {"Название", "БезКнопки", "Примечание", "ИмяИконки", "ИмяМакроса", "Обратное",
                       "ПринадлежитБюджету", "СобытиеНаФормированиеПараметров", "ПозицияКнопки", "ИДСхемы"},
                      "ПозицияКнопки") {}
};
struct TActionOfJumpDefList : ComImplements<TDefinitionList<TActionOfJumpDef, TIndexedLayerEntityList>> {
  explicit TActionOfJumpDefList(ILayer& layer) : ComImplements(layer, {"ИДДействия", "ИДПерехода"}) {}
};
struct TJumpInDocClassDefList : ComImplements<TDefinitionList<TJumpInDocClassDef>> {
  // "ИД" is required because locks and handler connections are matched against it, although the
  // row has no getter for it.
  explicit TJumpInDocClassDefList(ILayer& layer) : ComImplements(layer, {"ИДЗаписиОСлое", "ИДПерехода", "ИД"}) {}
};
struct TLocksForJumpDefList : ComImplements<TDefinitionList<TLocksForJumpDef>> {
  // Both columns are also read for the error text in GetLocks.
  explicit TLocksForJumpDefList(ILayer& layer) : ComImplements(layer, {"ИД", "ИДБлокировки"}) {}
};

}  // namespace

void RegisterStateDefs() {
  // Each call pairs a layer name with the list class that builds its rows. It must run before the
  // lists of these layers are requested, since getters elsewhere in the file query the rows for
  // interfaces that only these classes provide.
  RegisterEntityListClass<TJumpDefList>(kJumpDefsLayer);
  RegisterEntityListClass<TStateDefList>(kStateDefsLayer);
  RegisterEntityListClass<TWorkflowDefList>(kWorkflowDefsLayer);
  RegisterEntityListClass<TWorkflowInDocClassDefList>(kWorkflowInDocClassDefsLayer);
  RegisterEntityListClass<TActionDefList>(kActionDefsLayer);
  RegisterEntityListClass<TActionOfJumpDefList>(kActionOfJumpDefsLayer);
  RegisterEntityListClass<TJumpInDocClassDefList>(kJumpInDocClassDefsLayer);
  RegisterEntityListClass<TLocksForJumpDefList>(kLocksForJumpDefsLayer);
}

}  // namespace mv
