#pragma once
// TLayerFieldsConditionController: restricts a layer by the context values named after its
// fields. "$Layer.<field>" holds the value, "$Layer.<field>.Ограничение" optionally the
// operation ("=", "<>", ">", ">=", "<", "<=", "IN", "LIKE", "STARTING", "CONTAINING", "NULL",
// "BETWEEN", in any letter case, possibly preceded by "NOT"). Without an operation a field is
// compared with "=", an enumeration field with IN, a classifier field whose mask has levels
// with BETWEEN over the code's subtree. Values are converted by the field's type first: date
// texts to yyyymmdd, classifier codes written through their mask to stored codes. Values reach
// SQL only as bound parameters, never as text of the query.
//
// A detail field, or a handbook reference given a nested variables collection instead of a
// value, restricts the linked layer: the collection's values restrict the linked layer's fields,
// addressed through the link ("$Layer.<link>.<field>" in the nested collection), down to
// kMaxLinkDepth links. A reference given a plain value restricts its own column.
//
// For the query (the request's ForQuery flag) fields that are not table columns (role 3 and
// above, and negative roles) and fields kept in several columns are skipped; link fields count
// only there. For rows already loaded STARTING and CONTAINING become LIKE patterns.
//
// Errors (EBaseException, method "GetCondition" or "GetFieldCondition"):
//   "TLayerFieldsConditionController.GetCondition: не задан вызывающий объект (Sender)"
//   "TLayerFieldsConditionController.GetFieldCondition: операция "<op>" не поддерживается"
//   "... невозможно получить первое (второе) значение для ограничения по диапазону для поля <f>"
//   "TLayerFieldsConditionController.GetCondition: вызывающий объект не является слоем"
//   "... слишком глубокая вложенность связанных слоев" past kMaxLinkDepth
// and those of the value conversions (a classifier code that is no code).

#include <string>

#include "controllers/uConditionController.h"
#include "engine/layer/uLayerItf.h"

namespace mv {

// One context value as a field of `fieldType` keeps it, the conversion every layer-field
// restriction applies: date texts to yyyymmdd, classifier codes written through their `mask` to
// stored codes (a pattern with "_" or "%" stays); other values unchanged. Raises the
// conversion's error for a text that is no date or code.
Variant ConditionValueOfField(int32_t fieldType, const std::string& mask, const Variant& value);

class TLayerFieldsConditionController : public ComImplements<TConditionController> {
 public:
  // How many link fields a restriction may go through.
  static constexpr int kMaxLinkDepth = 32;
  // What a field's restriction reads of its description row.
  struct FieldInfo;

  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
  // The AND of the conditions of the sender layer's fields, their values looked up under
  // "$Layer." + prefix + field name.
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event, const std::string& prefix);

 private:
  ComPtr<IDocCondition> LayerCondition(IConditionEvent* event, const std::string& prefix, int depth);
  ComPtr<IDocCondition> GetFieldCondition(const FieldInfo& field, ILayer& layer, IConditionEvent* event,
                                          const std::string& prefix, int depth);
  ComPtr<IDocCondition> LinkCondition(const FieldInfo& field, ILayer& layer, IConditionEvent* event,
                                      const std::string& prefix, int depth);
  ComPtr<IDocCondition> ValueCondition(const FieldInfo& field, IConditionEvent* event, const std::string& prefix);
};

}  // namespace mv
