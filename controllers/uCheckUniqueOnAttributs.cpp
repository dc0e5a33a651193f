/*
 * Checks that records differ in a set of fields, or that a filtered part of them agrees in those
 * fields, by grouping the layer's data into a temporary set and comparing record counts. The names
 * text gives both the fields of that set and the grouping keys. The layer's own filter is set
 * aside first, because it would hide records from the count.
 */
#include "controllers/uCheckUniqueOnAttributs.h"

#include <string>
#include <vector>

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TCheckUniqueOnAttributs";

// The names each followed by ";", without repeats (letter case ignored).
std::vector<std::string> CheckedNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  // Only text before a ";" becomes a name: "A;B; a;C" gives A and B, since " a" repeats A after
  // trimming and nothing closes C.
  for (size_t end = text.find(';'); end != std::string::npos; start = end + 1, end = text.find(';', start)) {
    std::string name = Trim(std::string_view(text).substr(start, end - start));
    bool known = false;
    for (const std::string& other : names) known |= SameText(other, name);
    if (!name.empty() && !known) names.push_back(std::move(name));
  }
  return names;
}

// The layer data's filter, cleared while the check groups it and put back however it ends.
class TFilterGuard {
 public:
  // The old filter is read in the initializers, before the body clears it.
  explicit TFilterGuard(TStaticSet& data) : data_(data), text_(data.Filter()), filtered_(data.Filtered()) {
    data_.SetFiltered(false);
    data_.SetFilter("");
    data_.BeginUpdate();
  }
  ~TFilterGuard() {
    data_.EndUpdate();
    data_.SetFiltered(false);
    // The text goes back while filtering is off, and only then the old on or off state.
    data_.SetFilter(text_);
    data_.SetFiltered(filtered_);
  }

 private:
  TStaticSet& data_;
  std::string text_;
  bool filtered_;
};

}  // namespace

void TCheckUniqueOnAttributs::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  CheckRequiredParams(kClassName, params, {"ПараметрыУникальности"});
  const std::string parameters = params->Get_AsString("ПараметрыУникальности");
  const bool byValues = params->HasValue("ЗначенияПараметровУникальности");
  TStaticSet& data = *layer->GetData();
  TFilterGuard guard(data);
  TStaticSet groups;
  std::string keys, assignments;
  for (const std::string& name : CheckedNames(parameters)) {
    const TField& field = data.FieldByName(name);
    groups.AddField(field.FieldName(), field.DataType(), field.Size());
    keys += (keys.empty() ? "" : ",") + field.FieldName();
    if (!byValues) assignments += field.FieldName() + "=" + field.FieldName() + ";";
  }
  groups.Open();
  if (byValues) {
    data.SetFilter(params->Get_AsString("ЗначенияПараметровУникальности"));
    data.SetFiltered(true);
  }
  // For "A;B;" without a values text the instruction reads
  // "keys=A,B;A=A;B=B;default=false;insert=true".
  groups.GroupData(&data, "keys=" + keys + ";" + assignments + "default=false;insert=true");
  // Filtering goes off again so that the count below covers all records.
  data.SetFiltered(false);
  const std::string message =
      "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые значения проверяемых параметров: " + parameters;
  // No group at all also passes, as when the filter lets no record through.
  if (byValues && groups.RecordCount() > 1)
    throw EComError(E_FAIL, message + "(Уникальность \"Параметры+Значения\")");
  // Five records that form four groups mean that two of them share their values.
  if (!byValues && groups.RecordCount() != data.RecordCount())
    throw EComError(E_FAIL, message + "(Уникальность \"Параметры\")");
}

}  // namespace mv
