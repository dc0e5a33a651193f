/*
 * Offers state workflows to scripts as the library "States": it declares the script classes and
 * carries out calls on them. A call arrives at InvokeMember with a class ID and a member ID. The
 * class ID selects the interface asked of the script object and the Invoke function that gets it;
 * the member ID selects the method there. Those numbers are the only tie between a declared name
 * and its code, so declaration and switches must change together. An unknown class or member
 * yields false.
 */
#include "com/uStatesImpl.h"

#include "com/uAdapterConversions.h"
#include "com/uCoreBaseClasses.h"
#include "com/uScriptLibraryFactories.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

namespace {

// Nothing refers to this object by name; its constructor and destructor do the work.
const TScriptLibraryRegistration registration{"States", GuidLiteral("{6E0C1F0A-3B5D-4C8E-9A27-71D4B2E8C953}"),
                                              CreateScriptLibrary<TStatesImpl>};

// The list class belongs to another library, so its type is made from that library's ID and the
// class ID.
constexpr int32_t kList = AblClassType(corebase::kLibraryId, corebase::clsList);

// Shared by the members that return an object; the variant carries it as a plain IUnknown,
// whatever its interface.
void Result(IScriptCallContext& c, const ComPtr<IUnknown>& object) { c.SetResultVariant(Variant(object)); }

// The setter, member 2, leaves the call's result unset, as do the other setters below.
bool InvokeDocument(IStatefulDocument& document, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(document.GetStateCode()); return true;
    case 2: document.SetStateCode(c.ArgInt(0)); return true;
    case 3: c.SetResultStr(document.GetDocumentType()); return true;
  }
  return false;
}

// Flags cross to scripts as integers: reading gives 1 or 0, and any non-zero argument sets the
// flag.
bool InvokeError(IStateError& error, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(error.Get_Text()); return true;
    case 2: c.SetResultInt(error.Get_Ignore() ? 1 : 0); return true;
    case 3: error.Set_Ignore(c.ArgInt(0) != 0); return true;
    case 4: c.SetResultInt(error.Get_Level()); return true;
  }
  return false;
}

bool InvokeContext(IDocContext& context, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: Result(c, context.Get_Document()); return true;
    case 2: Result(c, context.Get_Errors()); return true;
    // The arguments follow the declared order: text, ignore flag, level.
    case 3: context.AddError(c.ArgStr(0), c.ArgInt(1) != 0, c.ArgInt(2)); return true;
    case 4: c.SetResultInt(context.NoErrors() ? 1 : 0); return true;
  }
  return false;
}

// Members 2 to 4 hand over the workflow's own collections, which are declared to scripts as kList.
bool InvokeWorkflow(IStateWorkflow& workflow, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(workflow.Get_Name()); return true;
    case 2: Result(c, workflow.Get_States()); return true;
    case 3: Result(c, workflow.Get_Actions()); return true;
    case 4: Result(c, workflow.Get_Jumps()); return true;
  }
  return false;
}

bool InvokeState(IState& state, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(state.Get_Name()); return true;
    case 2: c.SetResultInt(state.Get_Code()); return true;
  }
  return false;
}

// Covers members 1 to 3 only. InvokeMember handles member 4 before calling here, as that one takes
// a list argument.
bool InvokeAction(IAction& action, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(action.Get_Name()); return true;
    case 2: Result(c, action.Get_Jumps()); return true;
    case 3: Result(c, action.GetAvailableJumps()); return true;
  }
  return false;
}

// The two states come back as objects declared as clsState, so a script's next call on one of them
// lands in InvokeState.
bool InvokeJump(IJump& jump, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(jump.Get_Name()); return true;
    case 2: Result(c, jump.Get_StartState()); return true;
    case 3: Result(c, jump.Get_FinalState()); return true;
    case 4: c.SetResultInt(jump.IsAvailable() ? 1 : 0); return true;
  }
  return false;
}

}  // namespace

void TStatesImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  // Each Method belongs to the class named before it, and each Param to the method before it.
  // Member IDs start again at 1 in every class. The closing pair of numbers agrees with the
  // parameters listed: "ДобавитьОшибку" has 3, 3 and three of them, read as arguments 0 to 2 in
  // InvokeContext.
  declare.Globals()
      .Method("СоздатьАдаптерДокумента", 1, atcVariantObject, 2, 2)
      .Param("Слой", atcObject)
      .Param("Схема", atcObject)
      .Class("Документ", clsDocument)
      .Method("ПолучитьСостояние", 1, atcInteger)
      .Method("ЗадатьСостояние", 2, atcAny, 1, 1)
      .Param("Состояние", atcInteger)
      .Method("ПолучитьИмяКлассаДокумента", 3, atcString)
      .Class("ОшибкаОбработкиДокумента", clsStateError)
      .Method("ПолучитьТекст", 1, atcString)
      .Method("ПолучитьФлагИгнорирования", 2, atcInteger)
      .Method("ЗадатьФлагИгнорирования", 3, atcAny, 1, 1)
      .Param("Значение", atcInteger)
      .Method("ПолучитьУровеньОшибки", 4, atcInteger)
      .Class("КонтекстДокумента", clsDocContext)
      .Method("ПолучитьДокумент", 1, clsDocument)
      .Method("ПолучитьСписокОшибок", 2, atcVariantObject)
      .Method("ДобавитьОшибку", 3, atcAny, 3, 3)
      .Param("Текст", atcString)
      .Param("Игнорировать", atcInteger)
      .Param("Уровень", atcInteger)
      .Method("НетОшибок", 4, atcInteger)
      .Class("СхемаСостояний", clsWorkflow)
      .Method("Имя", 1, atcString)
      .Method("Состояния", 2, kList)
      .Method("Действия", 3, kList)
      .Method("Переходы", 4, kList)
      .Class("СостояниеДокумента", clsState)
      .Method("Имя", 1, atcString)
      .Method("Код", 2, atcInteger)
      .Class("ДействиеНаПереходСостояния", clsAction)
      .Method("Имя", 1, atcString)
      .Method("Переходы", 2, kList)
      .Method("ДоступныеПереходы", 3, kList)
      .Method("Выполнить", 4, atcAny, 1, 1)
      .Param("Документы", corebase::clsList)
      .Class("ПереходСостояния", clsJump)
      .Method("Имя", 1, atcString)
      .Method("НачальноеСостояние", 2, clsState)
      .Method("КонечноеСостояние", 3, clsState)
      .Method("ПереходДоступен", 4, atcInteger);
}

bool TStatesImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  switch (classId) {
    case 0: {
      // The global scope declares one function, so any other member ID is unknown.
      if (memberId != 1) return false;
      // The workflow is the second script parameter but is converted first, so when both arguments
      // are wrong, its error is the one raised.
      auto workflow = CastOrRaise<IStateWorkflow>(context.ArgVariant(1).AsUnknown());
      auto layer = RequireEngineLayer(context.ArgVariant(0), "Интерфейс не поддерживается");
      // The callee gets raw pointers; the local variables hold the references while it runs.
      Result(context, GetLayerStatefulDocument(layer.Get(), workflow.Get()));
      return true;
    }
    // What SelfAs returns lives until the end of the full statement, so the reference passed on
    // stays valid for the whole call. The cases below rely on this too.
    case clsDocument: return InvokeDocument(*SelfAs<IStatefulDocument>(context), context, memberId);
    case clsStateError: return InvokeError(*SelfAs<IStateError>(context), context, memberId);
    case clsDocContext: return InvokeContext(*SelfAs<IDocContext>(context), context, memberId);
    case clsWorkflow: return InvokeWorkflow(*SelfAs<IStateWorkflow>(context), context, memberId);
    case clsState: return InvokeState(*SelfAs<IState>(context), context, memberId);
    case clsAction:
      // Runs the action on a whole list of documents. The argument must be an IList, and nothing
      // is returned to the script.
      if (memberId == 4) {  // "Выполнить"
        SelfAs<IAction>(context)->MakeMultiple(CastOrRaise<IList>(context.ArgVariant(0).AsUnknown()).Get());
        return true;
      }
      return InvokeAction(*SelfAs<IAction>(context), context, memberId);
    case clsJump: return InvokeJump(*SelfAs<IJump>(context), context, memberId);
  }
  return false;
}

}  // namespace mv
