#include "engine/components/uObjectPaths.h"

#include <vector>

#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr std::string_view kBadPath = "Неверно задан путь к объекту ";

[[noreturn]] void ThrowBadPath(std::string_view detail, std::string_view path) {
  throw EBaseException({}, std::string(kBadPath) + std::string(detail) + ": " + std::string(path));
}

// A quoted step is "name" or "name"[index]; the quotes go, the index stays.
std::string UnquoteStep(std::string_view head, std::string_view path) {
  const size_t closing = head.find('"', 1);
  const std::string_view after = closing == std::string_view::npos ? std::string_view() : head.substr(closing + 1);
  const bool indexed = !after.empty() && after.front() == '[' && after.back() == ']';
  if (closing == std::string_view::npos || (!after.empty() && !indexed))
    ThrowBadPath("[ожидается закрывающая кавычка в конце]", path);
  return std::string(head.substr(1, closing - 1)) + std::string(after);
}

// The accessor the current accessor gives for `name`, or empty.
ComPtr<IObjectPropsAccessor> AccessorOfProperty(IObjectPropsAccessor* accessor, const std::string& name) {
  ComPtr<IObjectPropsAccessor> result;
  if (!accessor || !accessor->GetPropAccessor(name, result)) result.Reset();
  return result;
}

// The engine object's accessor behind an automation object, or empty.
ComPtr<IObjectPropsAccessor> NativeAccessor(const Variant& root) {
  if (!root.IsUnknown()) return {};
  auto implementator = root.AsInterface<ILayerImplementator>();
  if (!implementator) return {};
  const Variant native = implementator->GetNativeLayer();
  if (!native.IsUnknown() || SameObject(native.AsUnknown().Get(), root.AsUnknown().Get())) return {};
  return native.AsInterface<IObjectPropsAccessor>();
}

// Where a step leads: the accessor and name to read or write, and the value holding that name.
struct StepTarget {
  ComPtr<IObjectPropsAccessor> accessor;
  std::string name;
  Variant holder;
};

// Resolves the index of a step: the collection under the step's name and its element's name.
StepTarget ResolveStep(const ComPtr<IObjectPropsAccessor>& accessor, const PathStep& step, const Variant& root) {
  if (step.index.empty()) return {accessor, step.name, root};
  Variant collection = accessor->GetPropValue(step.name);
  ComPtr<IObjectPropsAccessor> collectionAccessor = AccessorOfProperty(accessor.Get(), step.name);
  if (!collectionAccessor && !collection.IsNullOrEmpty()) collectionAccessor = AccessorOfValue(collection);
  return {collectionAccessor, step.index, collection};
}
}  // namespace

PathHead SplitPathHead(std::string_view path) {
  const std::string_view text = TrimView(path);
  std::vector<char> expected{'.'};
  const bool quoted = !text.empty() && text.front() == '"';
  if (quoted) expected.push_back('"');
  size_t i = quoted ? 1 : 0;
  for (; i < text.size() && !expected.empty(); ++i) {
    if (text[i] == expected.back())
      expected.pop_back();
    else if (text[i] == '[')
      expected.push_back(']');
  }
  PathHead result;
  if (expected.empty()) {
    result.head = std::string(text.substr(0, i - 1));
    result.rest = std::string(text.substr(i));
  } else if (expected.size() == 1) {
    result.head = std::string(text);
  } else {
    ThrowBadPath(std::string("[ожидается символ \"") + expected.back() + "\"]", path);
  }
  if (quoted) result.head = UnquoteStep(result.head, path);
  return result;
}

PathStep SplitPathIndex(std::string_view head) {
  const size_t open = head.find('[');
  if (open == std::string_view::npos) return {std::string(head), {}};
  if (head.back() != ']') ThrowBadPath("[ожидается закрывающая скобка в конце]", head);
  return {std::string(head.substr(0, open)), std::string(head.substr(open + 1, head.size() - open - 2))};
}

ComPtr<IObjectPropsAccessor> AccessorOfValue(const Variant& value) {
  if (!value.IsUnknown()) return {};
  const ComPtr<IUnknown> object = value.AsUnknown();
  if (auto factory = object.As<IObjectFactory>()) return MakeCom<TObjectFactoryAccessor>(factory);
  if (auto accessor = object.As<IObjectPropsAccessor>()) return accessor;
  if (auto variables = object.As<IVariables>()) return MakeCom<TComVariablesAccessor>(variables);
  return {};
}

Variant GetValueByPath(const Variant& root, std::string_view path, ComPtr<IObjectPropsAccessor> accessor) {
  if (root.IsEmpty()) return Variant::Null();
  if (TrimView(path).empty()) return root;
  if (!accessor) accessor = AccessorOfValue(root);
  if (!accessor) {
    auto native = NativeAccessor(root);
    return native ? GetValueByPath(root, path, native) : Variant::Null();
  }
  const PathHead split = SplitPathHead(path);
  const StepTarget target = ResolveStep(accessor, SplitPathIndex(split.head), root);
  if (target.holder.IsNullOrEmpty() || !target.accessor) return Variant::Null();
  const Variant value = target.accessor->GetPropValue(target.name);
  if (value.IsNullOrEmpty() || split.rest.empty()) return value.IsEmpty() ? Variant::Null() : value;
  return GetValueByPath(value, split.rest, AccessorOfProperty(target.accessor.Get(), target.name));
}

void SetValueByPath(const Variant& root, std::string_view path, const Variant& value,
                    ComPtr<IObjectPropsAccessor> accessor) {
  if (!accessor) accessor = AccessorOfValue(root);
  if (!accessor) {
    if (auto native = NativeAccessor(root)) SetValueByPath(root, path, value, native);
    return;
  }
  const PathHead split = SplitPathHead(path);
  const StepTarget target = ResolveStep(accessor, SplitPathIndex(split.head), root);
  if (target.holder.IsNullOrEmpty() || !target.accessor) return;
  if (split.rest.empty()) {
    target.accessor->SetPropValue(target.name, value);
    return;
  }
  SetValueByPath(target.accessor->GetPropValue(target.name), split.rest, value,
                 AccessorOfProperty(target.accessor.Get(), target.name));
}

bool TComVariablesAccessor::GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) {
  accessor.Reset();
  return false;
}

ComPtr<IList> TComVariablesAccessor::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  for (int32_t i = 0; i < variables_->Count(); ++i) list->Add(MakePropDescription(variables_->NameAt(i), pkObject, {}));
  return list;
}

Variant TObjectFactoryAccessor::GetPropValue(const std::string& name) {
  ComPtr<IUnknown> object;
  if (!factory_->CreateObjectGetItf(name, IUnknown::IID, object) || !object) return Variant::Null();
  return Variant(object);
}

void TObjectFactoryAccessor::SetPropValue(const std::string& name, const Variant&) {
  throw EIllegalArgumentException("TObjectFactoryAccessor", "Фабрика объектов не принимает значение \"" + name + "\"",
                                  "SetPropValue");
}

bool TObjectFactoryAccessor::GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) {
  accessor.Reset();
  return false;
}

ComPtr<IList> TObjectFactoryAccessor::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  if (auto dynamic = factory_.As<IDynamicObjectFactory>())
    for (const auto& name : dynamic->GetSupportedClassNames()) list->Add(MakePropDescription(name, pkObject, {}));
  return list;
}

}  // namespace mv
