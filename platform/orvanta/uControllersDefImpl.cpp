/*
 * Fills the in-memory definitions from plain arguments or from another definition. Scalars go
 * through the typed setters into the entity's attributes, and a copy reads its source only through
 * the interface getters, so a metadata row and an in-memory object are copied alike. Lists are
 * rebuilt item by item, while an aspect's bind definition is passed on as the same object.
 */
#include "platform/orvanta/uControllersDefImpl.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

// The store exists before a derived constructor body runs, so the setters called there can write
// to it at once.
TAbstractEntity::TAbstractEntity() : attributes_(MakeCom<TParamValues>()) {}

void TAbstractEntity::Set_AttributeValue(const std::string& name, const Variant& value) {
  attributes_->Set_Value(name, value);
}

TCallerParamMappingDefImpl::TCallerParamMappingDefImpl(const std::string& paramName, const std::string& converterName,
                                                       int32_t direction, const std::string& sourceString,
                                                       const std::string& sourceName) {
  Set_ParamName(paramName);
  Set_ConverterName(converterName);
  Set_Direction(direction);
  Set_SourceString(sourceString);
  Set_SourceName(sourceName);
}

TCallerParamMappingDefImpl::TCallerParamMappingDefImpl(ICallerParamMappingDef* source)
    : TCallerParamMappingDefImpl(source->Get_ParamName(), source->Get_ConverterName(), source->Get_Direction(),
                                 source->Get_SourceString(), source->Get_SourceName()) {}

// The value is narrowed on reading, not on writing: a stored 7 or -1 reads as 2 (pdInOut). Copies
// are made from this result, so the copy of such a mapping stores 2 itself.
int32_t TCallerParamMappingDefImpl::Get_Direction() {
  const int32_t stored = Integer("Направление");
  return stored == pdIn || stored == pdOut ? stored : pdInOut;
}

ComPtr<IList> CopyParamMappings(IList* mappings) {
  auto copies = MakeCom<TArrayList>();
  // A null list gives an empty one. Items that do not answer the interface are skipped, so the
  // copy can be shorter and its indexes need not match the source's.
  for (int32_t i = 0; mappings && i < mappings->Size(); ++i)
    if (auto mapping = QueryAs<ICallerParamMappingDef>(mappings->Get(i).Get()))
      copies->Add(MakeCom<TCallerParamMappingDefImpl>(mapping.Get()));
  return copies;
}

TControllerConnectionDefImpl::TControllerConnectionDefImpl() : mappings_(MakeCom<TArrayList>()) {}

TControllerConnectionDefImpl::TControllerConnectionDefImpl(IControllerConnectionDef* source)
    : mappings_(CopyParamMappings(source->Get_ParamMappings().Get())) {
  Set_ObjectPath(source->Get_ObjectPath());
  Set_ConnectionPointName(source->Get_ConnectionPointName());
  Set_ControllerName(source->Get_ControllerName());
  Set_Disabled(source->Get_Disabled());
  Set_Priority(source->Get_Priority());
  Set_Condition(source->Get_Condition());
}

TPipelineControllerDefImpl::TPipelineControllerDefImpl(const std::string& controllerName,
                                                       const std::string& identifier, int32_t priority,
                                                       const std::string& condition)
    : mappings_(MakeCom<TArrayList>()) {
  Set_ControllerName(controllerName);
  Set_Identifier(identifier);
  Set_Priority(priority);
  Set_Condition(condition);
}

TPropertyValueDefImpl::TPropertyValueDefImpl(const std::string& name, const std::string& value) {
  Set_PropertyName(name);
  Set_Value(value);
}

TChildObjectPathDefImpl::TChildObjectPathDefImpl(const std::string& objectName, const std::string& objectPath) {
  Set_ObjectName(objectName);
  Set_ObjectPath(objectPath);
}

TChildObjectPathDefImpl::TChildObjectPathDefImpl(IChildObjectPathDef* source)
    : TChildObjectPathDefImpl(source->Get_ObjectName(), source->Get_ObjectPath()) {}

TAspectConnectDefImpl::TAspectConnectDefImpl()
    : propertyValues_(MakeCom<TArrayList>()), handlerConnections_(MakeCom<TArrayList>()) {}

// Delegating to the default constructor first creates both lists, which the loops below then fill.
TAspectConnectDefImpl::TAspectConnectDefImpl(IAspectConnectDef* source) : TAspectConnectDefImpl() {
  Set_HeaderID(source->Get_HeaderID());
  Set_Aspect(source->Get_Aspect());
  Set_Disabled(source->Get_Disabled());
  Set_Priority(source->Get_Priority());
  Set_Context(source->Get_Context());
  const auto values = source->Get_PropertyValues();
  // Only the name and the value text of each setting are carried over; other attributes of a
  // source row stay behind.
  for (int32_t i = 0; values && i < values->Size(); ++i)
    if (auto value = QueryAs<IPropertyValueDef>(values->Get(i).Get()))
      propertyValues_->Add(MakeCom<TPropertyValueDefImpl>(value->Get_PropertyName(), value->Get_Value()));
  const auto connections = source->Get_HandlerConnections();
  // Each connection is copied together with its own mapping list, so later edits of the source's
  // mappings do not reach this object.
  for (int32_t i = 0; connections && i < connections->Size(); ++i)
    if (auto connection = QueryAs<IControllerConnectionDef>(connections->Get(i).Get()))
      handlerConnections_->Add(MakeCom<TControllerConnectionDefImpl>(connection.Get()));
}

}  // namespace mv
