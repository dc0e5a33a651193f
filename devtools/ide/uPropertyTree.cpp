/*
 * Builds the nodes that an object inspector shows, one level at a time. LoadRoot makes the top
 * node and calls LoadNode, which asks the node's object for its property list; AddProperty turns
 * each description into a child and only decides whether that child can be expanded, leaving its
 * own properties for a later LoadNode call. All nodes are made in AddNode, which also records them
 * in order_, the list CountShown and FirstOccurrence search for objects shown before. Nodes are
 * owned through top_ and order_ holds bare pointers to them, so the two are cleared together.
 */
#include "devtools/ide/uPropertyTree.h"

#include <array>
#include <cstdio>

#include "platform/belmaro/uText.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

namespace {

constexpr const char* kTopNodeName = "Корневой объект";
constexpr const char* kConnectionPointsGroup = "Точки подключения";

// The size in bytes is never below the number of characters, so a text of up to 255 bytes is left
// undecoded. A longer one is measured in code points: 200 Cyrillic letters take 400 bytes in UTF-8
// and stay whole. Cutting code points also keeps a multi-byte character from being split.
void CutText(std::string& text) {
  if (text.size() <= kMaxPropertyNodeText) return;
  std::u32string characters = ToCodePoints(text);
  if (characters.size() > kMaxPropertyNodeText) characters.resize(kMaxPropertyNodeText);
  text = FromCodePoints(characters);
}

// The limit is applied after the suffix is added, so a text already near 255 characters shows only
// part of it; `failed` is set either way.
void AppendFailure(TPropertyNode& node, const char* suffix) {
  node.text += suffix;
  CutText(node.text);
  node.failed = true;
}

// The precision in the format is zero, so no decimals are printed: 2.75 gives "3". The largest
// double has 309 digits before the point, which the buffer holds with sign and terminator.
std::string FloatText(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%0.000f", value);
  return buffer;
}

// What an object-valued property shows of its value.
std::string ObjectValueText(const Variant& value) {
  // Numbers and strings are reported as a wrong kind of value before any conversion to an object
  // is tried. In the default branch an object without IObject adds nothing, and an exception ends
  // in the catch of PropertyNodeText.
  switch (value.Type()) {
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
      return " ожидался объект, получено число " + value.AsString();
    case VarType::Int32:
    case VarType::Int64:
      return " ожидался объект, получено целое " + value.AsString();
    case VarType::String:
      return " ожидался объект, получена строка " + value.AsString();
    default: {
      auto object = QueryAs<IObject>(value.AsUnknown());
      return object ? " \"" + object->GetInternalObjectName() + "\"" : std::string();
    }
  }
}

// Covers codes 1 to 4 and 7 to 10. Control (6) lies outside both ranges, so it stays listed when
// showPlainProperties is off.
bool IsPlain(int32_t type) {
  return (type >= PropertyType::Float && type <= PropertyType::Boolean) ||
         (type >= PropertyType::Date && type <= PropertyType::Variant);
}

// Matches 5, 11, 12 and 13. The range test relies on Evented, Interface and SubAccessor keeping
// consecutive codes.
bool IsObjectValued(int32_t type) {
  return type == PropertyType::Object || (type >= PropertyType::Evented && type <= PropertyType::SubAccessor);
}

bool SameShownObject(IUnknown* a, IUnknown* b) {
  if (SameObject(a, b)) return true;
  auto first = QueryAs<IObject>(a);
  auto second = QueryAs<IObject>(b);
  return first && second && first->Equals(second.Get());
}

// Outer blanks are trimmed before the search, so " Имя " needs no quotes while "Имя поля" does.
bool QuotedName(const std::string& name) {
  return name.find('.') != std::string::npos || Trim(name).find(' ') != std::string::npos;
}

}  // namespace

// Codes index the table directly, so its order must follow the PropertyType values. A code outside
// it is still printable: 15 gives "Type15".
std::string PropertyTypeName(int32_t type) {
  static constexpr std::array<const char*, 15> kNames{
      "Unknown", "Float", "Integer", "String", "Boolean", "Object", "Control", "Date",
      "Time", "DateTime", "Variant", "EventedObject", "Interface", "PropsAccessor", "Text"};
  return type >= 0 && type < static_cast<int32_t>(kNames.size()) ? kNames[static_cast<size_t>(type)]
                                                                  : "Type" + std::to_string(type);
}

// Empty and Null are tested before the type, so a Null Boolean reads ": NULL" instead of being
// converted. `failed` is only ever set to true here, so the caller must pass it in as false.
std::string PropertyNodeText(const std::string& name, int32_t type, const Variant& value, bool& failed) {
  std::string text = name + " {" + PropertyTypeName(type) + "}";
  try {
    if (value.IsEmpty()) {
      text += ": Unassigned";
    } else if (value.IsNull()) {
      text += ": NULL";
    } else {
      switch (type) {
        case PropertyType::Float: text += ": " + FloatText(value.AsDouble()); break;
        case PropertyType::Integer: text += ": " + std::to_string(value.AsInt64()); break;
        case PropertyType::String:
        case PropertyType::Group:
        case PropertyType::Variant: text += ": " + value.AsString(); break;
        case PropertyType::Boolean: text += value.AsBool() ? ": да" : ": нет"; break;
        case PropertyType::Object: text += ObjectValueText(value); break;
        case PropertyType::Control:
          // The handle is resolved only to learn whether its object still exists; a live one adds
          // nothing to the text.
          if (value.AsInt64() == 0) {
            text += ": NULL";
          } else if (!ResolveHandle(value.AsInt64())) {
            text += kObjectFailure;
            failed = true;
          }
          break;
        // Dates, times and the object kinds other than Object show just their name and type.
        default: break;
      }
    }
  } catch (const std::exception&) {
    text += kValueFailure;
    failed = true;
  }
  CutText(text);
  return text;
}

ComPtr<IUnknown> TPropertyNode::Object() const { return value.IsUnknown() ? value.AsUnknown() : ComPtr<IUnknown>(); }

// Walks from the selected node up to the top, then writes the names downwards. For Params
// (Object), Items (SubAccessor), Key (String) it writes "Params", then ".Items" and leaves a
// bracket pending, then "[Key" and one "]", giving "Params.Items[Key]". `depth` counts the
// brackets to close at the next name that is no sub-accessor.
std::string PropertyFullName(const TPropertyNode& selected) {
  std::vector<const TPropertyNode*> records;  // from the selected node up to the top
  for (const TPropertyNode* node = &selected; node; node = node->parent) records.push_back(node);
  const size_t count = records.size();
  if (count == 1 || (count == 2 && records[0]->type == PropertyType::SubAccessor)) return "Объект";
  std::string result;
  bool bracketPending = false;
  int depth = 0;
  // The first index visited is count - 2, a child of the top; the top itself adds no name here.
  for (size_t i = count - 1; i-- > 0;) {
    const TPropertyNode& record = *records[i];
    // A sub-accessor directly under the top is left out, so the names below it start without a
    // bracket.
    if (i == count - 2 && record.type == PropertyType::SubAccessor) continue;
    if (record.type == PropertyType::Group) break;
    if (bracketPending) {
      result += "[";
      bracketPending = false;
    } else if (!result.empty()) {
      result += ".";
    }
    result += depth == 0 && QuotedName(record.name) ? "\"" + record.name + "\"" : record.name;
    if (record.type == PropertyType::SubAccessor) {
      bracketPending = true;
      ++depth;
    } else {
      result.append(static_cast<size_t>(depth), ']');
      depth = 0;
    }
  }
  return count == 2 ? "Объект." + result : result;
}

void TPropertyTree::Clear() {
  top_.reset();
  order_.clear();
}

// Nodes live on the heap and only their owning pointers move, so the returned reference, `parent`
// links and order_ entries stay valid while `children` grows, until Clear.
TPropertyNode& TPropertyTree::AddNode(TPropertyNode* parent, const std::string& name, int32_t type,
                                      const Variant& value) {
  auto node = std::make_unique<TPropertyNode>();
  node->name = name;
  node->type = type;
  node->value = value;
  node->text = PropertyNodeText(name, type, value, node->failed);
  node->parent = parent;
  TPropertyNode& added = *node;
  if (parent)
    parent->children.push_back(std::move(node));
  else
    top_ = std::move(node);
  order_.push_back(&added);
  return added;
}

// Clear leaves stopped_ as it is: after Stop, the top node is still made but none of its
// properties are read until Restart.
TPropertyNode& TPropertyTree::LoadRoot(IObject* root) {
  Clear();
  TPropertyNode& top = AddNode(nullptr, kTopNodeName, PropertyType::Object, Variant(ComPtr<IUnknown>(root)));
  LoadNode(top);
  return top;
}

void TPropertyTree::LoadNode(TPropertyNode& node) {
  if (node.loaded || node.repeated) return;
  // Set before any reading, so a call for the same node made from onIdle returns at once and
  // cannot add the children twice.
  node.loaded = true;
  ComPtr<IUnknown> object = node.Object();
  auto accessor = QueryAs<IObjectPropsAccessor>(object);
  if (!accessor) return;
  // AddProperty may already have added the connection points when it made this node; adding them
  // again would double the group.
  if (node.children.empty()) AddConnectionPoints(object.Get(), node);
  ExtractProperties(*accessor, node);
}

void TPropertyTree::AddConnectionPoints(IUnknown* object, TPropertyNode& node) {
  auto evented = QueryAs<IEventedObject>(object);
  if (!showConnectionPoints || !evented) return;
  ComPtr<IConnectionPoints> points = evented->Get_ConnectionPoints();
  const std::vector<ComPtr<IControllerDelegate>> delegates =
      points ? points->Delegates() : std::vector<ComPtr<IControllerDelegate>>();
  if (delegates.empty()) return;
  TPropertyNode& group =
      AddNode(&node, kConnectionPointsGroup, PropertyType::Group, Variant(std::to_string(delegates.size())));
  for (const ComPtr<IControllerDelegate>& point : delegates)
    AddNode(&group, point->Get_EventName(), PropertyType::String, Variant(std::string()));
  node.expandable = true;
}

void TPropertyTree::ExtractProperties(IObjectPropsAccessor& accessor, TPropertyNode& node) {
  ComPtr<IList> properties = accessor.EnumPropsList();
  for (int32_t i = 0; properties && i < properties->Size(); ++i) {
    if (stopped_) return;
    if (auto description = QueryAs<IParamValues>(properties->Get(i))) AddProperty(*description, node);
  }
  // Replaces the mark AddProperty set from the unfiltered list: a node whose properties are all
  // hidden loses it here.
  node.expandable = !node.children.empty();
  if (onIdle) onIdle();
}

void TPropertyTree::AddProperty(IParamValues& description, TPropertyNode& node) {
  const int32_t type = description.Get_AsInteger(AccPropParams::Kind);
  if (!showPlainProperties && IsPlain(type)) return;
  TPropertyNode& added =
      AddNode(&node, description.Get_AsString(AccPropParams::Name), type, description.Get_Value(AccPropParams::Value));
  if (added.value.IsNull() || !IsObjectValued(type)) return;
  ComPtr<IUnknown> object;
  try {
    object = added.value.AsUnknown();
  } catch (const std::exception&) {
    AppendFailure(added, kObjectFailure);
    // With a Null value this node is passed over by CountShown and FirstOccurrence.
    added.value = Variant::Null();
    return;
  }
  auto accessor = QueryAs<IObjectPropsAccessor>(object);
  if (!accessor) return;
  // The new node is already in order_ and counts itself, so a first showing gives 1 and a second
  // gives 2. Marking the second as repeated stops LoadNode there, which ends cycles such as a
  // child whose property refers back to the root.
  if (type == PropertyType::Object && CountShown(object.Get()) > 1) {
    added.repeated = true;
    return;
  }
  if (type == PropertyType::Object || type == PropertyType::Evented) AddConnectionPoints(object.Get(), added);
  if (!showObjects) return;
  try {
    // The list is fetched only to decide on the expansion mark; LoadNode fetches it again when the
    // node is loaded.
    ComPtr<IList> properties = accessor->EnumPropsList();
    if (properties && !properties->IsEmpty()) added.expandable = true;
  } catch (const std::exception&) {
    AppendFailure(added, kPropertiesFailure);
  }
}

int TPropertyTree::CountShown(IUnknown* object) const {
  int count = 0;
  for (const TPropertyNode* node : order_)
    if (node->type == PropertyType::Object && !node->value.IsNull() && SameShownObject(node->Object().Get(), object))
      ++count;
  return count;
}

// Searches in the order nodes were added, which follows loading and not the position in the tree.
// A node that is not repeated can be returned as its own first occurrence.
TPropertyNode* TPropertyTree::FirstOccurrence(const TPropertyNode& repeated) const {
  ComPtr<IUnknown> object = repeated.Object();
  for (TPropertyNode* node : order_)
    if (node->type == PropertyType::Object && !node->value.IsNull() && SameShownObject(node->Object().Get(), object.Get()))
      return node;
  return nullptr;
}

}  // namespace mv
