/*
 * Implements a parameter-passing event that carries a source collection, a target collection, an
 * object, an integer variant and an optional list of renames. One set of fields sits behind three
 * views: the native getters and setters, named properties dispatched through PropertyIndex, and a
 * variables collection that GetImplementator builds on request. Renames enter as comma text
 * through SetRenameMapping, are kept as parsed name=value lines for MapName, and leave again as
 * comma text through MappingText. The event moves no parameters itself; it holds the collections
 * and translates names for the code that handles it.
 */
#include "engine/components/uAssignParamsDelegate.h"

#include "engine/components/uComValueConversion.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr std::string_view kSourceParams = "ПараметрыИсточника";
constexpr std::string_view kTargetParams = "ПараметрыПриемника";
constexpr std::string_view kObject = "Объект";
constexpr std::string_view kAssignVariant = "ВариантПрисвоения";
constexpr std::string_view kRenameMapping = "МаппингПереименования";
// The order here, in kPropertyKinds and in the enum Property must stay the same: the index found
// in this table picks the case in GetPropValue and SetPropValue and the kind in EnumPropsList.
constexpr std::string_view kProperties[] = {kSourceParams, kTargetParams, kObject, kAssignVariant, kRenameMapping};
constexpr PropKind kPropertyKinds[] = {pkObject, pkObject, pkObject, pkInteger, pkString};

enum Property { prSourceParams, prTargetParams, prObject, prAssignVariant, prRenameMapping };

int PropertyIndex(const std::string& name) {
  return IndexOfString(name, std::span<const std::string_view>(kProperties));
}

// The interface a property value must hold: none for an empty value, else the interface or the
// platform's cast error (a number or a text holds no interface at all).
template <class I>
ComPtr<I> CastValue(const Variant& value) {
  // The empty result lets SetPropValue clear a field when it is given Null. A value of the wrong
  // kind raises before the assignment, so the field keeps what it had.
  if (value.IsNullOrEmpty()) return {};
  if (!value.IsUnknown()) throw EComError(E_NOINTERFACE, HResultText(E_NOINTERFACE));
  ComPtr<IUnknown> object = value.AsUnknown();
  if (!object) return {};
  auto cast = object.As<I>();
  if (!cast) throw EComError(E_NOINTERFACE, HResultText(E_NOINTERFACE));
  return cast;
}

// Items separated by commas; an item may be double-quoted (a quote inside doubled), blanks
// around items are dropped, empty items are skipped.
std::vector<std::string> ParseCommaText(std::string_view text) {
  std::vector<std::string> items;
  size_t at = 0;
  // The text A=B, "C D=E",,F=G gives three items: A=B, then C D=E without its quotes, then F=G;
  // the empty place between the two commas is skipped.
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::string item;
    if (at < text.size() && text[at] == '"') {
      for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
          item += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          item += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
      // Text between the closing quote and the next comma is dropped, so "a"b,c gives a and c. A
      // quote left open takes the rest of the text, commas included.
      at = std::min(text.find(',', at), text.size());
    } else {
      const size_t comma = std::min(text.find(',', at), text.size());
      item = Trim(text.substr(at, comma - at));
      at = comma;
    }
    if (!item.empty()) items.push_back(std::move(item));
    ++at;
  }
  return items;
}

std::string CommaText(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) {
    // This separator test relies on items not being empty, which ParseCommaText ensures; an empty
    // first item would leave no comma before the second.
    if (!text.empty()) text += ',';
    // Items with a blank, a comma or a quote are quoted so that ParseCommaText reads them back
    // whole: A B=C"D is written as "A B=C""D".
    if (item.find_first_of(" ,\"") == std::string::npos) {
      text += item;
      continue;
    }
    text += '"';
    for (char c : item) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

}  // namespace

TAssignParamsEvent::TAssignParamsEvent(ComPtr<IObject> object, ComPtr<IVariables> sourceParams,
                                       ComPtr<IVariables> targetParams, int32_t assignVariant)
    : source_(std::move(sourceParams)),
      target_(std::move(targetParams)),
      object_(std::move(object)),
      assignVariant_(assignVariant) {}

// Even an empty text sets mapping_, to an empty list, and no method makes it unset again. The
// difference shows in GetRenameMapping and GetImplementator, not in MapName.
void TAssignParamsEvent::SetRenameMapping(const std::string& commaText) { mapping_ = ParseCommaText(commaText); }

// The first line whose part before its first "=" equals the name wins. A=B=C turns A into B=C, A=
// turns it into an empty text, and a line without "=" is passed over. The result is not looked up
// again, so renames do not chain.
std::string TAssignParamsEvent::MapName(const std::string& name) {
  if (!mapping_) return name;
  for (const auto& line : *mapping_) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos && SameText(std::string_view(line).substr(0, equals), name))
      return line.substr(equals + 1);
  }
  return name;
}

std::string TAssignParamsEvent::MappingText() const { return mapping_ ? CommaText(*mapping_) : std::string(); }

Variant TAssignParamsEvent::GetPropValue(const std::string& name) {
  switch (PropertyIndex(name)) {
    case prSourceParams:
      return Variant(source_);
    case prTargetParams:
      return Variant(target_);
    case prObject:
      return Variant(object_);
    case prAssignVariant:
      return Variant(assignVariant_);
    case prRenameMapping:
      return Variant(MappingText());
    default:
      return Variant::Null();
  }
}

void TAssignParamsEvent::SetPropValue(const std::string& name, const Variant& value) {
  switch (PropertyIndex(name)) {
    case prSourceParams:
      source_ = CastValue<IVariables>(value);
      break;
    case prTargetParams:
      target_ = CastValue<IVariables>(value);
      break;
    case prObject:
      object_ = CastValue<IObject>(value);
      break;
    case prAssignVariant:
      assignVariant_ = value.AsInt32();
      break;
    case prRenameMapping:
      SetRenameMapping(value.AsString());
      break;
    default:
      break;
  }
}

ComPtr<IList> TAssignParamsEvent::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  for (size_t i = 0; i < std::size(kProperties); ++i) {
    const std::string name(kProperties[i]);
    list->Add(MakePropDescription(name, kPropertyKinds[i], GetPropValue(name)));
  }
  return list;
}

Variant TAssignParamsEvent::GetImplementator() {
  // The collection is built anew on each call, so replacing an entry in it does not change the
  // event's own fields.
  ComPtr<IVariables> automation = CoVariables::Create();
  automation->Set(kSourceParams, Variant(source_));
  automation->Set(kTargetParams, Variant(target_));
  automation->Set(kObject, NativeToComVariant(Variant(object_)));
  automation->Set(kAssignVariant, Variant(assignVariant_));
  if (mapping_) automation->Set(kRenameMapping, Variant(MappingText()));
  return Variant(automation);
}

Variant TAssignParamsEvent::GetNativeLayer() { return Variant(ComPtr<IAssignParamsEvent>(this)); }

ComPtr<IUnknown> TAssignParamsEventFactory::DoCreateObject(const std::string&, IParamValues*) {
  return ComPtr<IAssignParamsEvent>(MakeCom<TAssignParamsEvent>());
}

void RegisterAssignParamsDelegate() {
  ObjectFactory()->RegisterClass("System.AssignParamsEvent", MakeCom<TAssignParamsEventFactory>());
}

}  // namespace mv
