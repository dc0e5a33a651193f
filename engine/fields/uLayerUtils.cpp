/*
 * Turns loosely typed values into truth values, texts, integers and an ordering, and builds flag,
 * condition and variable-mapping work on top of them. The conversions unpack a value box first and
 * then apply the same rules to what it holds, except that a boxed text has its own truth rule. An
 * error inside a conversion becomes that conversion's neutral result, while the mapping and layer
 * helpers let errors through. The layer helpers change the dataset in place.
 */
#include "engine/fields/uLayerUtils.h"


#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// Dates and booleans count as numbers here, so they convert through AsDouble and a zero date is
// false.
bool IsNumber(VarType type) {
  switch (type) {
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
    case VarType::Boolean: return true;
    default: return false;
  }
}

bool IsWholeNumber(VarType type) { return type == VarType::Int32 || type == VarType::Int64; }

bool IsBlank(const std::string& text) { return TrimView(text).empty(); }

// The value a box holds; none for another object.
bool Unbox(const Variant& value, Variant& boxed) {
  auto box = QueryAs<IValueBox>(value.AsUnknown().Get());
  if (!box) return false;
  boxed = box->Value();
  return true;
}

// Boxed texts go by meaning: "5" and " TRUE " give true, while "0", "-1" and "yes" give false.
bool TextToBoolean(const std::string& text) {
  if (IsBlank(text)) return false;
  if (SameText(Trim(text), "true")) return true;
  int64_t number = 0;
  return TryStrToInt(text, number) && number > 0;
}
}  // namespace

bool VariantToBoolean(const Variant& value) {
  try {
    if (value.IsNullOrEmpty()) return false;
    if (value.IsUnknown()) {
      Variant boxed;
      if (!value.AsUnknown()) return false;
      // An object that is no box counts as true merely by being present.
      if (!Unbox(value, boxed)) return true;
      return boxed.IsString() ? TextToBoolean(boxed.AsString()) : VariantToBoolean(boxed);
    }
    if (IsNumber(value.Type())) return value.AsDouble() != 0;
    // An unboxed text is true whenever it has characters, so a plain "0" is true although a boxed
    // "0" is false.
    return !value.AsString().empty();
  } catch (const std::exception&) {
    return false;
  }
}

std::string VariantToText(const Variant& value) {
  try {
    if (value.IsNullOrEmpty()) return {};
    if (value.IsUnknown()) {
      Variant boxed;
      return Unbox(value, boxed) ? VariantToText(boxed) : std::string();
    }
    if (IsNumber(value.Type()) || value.IsString()) return value.AsString();
    return {};
  } catch (const std::exception&) {
    return {};
  }
}

int32_t VariantToInteger(const Variant& value) {
  try {
    if (value.IsNullOrEmpty()) return 0;
    if (value.IsUnknown()) {
      Variant boxed;
      return Unbox(value, boxed) ? VariantToInteger(boxed) : 0;
    }
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (IsNumber(value.Type())) return static_cast<int32_t>(value.AsDouble());
    int64_t number = 0;
    if (value.IsString() && TryStrToInt(value.AsString(), number)) return static_cast<int32_t>(number);
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int16_t CompareVariantValues(const Variant& a, const Variant& b) {
  const bool aNull = a.IsNullOrEmpty(), bNull = b.IsNullOrEmpty();
  // Subtracting the null marks gives 1 when just a is null, -1 when just b is, and 0 for two
  // nulls.
  if (aNull || bNull) return static_cast<int16_t>(static_cast<int>(aNull) - static_cast<int>(bNull));
  // One whole-number side is enough to skip this branch and reach the real comparison. Otherwise a
  // double 2.5 against a text "abc" gives 0, as both are true.
  if (a.Type() != b.Type() && !IsWholeNumber(a.Type()) && !IsWholeNumber(b.Type()))
    return static_cast<int16_t>(static_cast<int>(VariantToBoolean(a)) - static_cast<int>(VariantToBoolean(b)));
  if (a.IsUnknown() || b.IsUnknown()) {
    IUnknown* left = a.IfUnknown();
    IUnknown* right = b.IfUnknown();
    return static_cast<int16_t>(left == right ? 0 : (left < right ? -1 : 1));
  }
  try {
    const int order = a.Compare(b);
    return static_cast<int16_t>(order < 0 ? -1 : (order > 0 ? 1 : 0));
  } catch (const std::exception&) {
    // Values that Compare refuses are still ordered, by their texts.
    return static_cast<int16_t>(CompareStrings(VariantToText(a), VariantToText(b), -1));
  }
}

void SetFlagFromVariant(const Variant& value, int32_t mask, int32_t& flags) {
  if (value.IsNullOrEmpty()) return;
  // The value -1 has all bits set, so it must become 0 before one bit changes: with mask 4, true
  // then gives 4 and false gives 0.
  if (flags == -1) flags = 0;
  if (VariantToBoolean(value))
    flags |= mask;
  else
    flags &= ~mask;
}

bool GetBoolProperty(IParamValues* params, const std::string& name) {
  try {
    return params && VariantToBoolean(params->Get_Value(name));
  } catch (const std::exception&) {
    return false;
  }
}

std::string JoinWithOperator(const std::string& left, const std::string& right, const std::string& op) {
  if (IsBlank(left)) return right;
  if (IsBlank(right)) return left;
  return AddFilterCondition(left, right, op);
}

void AssignVariablesByMapping(IVariables* source, IVariables* target, const std::string& mapping) {
  if (mapping.empty() || !source || !target) return;
  std::vector<std::string> items = ReadCommaList(mapping);
  // The star is handled before the named items wherever it stands, so named items override the
  // copied values. The loop must stop after erase, which invalidates the iterator.
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (*it != "*") continue;
    for (int32_t i = 0; i < source->Count(); ++i) target->Set(source->NameAt(i), source->ValueAt(i));
    items.erase(it);
    break;
  }
  for (const std::string& item : items) {
    // The split is at the first equals sign, so a quoted text may contain further ones.
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
      target->Set(item, source->Get(item));
      continue;
    }
    const std::string name = Trim(item.substr(0, equals));
    const std::string value = Trim(item.substr(equals + 1));
    const bool literal = value.size() >= 2 && (value.front() == '\'' || value.front() == '"');
    // One character is cut from each end: 'ab' has size 4 and yields the two characters from
    // position 1.
    if (literal)
      target->Set(name, Variant(value.substr(1, value.size() - 2)));
    else
      target->Set(name, source->Get(value));
  }
}

void OpenLayerWithoutQuery(ILayer& layer) {
  TStaticSet* data = layer.GetData();
  if (!data || data->Active()) return;
  const std::string script = data->SQL();
  // With the script blanked the set opens without its query. The script is put back on both the
  // normal and the failing path, so a later open can read again.
  data->SetSQL("");
  try {
    data->Open();
  } catch (...) {
    data->SetSQL(script);
    throw;
  }
  data->SetSQL(script);
}

void CopyLayerDataAsInserted(ILayer& layer, TStaticSet& source) {
  TStaticSet* data = layer.GetData();
  if (!data) return;
  data->GroupData(&source, "keys=*");
  // The walk marks whatever rows the layer's data holds after the merge and leaves the cursor at
  // the end.
  for (data->First(); !data->Eof(); data->Next()) data->SetUpdateStatus(UpdateStatus::Inserted);
}

}  // namespace mv
