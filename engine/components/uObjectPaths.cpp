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

// A quoted step runs to its last quote ("a"b" is a"b) and may carry an index after its closing
// quote ("b.c"[x.y] is b.c[x.y]); the quotes go, the index stays.
std::string UnquoteStep(std::string_view head, std::string_view path) {
  if (head.size() >= 2 && head.back() == '"') return std::string(head.substr(1, head.size() - 2));
  const size_t index = head.find("\"[", 1);
  if (index == std::string_view::npos || head.back() != ']')
    ThrowBadPath("[ожидается закрывающая кавычка в конце]", path);
  return std::string(head.substr(1, index - 1)) + std::string(head.substr(index + 1));
}

// The first step of `path` into `head` (quotes removed); answers the rest, a view into `path`.
std::string_view SplitHead(std::string_view path, std::string& head) {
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
  std::string_view rest;
  if (expected.empty()) {
    head = std::string(text.substr(0, i - 1));
    rest = text.substr(i);
  } else if (expected.size() == 1) {
    head = std::string(text);
  } else {
    ThrowBadPath(std::string("[ожидается символ \"") + expected.back() + "\"]", path);
  }
  if (quoted) head = UnquoteStep(head, path);
  return rest;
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

// The given accessor, else the value's own, else the engine object's behind it.
ComPtr<IObjectPropsAccessor> AccessorFor(const Variant& value, ComPtr<IObjectPropsAccessor> given) {
  if (given) return given;
  if (auto own = AccessorOfValue(value)) return own;
  return NativeAccessor(value);
}

// Where a step leads: the accessor and name to read or write (empty accessor: nowhere), and the
// value that holds that name.
struct StepTarget {
  ComPtr<IObjectPropsAccessor> accessor;
  std::string name;
  Variant holder;
};

// Resolves the index of a step: the collection under the step's name and its element's name.
StepTarget ResolveStep(const ComPtr<IObjectPropsAccessor>& accessor, const std::string& head, const Variant& current) {
  PathStep step = SplitPathIndex(head);
  if (step.index.empty()) return {accessor, std::move(step.name), current};
  Variant collection = accessor->GetPropValue(step.name);
  if (collection.IsNullOrEmpty()) return {};
  ComPtr<IObjectPropsAccessor> collectionAccessor = AccessorOfProperty(accessor.Get(), step.name);
  if (!collectionAccessor) collectionAccessor = AccessorOfValue(collection);
  return {collectionAccessor, std::move(step.index), std::move(collection)};
}
}  // namespace

PathHead SplitPathHead(std::string_view path) {
  PathHead result;
  result.rest = std::string(SplitHead(path, result.head));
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

// Whether writing `value` through `target` would make an object hold itself, a reference cycle
// that is never freed.
bool WouldHoldItself(const StepTarget& target, const Variant& value) {
  if (!value.IsUnknown()) return false;
  IUnknown* object = value.AsUnknown().Get();
  return SameObject(object, target.accessor.Get()) ||
         (target.holder.IsUnknown() && SameObject(object, target.holder.AsUnknown().Get()));
}

// Reading asks the accessor whatever the root holds (only an empty root answers Null at once);
// writing needs an object to write into. Both walks go step by step over views of the one path text, so a long path costs no stack
// and no copies of its rest.
Variant GetValueByPath(const Variant& root, std::string_view path, ComPtr<IObjectPropsAccessor> accessor) {
  Variant current = root;
  std::string_view rest = path;
  std::string head;
  while (true) {
    if (current.IsEmpty()) return Variant::Null();
    if (TrimView(rest).empty()) return current;
    accessor = AccessorFor(current, std::move(accessor));
    if (!accessor) return Variant::Null();
    rest = SplitHead(rest, head);
    const StepTarget target = ResolveStep(accessor, head, current);
    if (!target.accessor) return Variant::Null();
    current = target.accessor->GetPropValue(target.name);
    if (current.IsNullOrEmpty()) return Variant::Null();
    accessor = AccessorOfProperty(target.accessor.Get(), target.name);
  }
}

void SetValueByPath(const Variant& root, std::string_view path, const Variant& value,
                    ComPtr<IObjectPropsAccessor> accessor) {
  Variant current = root;
  std::string_view rest = path;
  std::string head;
  while (true) {
    accessor = AccessorFor(current, std::move(accessor));
    if (!accessor) return;
    rest = SplitHead(rest, head);
    const StepTarget target = ResolveStep(accessor, head, current);
    if (!target.accessor || target.holder.IsNullOrEmpty()) return;  // nothing to write into
    if (TrimView(rest).empty()) {
      if (WouldHoldItself(target, value))
        throw EBaseException({}, "Объект не может хранить сам себя: " + std::string(TrimView(path)));
      target.accessor->SetPropValue(target.name, value);
      return;
    }
    current = target.accessor->GetPropValue(target.name);
    accessor = AccessorOfProperty(target.accessor.Get(), target.name);
  }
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
  if (SameText(name, "Объект")) return Variant(ComPtr<IUnknown>(factory_));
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
