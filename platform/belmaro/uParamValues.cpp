/*
 * Maps typed reads and writes of named values onto Get_Value and Set_Value, and builds assignment,
 * comparison, hashing and text from Names and Get_Value. TParamValues keeps its pairs in one
 * vector searched from the front, so a name keeps the place of its first setting. The typed
 * setters, Assign and the constructor all store through Set_Value, which refuses a value that
 * would make the collection hold itself. Clone alone copies the pairs directly.
 */
#include "platform/belmaro/uParamValues.h"

#include <algorithm>
#include <cstdio>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

// The 0 is only the fallback given to the conversion, so a result of 0 does not tell a missing
// name from a stored zero; HasValue does. The float and boolean readers work the same way.
int32_t TAbstractParamValues::Get_AsInteger(std::string_view name) { return Get_Value(name).AsInt32Or(0); }
void TAbstractParamValues::Set_AsInteger(std::string_view name, int32_t value) { Set_Value(name, value); }
double TAbstractParamValues::Get_AsFloat(std::string_view name) { return Get_Value(name).AsDoubleOr(0); }
void TAbstractParamValues::Set_AsFloat(std::string_view name, double value) { Set_Value(name, value); }
std::string TAbstractParamValues::Get_AsString(std::string_view name) { return Get_Value(name).AsString(); }
void TAbstractParamValues::Set_AsString(std::string_view name, const std::string& value) { Set_Value(name, value); }
bool TAbstractParamValues::Get_AsBoolean(std::string_view name) { return Get_Value(name).AsBoolOr(false); }
void TAbstractParamValues::Set_AsBoolean(std::string_view name, bool value) { Set_Value(name, value); }

ComPtr<IObject> TAbstractParamValues::Get_AsObject(std::string_view name) {
  return Get_Value(name).AsInterface<IObject>();
}
void TAbstractParamValues::Set_AsObject(std::string_view name, ComPtr<IObject> value) {
  Set_Value(name, Variant(value));
}
ComPtr<IUnknown> TAbstractParamValues::Get_AsItf(std::string_view name) { return Get_Value(name).AsUnknown(); }
void TAbstractParamValues::Set_AsItf(std::string_view name, ComPtr<IUnknown> value) {
  Set_Value(name, Variant(std::move(value)));
}

// Merges rather than replaces: names that `source` lacks stay. Assigning {b=2, c=3} to {a=1, b=1}
// gives {a=1, b=2, c=3}. A null source changes nothing.
void TAbstractParamValues::Assign(IParamValues* source) {
  if (!source) return;
  for (const auto& name : source->Names()) Set_Value(name, source->Get_Value(name));
}

// The names are taken once before the first call and each value is read at its turn, so a visitor
// may change the collection; a name it removes is still visited, with whatever Get_Value then
// answers.
void TAbstractParamValues::VisitValues(
    const std::function<void(const std::string& name, const Variant& value)>& visit) {
  for (const auto& name : Names()) visit(name, Get_Value(name));
}

ComPtr<IList> TAbstractParamValues::EnumProps() {
  auto list = MakeCom<TArrayList>();
  for (const auto& name : Names()) {
    const Variant value = Get_Value(name);
    // Only two kinds are told apart: whatever is not an interface is listed as pkString, numbers
    // included, while the value itself is passed on unconverted.
    list->Add(MakePropDescription(name, value.IsUnknown() ? pkObject : pkString, value));
  }
  return list;
}

std::string TAbstractParamValues::GetNames() {
  std::string text;
  for (const auto& name : Names()) {
    if (!text.empty()) text += ',';
    text += name;
  }
  return text;
}

namespace {
// Interfaces are settled first, so an object is never compared by text and never matches a plain
// value. Arrays must be identical; the rest match by text, so a number and a string with the same
// text are equal.
bool ValuesMatch(const Variant& mine, const Variant& theirs) {
  if (theirs.IsUnknown() || mine.IsUnknown())
    return mine.IsUnknown() && theirs.IsUnknown() && SameObject(mine.AsUnknown().Get(), theirs.AsUnknown().Get());
  if (mine.IsArray() || theirs.IsArray()) return mine.Identical(theirs);
  return mine.AsString() == theirs.AsString();
}

std::string ValueText(const Variant& value) {
  if (value.IsUnknown()) {
    char buf[24];
    // Asking for IUnknown gives one pointer per object whichever interface was stored, as COM
    // identity requires. The address is padded to at least eight digits, 0x12AB giving "000012AB";
    // sixteen digits and the terminator fit in the buffer.
    std::snprintf(buf, sizeof buf, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value.AsUnknown().As<IUnknown>().Get())));
    return buf;
  }
  if (value.IsArray() || value.Type() == VarType::Error) return {};
  return value.AsString();
}
}  // namespace

// With equal counts and names unique but for case, checking the names of this side is enough: the
// other cannot have an extra one.
bool TAbstractParamValues::Equals(IObject* other) {
  auto theirs = QueryAs<IParamValues>(other);
  if (!theirs || theirs->GetCount() != GetCount()) return false;
  for (const auto& name : Names())
    if (!theirs->HasValue(name) || !ValuesMatch(Get_Value(name), theirs->Get_Value(name))) return false;
  return true;
}

int32_t TAbstractParamValues::HashCode() {
  std::vector<std::string> lines;
  for (const auto& name : Names()) {
    const std::string text = ValueText(Get_Value(name));
    // Values without text, arrays among them, are left out, so {a=1, b=""} hashes like {a=1}
    // although Equals tells them apart. The name is folded because names match without regard to
    // case.
    if (!text.empty()) lines.push_back(FoldCase(name) + "=" + text);
  }
  // Sorting removes the order of setting: {B=2, a=1} and {A=1, b=2} both become the lines "a=1"
  // and "b=2".
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (const auto& line : lines) joined += line + '\n';
  return TStringValue::HashOf(joined);
}

// An array shows as "(name=)". Interfaces show as addresses, so such text is not comparable
// between runs.
std::string TAbstractParamValues::ToString() {
  std::string text;
  for (const auto& name : Names()) text += "(" + name + "=" + ValueText(Get_Value(name)) + ")";
  return text;
}

TParamValues::TParamValues(const std::vector<std::string>& names, const std::vector<Variant>& values) {
  if (names.size() != values.size())
    throw EIllegalArgumentException("TParamValues", "Число имен и значений параметров не совпадает", "Create");
  // A repeated name does not add an entry: names {"A", "a"} with values {1, 2} leave the single
  // entry A=2.
  for (size_t i = 0; i < names.size(); ++i) Set_Value(names[i], values[i]);
}

// The iterator holds only until an entry is added or removed. A missing name costs both passes
// over the entries.
std::vector<std::pair<std::string, Variant>>::iterator TParamValues::FindEntry(std::string_view name) {
  // No two names are the same but for case, and most are asked for as they were set: the exact
  // spelling is tried first, without folding.
  auto exact = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
  if (exact != entries_.end()) return exact;
  return std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return SameText(e.first, name); });
}

Variant TParamValues::Get_Value(std::string_view name) { return *PeekValue(name); }

// Never returns a null pointer here: a missing name gives the shared Null, just as a name set to
// Null does. The pointer into the entries must not be kept past a call that adds or removes one,
// since the vector may move them.
const Variant* TParamValues::PeekValue(std::string_view name) {
  static const Variant kNull = Variant::Null();
  auto it = FindEntry(name);
  return it == entries_.end() ? &kNull : &it->second;
}

void TParamValues::Set_Value(std::string_view name, const Variant& value) {
  // Checked before the search, so a refused value leaves the entries as they were.
  RefuseSelfHolding(static_cast<IParamValues*>(this), name, value);
  auto it = FindEntry(name);
  if (it != entries_.end()) {
    // Only the value changes; the entry keeps its place and the spelling it was first set with.
    it->second = value;
    return;
  }
  // An event's parameters are a handful: room for them at once rather than growing 1, 2, 4.
  if (entries_.empty()) entries_.reserve(4);
  entries_.emplace_back(std::string(name), value);
}

bool TParamValues::HasValue(std::string_view name) { return FindEntry(name) != entries_.end(); }

// Later entries move up, so the order of the rest is kept. A missing name is ignored.
void TParamValues::RemoveValue(std::string_view name) {
  auto it = FindEntry(name);
  if (it != entries_.end()) entries_.erase(it);
}

std::vector<std::string> TParamValues::Names() {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& e : entries_) names.push_back(e.first);
  return names;
}

// Walks the entries in place without copying, so unlike the inherited version the visitor must not
// add or remove values.
void TParamValues::VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) {
  for (const auto& [name, value] : entries_) visit(name, value);
}

void TParamValues::Clear() { entries_.clear(); }
int32_t TParamValues::GetCount() { return static_cast<int32_t>(entries_.size()); }

ComPtr<IObject> TParamValues::Clone() {
  auto copy = MakeCom<TParamValues>();
  copy->entries_ = entries_;
  return copy;
}

ComPtr<IParamValues> CloneParams(IParamValues* source) {
  // A new collection is held by nothing, so none of the values copied into it can hold it: the
  // entries of a plain collection are taken as they are, without walking them again.
  if (auto* plain = dynamic_cast<TParamValues*>(source)) return plain->Clone().As<IParamValues>();
  // Other implementations are read through Names and Get_Value. A null source also arrives here,
  // and Assign then leaves the copy empty.
  auto copy = MakeCom<TParamValues>();
  copy->Assign(source);
  return copy;
}

}  // namespace mv
