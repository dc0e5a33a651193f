/*
 * Refuses a date typed into a layer's field by raising an error: one controller compares the
 * opening and closing dates of a record, the other holds listed fields to a range taken from
 * system properties. Both work on date codes, whole numbers that compare in date order. In the
 * range check, RangeEnd picks the text of each end and RangeErrors turns the texts and the value
 * into one message, with an empty message meaning acceptance.
 */
#include "controllers/uCheckDateControllers.h"

#include <optional>

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// An absent field and a null one both give no value, so the caller skips the comparison instead of
// comparing with a made-up date.
std::optional<int32_t> OtherDate(TStaticSet& data, const char* name) {
  const TField* field = data.FindField(name);
  if (!field || field->IsNull()) return std::nullopt;
  return DateCodeOf(*field);
}

bool Listed(const std::string& commaText, const std::string& name) {
  size_t start = 0;
  while (start <= commaText.size()) {
    // When no comma is left, the end becomes the text's length and the next start lies beyond it,
    // which ends the loop. For "A, B" the pieces are 0 to 1 and 2 to 4, trimmed to "A" and "B";
    // then start is 5, past the length 4.
    const size_t end = std::min(commaText.find(',', start), commaText.size());
    if (Trim(std::string_view(commaText).substr(start, end - start)) == name) return true;
    start = end + 1;
  }
  return false;
}

// The layer's own system property, else the common one; empty when neither is set.
std::string RangeEnd(const std::string& alias, const char* own, const char* common) {
  // For alias "Docs" the own property is "Docs:НачалоДиапазона". Each end falls back separately,
  // so a layer's own start can be paired with the common end.
  std::string value = SystemProperties().Get(alias + own);
  return value.empty() ? SystemProperties().Get(common) : value;
}

// The reasons the value `date` is refused, in the order the groups are tried; empty when none.
// The range itself is checked whatever the value: an empty date only skips the last group.
std::string RangeErrors(const std::string& start, const std::string& end, std::optional<int32_t> date) {
  std::string errors;
  if (start.empty()) errors = "В свойсвах системы не указано начало диапазона ";
  if (end.empty()) errors += "В свойсвах системы не указано оконачание диапазона";
  // Each group returns before the next runs, since later tests need the earlier ones passed: texts
  // must be present to be converted, and converted to be compared. Within the first two groups
  // both ends are tested, so one message can name both.
  if (!errors.empty()) return errors;
  // A result of 0 is taken to mean that the text is not a valid date.
  const int32_t first = StringToDateEx(start), last = StringToDateEx(end);
  if (first == 0) errors = "В значениии начала диапазона указанна неверная дата " + start;
  if (last == 0) errors += "В значениии окончания диапазона указанна неверная дата " + end;
  if (!errors.empty()) return errors;
  if (last < first) return "Дата начала диапазона ограничения не может превышать дату окончания!";
  // Both ends belong to the range, and a range whose ends are equal accepts that single day.
  if (date && (*date < first || *date > last)) return "Введенная дата не соответсвует диапазону " + start + " >> " + end;
  return {};
}

}  // namespace

void TCheckDateOpenCloseController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TCheckDateOpenCloseController", params);
  TField& field = RequiredFieldParam("TCheckDateOpenCloseController", params);
  // Clearing either date is accepted, as there is nothing left to compare.
  if (field.IsNull()) return;
  TStaticSet& data = *field.DataSet();
  const int32_t value = DateCodeOf(field);
  bool refused = false;
  if (SameText(field.FieldName(), "DateOpen")) {
    const auto close = OtherDate(data, "DateClose");
    // Equal dates are refused as well: with a closing code of 100, an opening code of 99 passes
    // and 100 does not. The branch below applies the same rule from the other side.
    refused = close && value >= *close;
  } else if (SameText(field.FieldName(), "DateClose")) {
    const auto open = OtherDate(data, "DateOpen");
    refused = open && *open >= value;
  }
  if (refused) throw EComError(E_FAIL, "Дата вступления в действие не может превышать или совпадать с датой закрытия.");
}

void TCheckDateInIntervalController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TCheckDateInIntervalController", params);
  TField& field = RequiredFieldParam("TCheckDateInIntervalController", params);
  CheckRequiredParams("TCheckDateInIntervalController", params, {"ИменаПолей"});
  const std::string names = params->Get_AsString("ИменаПолей");
  if (Trim(names).empty())
    throw EComError(E_FAIL, "TCheckDateInIntervalController.Perform: Значение контролируемых полей пусто");
  // An unlisted field leaves here, before the system properties are read, so a faulty range blocks
  // only the listed fields.
  if (!Listed(names, field.FieldName())) return;
  const std::string alias = layer->GetDescription()->Get_Alias();
  const std::string errors = RangeErrors(RangeEnd(alias, ":НачалоДиапазона", "ОбщееНачалоДиапазона"),
                                         RangeEnd(alias, ":ОкончаниеДиапазона", "ОбщееОкончаниеДиапазона"),
                                         field.IsNull() ? std::nullopt : std::optional(DateCodeOf(field)));
  if (!errors.empty()) throw EComError(E_FAIL, "TCheckDateInIntervalController.Perform:" + errors);
}

}  // namespace mv
