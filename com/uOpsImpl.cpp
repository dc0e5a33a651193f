/*
 * Exposes the operation metadata to scripts by number: DeclareLibraryTypes gives each class and
 * member an id, and the engine's later calls come back with those ids. InvokeMember and
 * InvokeSetMember choose a helper function by class id, and that function chooses the getter or
 * setter by member id. The ids in the declarations and in the switches must therefore stay in
 * step. An id without a case answers false, while errors from the objects pass through as
 * exceptions.
 */
#include "com/uOpsImpl.h"

#include "amendments/uModificationEntityAdapters.h"
#include "com/uCoreBaseClasses.h"
#include "com/uOpsHelper.h"
#include "com/uScriptLibraryFactories.h"

namespace mv {

namespace {

// Nothing below reads this constant; it does its work by being constructed during static
// initialisation, before any script asks for the library by name.
const TScriptLibraryRegistration registration{"Ops", GuidLiteral("{CB6C40B3-9E42-492D-A7C6-65FCE1BCFCD8}"),
                                              CreateScriptLibrary<TOpsImpl>};

// These types belong to CoreBase, so the library id is packed together with the class id; a bare
// class code would not say which library is meant.
constexpr int32_t kList = AblClassType(corebase::kLibraryId, corebase::clsList);
constexpr int32_t kEntity = AblClassType(corebase::kLibraryId, corebase::clsEntity);

// Wraps an interface pointer of whatever type in a Variant, so that every object result reaches
// the script in the same way.
template <class I>
void ResultObject(IScriptCallContext& c, const ComPtr<I>& object) {
  c.SetResultVariant(Variant(object));
}

// Member ids count from 1 within each class, so 1 here is the list of operation types, while 1 in
// InvokeOperationType is a type's code. The class id has to be resolved first.
bool InvokeOperations(IOpsHelper& helper, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: ResultObject(c, helper.GetOperationTypes()); return true;
    case 2: ResultObject(c, helper.GetLayerBindings()); return true;
    case 3: ResultObject(c, helper.GetBindingParams()); return true;
  }
  return false;
}

bool InvokeEntityList(ILayerEntityList& list, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: ResultObject(c, list.GetByFilter(c.ArgStr(0))); return true;
    case 2: {
      // The result is Unassigned unless a record matches.
      c.SetResultVariant(Variant());
      // The search hands its match back as a plain IUnknown, although it is asked for by IEntity's
      // id. The Unassigned result set above is replaced only when the search answers true.
      ComPtr<IUnknown> found;
      if (list.FindByKeyFields(c.ArgStr(0), c.ArgVariant(1), IEntity::IID, found)) ResultObject(c, found);
      // True means that the member was recognised, not that a record was found; a search without a
      // match is still a handled call.
      return true;
    }
  }
  return false;
}

bool InvokeOperationType(IOperationTypeRecord& type, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(type.GetCode()); return true;
    case 2: c.SetResultStr(type.GetName()); return true;
    case 3: c.SetResultStr(type.GetHandler()); return true;
    case 4: c.SetResultInt(type.GetIncremental()); return true;
    case 5: c.SetResultInt(type.GetInformational()); return true;
  }
  return false;
}

bool InvokeLayerBinding(IOperationBindingRecord& binding, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(binding.GetRecordCode()); return true;
    case 2: c.SetResultInt(binding.GetOperationType()); return true;
    case 3: c.SetResultStr(binding.GetLayerAlias()); return true;
    case 4: c.SetResultStr(binding.GetDescriptionLayer()); return true;
    // The parameters come back as a list object, and the script goes on with it through the
    // members CoreBase declares for its list type.
    case 5: ResultObject(c, binding.GetParams()); return true;
  }
  return false;
}

bool InvokeOperationParam(IOperationBindingParamRecord& param, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(param.GetParamName()); return true;
    case 2: c.SetResultStr(param.GetParamValue()); return true;
    // Declared as bindings, answered as the codes scripts compare with.
    case 3: c.SetResultInt(param.GetBindingRecordCode()); return true;
    case 4: c.SetResultInt(param.GetBindingOperationType()); return true;
    case 5: c.SetResultStr(param.GetBindingLayerAlias()); return true;
  }
  return false;
}

// The assigned value is read with GetValueInt or GetValueStr, not from the call's arguments as
// ArgStr does in InvokeEntityList. The member ids are the same ones InvokeOperationType reads, so
// a property added to one switch needs its counterpart in the other.
bool AssignOperationType(IOperationTypeRecord& type, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: type.SetCode(c.GetValueInt()); return true;
    case 2: type.SetName(c.GetValueStr()); return true;
    case 3: type.SetHandler(c.GetValueStr()); return true;
    case 4: type.SetIncremental(c.GetValueInt()); return true;
    case 5: type.SetInformational(c.GetValueInt()); return true;
  }
  return false;
}

// Member 5, the parameter list, has no case here, so an attempt to assign it answers false.
bool AssignLayerBinding(IOperationBindingRecord& binding, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: binding.SetRecordCode(c.GetValueInt()); return true;
    case 2: binding.SetOperationType(c.GetValueInt()); return true;
    case 3: binding.SetLayerAlias(c.GetValueStr()); return true;
    case 4: binding.SetDescriptionLayer(c.GetValueStr()); return true;
  }
  return false;
}

bool AssignOperationParam(IOperationBindingParamRecord& param, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: param.SetParamName(c.GetValueStr()); return true;
    case 2: param.SetParamValue(c.GetValueStr()); return true;
    case 3: param.SetBindingRecordCode(c.GetValueInt()); return true;
    case 4: param.SetBindingOperationType(c.GetValueInt()); return true;
    case 5: param.SetBindingLayerAlias(c.GetValueStr()); return true;
  }
  return false;
}

}  // namespace

void TOpsImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  constexpr int32_t kWritable = kAblDeclareWritable;
  // Order carries meaning in this chain: a Method or Property belongs to the class opened last,
  // and a Param to the method declared last. Moving a line can silently attach it to another
  // owner. Class ids may be used before their class is opened, as clsOperations is in the first
  // method. A property that is to be assignable needs both kWritable here and a case in the
  // matching Assign function.
  declare.Globals()
      .Method("Операционность", 1, clsOperations)
      .Class("СписокСущностей", clsEntityList, kList)
      // The bare code: the engine finds "Список" in CoreBase, the library all others build on.
      .Method("ФильтрСущностей", 1, corebase::clsList, 1, 1)
      .Param("Фильтр", atcString)
      .Method("НайтиСущность", 2, kEntity, 2, 2)
      .Param("СписокПолей", atcString)
      .Param("Значения", atcAny)
      .Class("ТипОперации", clsOperationType, kEntity)
      .Property("Код", 1, atcInteger, kWritable)
      .Property("Наименование", 2, atcString, kWritable)
      .Property("Обработчик", 3, atcString, kWritable)
      .Property("Инкрементность", 4, atcInteger, kWritable)
      .Property("Информационность", 5, atcInteger, kWritable)
      .Class("ПривязкаКСлоям", clsLayerBinding, kEntity)
      .Property("Код", 1, atcInteger)
      .Property("ТипОперации", 2, atcInteger, kWritable)
      .Property("АлиасСлоя", 3, atcString, kWritable)
      .Property("АлиасХранилища", 4, atcString, kWritable)
      .Property("Параметры", 5, kList)
      .Class("ПараметрыОперации", clsOperationParams, kEntity)
      .Property("Имя", 1, atcString, kWritable)
      .Property("Значение", 2, atcString, kWritable)
      .Property("Привязка", 3, clsLayerBinding)
      .Property("ТипОперации", 4, clsLayerBinding)
      .Property("АлиасСлоя", 5, atcString)
      .Class("Операции", clsOperations)
      .Method("СписокТиповОпераций", 1, clsEntityList)
      .Method("СписокПривязокКСлою", 2, clsEntityList)
      .Method("СписокПараметровОпераций", 3, clsEntityList);
}

// A script that asks "Операционность" for its operation types arrives in two calls. Class 0 with
// member 1 creates the helper, then class 1040 with member 1 runs on that helper and returns the
// list. A filter on that list would come as class 1050 with member 1.
bool TOpsImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  switch (classId) {
    // Class 0 is the global scope opened by Globals(), where no object stands behind the call, so
    // SelfAs is not used.
    case 0:
      if (memberId != 1) return false;
      // Every call makes a new helper, which looks up the entity manager again. A manager
      // registered after an earlier call is therefore seen by the next one, but not by helpers
      // scripts already hold.
      ResultObject(context, MakeCom<TOpsHelper>().As<IOpsHelper>());
      return true;
    // The object the script called the member on is cast to the interface its class id promises,
    // before any member is looked at.
    case clsOperations: return InvokeOperations(*SelfAs<IOpsHelper>(context), context, memberId);
    case clsEntityList: return InvokeEntityList(*SelfAs<ILayerEntityList>(context), context, memberId);
    case clsOperationType: return InvokeOperationType(*SelfAs<IOperationTypeRecord>(context), context, memberId);
    case clsLayerBinding: return InvokeLayerBinding(*SelfAs<IOperationBindingRecord>(context), context, memberId);
    case clsOperationParams:
      return InvokeOperationParam(*SelfAs<IOperationBindingParamRecord>(context), context, memberId);
  }
  return false;
}

// Only the three record classes take assignments. For the globals, the entity list and the
// operations object the answer is false, without touching the object.
bool TOpsImpl::InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  switch (classId) {
    case clsOperationType: return AssignOperationType(*SelfAs<IOperationTypeRecord>(context), context, memberId);
    case clsLayerBinding: return AssignLayerBinding(*SelfAs<IOperationBindingRecord>(context), context, memberId);
    case clsOperationParams:
      return AssignOperationParam(*SelfAs<IOperationBindingParamRecord>(context), context, memberId);
  }
  return false;
}

}  // namespace mv
