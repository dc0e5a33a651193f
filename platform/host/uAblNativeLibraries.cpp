/*
 * Lets scripts use native libraries: a factory is registered under a class name, a catalog makes
 * an instance when the library is first needed, and the instance describes its constants, classes
 * and members to a declarer that fills a TAblLibrary. Calls then go by member number: the catalog
 * checks the argument count, hands the library a short-lived context and reads the answer from it.
 * Results declared as a class are put in wrappers that remember that class, and wrappers are taken
 * off arguments before a library sees them. The factory registry is one for the process and is
 * used under its lock.
 */
#include "platform/host/uAblNativeLibraries.h"

#include <fmt/format.h>

#include <mutex>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uAblErrors.h"

namespace mv {

namespace {

// --- the registry of factories ---
struct TFactoryRegistry {
  std::mutex lock;
  std::unordered_map<std::string, TAblLibraryFactory, TextHashNoCase, TextEqualNoCase> factories;
};

TFactoryRegistry& Registry() {
  static TFactoryRegistry registry;
  return registry;
}

// Returns a copy, so the factory runs after the lock is released and may itself register or look
// up libraries; the result is empty for an unknown name.
TAblLibraryFactory FindFactory(const std::string& className) {
  auto& r = Registry();
  std::lock_guard guard(r.lock);
  auto it = r.factories.find(className);
  return it == r.factories.end() ? TAblLibraryFactory() : it->second;
}

std::vector<std::string> RegisteredNames() {
  auto& r = Registry();
  std::lock_guard guard(r.lock);
  std::vector<std::string> names;
  for (const auto& [name, factory] : r.factories) names.push_back(name);
  return names;
}

// --- the declarer a library describes itself to ---
}  // namespace

// Turns the library's calls into entries of `library_`. Order matters: DeclareClass opens a class
// or the list of global functions, members go to whichever was opened last, and a parameter has to
// follow a method.
class TAblDeclarer : public ComImplements<ComObjectRoot, IScriptDeclarer> {
 public:
  explicit TAblDeclarer(TAblLibrary& library) : library_(library) {}

  // Parameters only document a method for people; the argument range is what the engine checks.
  HRESULT DeclareParam(const std::string& name, int32_t) override {
    return ComBoundary([&] {
      if (!lastMethod_) Refuse("параметр \"" + name + "\" объявлен вне метода");
    });
  }

  HRESULT DeclareConst(const std::string& name, const Variant& value, int32_t) override {
    return ComBoundary([&] {
      if (!library_.constants_.emplace(name, value).second) Refuse("константа \"" + name + "\" объявлена дважды");
    });
  }

  HRESULT DeclareClass(const std::string& name, int32_t classId, int32_t parentType, int32_t) override {
    return ComBoundary([&] {
      lastMethod_ = nullptr;
      // An empty name with number 0 opens the global functions; they are no class, so this may be
      // repeated without a duplicate error.
      if (name.empty() && classId == 0) {
        current_ = &library_.functions_;
        return;
      }
      // 0 is taken by the global functions, and type codes hold a class number in their low 16
      // bits, so only 1 to 65535 can be referred to.
      if (classId <= 0 || classId > 0xFFFF) Refuse(fmt::format("неверный номер класса {} у \"{}\"", classId, name));
      if (library_.FindClass(static_cast<uint16_t>(classId)) || library_.FindClass(name))
        Refuse("класс \"" + name + "\" объявлен дважды");
      auto cls = std::make_unique<TAblLibraryClass>();
      cls->name = name;
      cls->id = static_cast<uint16_t>(classId);
      cls->parentType = parentType;
      cls->library = &library_;
      current_ = cls.get();
      library_.classes_.push_back(std::move(cls));
    });
  }

  HRESULT DeclareProperty(const std::string& name, int32_t memberId, int32_t type, int32_t flag) override {
    return ComBoundary([&] {
      lastMethod_ = nullptr;
      Open().Add({name, memberId, true, type, flag == kAblDeclareWritable, 0, 0, &library_, Owner()});
    });
  }

  HRESULT DeclareMethod(const std::string& name, int32_t memberId, int32_t resultType, int32_t flag,
                        int32_t argRange) override {
    return ComBoundary([&] {
      // The range packs the minimum into bits 8 to 15 and the maximum into bits 0 to 7: 0x0103
      // means one to three arguments.
      const int minArgs = (argRange >> 8) & 0xFF, maxArgs = argRange & 0xFF;
      lastMethod_ = &Open().Add(
          {name, memberId, false, resultType, flag == kAblDeclareWritable, minArgs, maxArgs, &library_, Owner()});
    });
  }

 private:
  [[noreturn]] void Refuse(const std::string& detail) const {
    throw EAblError("Библиотека \"" + library_.Name() + "\": " + detail, E_INVALIDARG);
  }
  TAblLibraryClass& Open() {
    if (!current_) Refuse("член объявлен до объявления класса");
    return *current_;
  }
  // Null marks a global function; SelfOf, ClassIdOf and QualifiedName rely on it.
  const TAblLibraryClass* Owner() const { return current_ == &library_.functions_ ? nullptr : current_; }

  TAblLibrary& library_;
  TAblLibraryClass* current_ = nullptr;
  TAblLibraryMember* lastMethod_ = nullptr;
};

namespace {

// The per-call context: an object on the engine's stack, alive only during the call.
class TAblCallContext final : public IScriptCallContext {
 public:
  // `slot` serves both directions: InvokeSet passes the value to assign in it, Invoke passes an
  // empty one and takes the result out.
  TAblCallContext(ComPtr<IUnknown> self, std::span<const Variant> args, Variant slot)
      : self_(std::move(self)), args_(args), slot_(std::move(slot)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid != IUnknown::IID) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  // The counts are constant because the object lives on the stack: Release frees nothing, and a
  // pointer kept after the call refers to a dead object.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }

  ComPtr<IUnknown> GetSelf() override { return self_; }
  int32_t GetValueInt() override { return slot_.AsInt32(); }
  double GetValueFloat() override { return slot_.AsDouble(); }
  std::string GetValueStr() override { return slot_.AsString(); }
  Variant GetValueVariant() override { return slot_; }
  void SetResultInt(int32_t value) override { slot_ = value; }
  void SetResultFloat(double value) override { slot_ = value; }
  void SetResultStr(const std::string& value) override { slot_ = value; }
  void SetResultObject(ComPtr<IUnknown> object) override { slot_ = Variant(std::move(object)); }
  void SetResultVariant(const Variant& value) override { slot_ = AblUnwrap(value); }
  int32_t ArgInt(int index) override { return Arg(index).AsInt32(); }
  double ArgFloat(int index) override { return Arg(index).AsDouble(); }
  std::string ArgStr(int index) override { return Arg(index).AsString(); }
  ComPtr<IUnknown> ArgObject(int index) override { return Arg(index).AsUnknown(); }
  Variant ArgVariant(int index) override { return Arg(index); }

  Variant TakeResult() { return std::move(slot_); }

 private:
  // Indexes start at 0. Wrappers come off here, so each Arg accessor gives the library the plain
  // object and not the engine's wrapper.
  Variant Arg(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= args_.size())
      throw EIndexOutOfBoundsException("АБЛ", fmt::format("Аргумент {} не передан", index), "Arg");
    return AblUnwrap(args_[static_cast<size_t>(index)]);
  }

  ComPtr<IUnknown> self_;
  std::span<const Variant> args_;
  Variant slot_;
};

// Both ends of the range are allowed. The limits come from single bytes, so a count that passes
// also fits the uint16_t handed to the library.
void CheckArgCount(const TAblLibraryMember& member, size_t count) {
  if (count < static_cast<size_t>(member.minArgs) || count > static_cast<size_t>(member.maxArgs))
    throw EAblError(fmt::format("Неверное число аргументов при вызове \"{}\": {}", member.QualifiedName(), count),
                    DISP_E_BADPARAMCOUNT);
}

ComPtr<IUnknown> SelfOf(const TAblLibraryMember& member, const Variant& self) {
  return member.owner ? AblUnwrap(self).AsUnknown() : ComPtr<IUnknown>();
}

uint16_t ClassIdOf(const TAblLibraryMember& member) { return member.owner ? member.owner->id : 0; }

}  // namespace

void RegisterScriptLibrary(const std::string& className, TAblLibraryFactory factory) {
  auto& r = Registry();
  std::lock_guard guard(r.lock);
  // A later registration replaces the earlier one, but a catalog that has already declared the
  // library goes on with its own instance.
  r.factories[className] = std::move(factory);
}

void UnregisterScriptLibrary(const std::string& className) {
  auto& r = Registry();
  std::lock_guard guard(r.lock);
  r.factories.erase(className);
}

std::string TAblLibraryMember::QualifiedName() const { return owner ? owner->name + "." + name : name; }

const TAblLibraryMember* TAblLibraryClass::FindOwn(std::string_view memberName) const {
  auto it = byName_.find(memberName);
  return it == byName_.end() ? nullptr : it->second;
}

// Members live on the heap so that their addresses survive growth of members_: byName_, the
// declarer and callers of FindMember use bare pointers to them.
TAblLibraryMember& TAblLibraryClass::Add(TAblLibraryMember member) {
  if (byName_.contains(member.name))
    throw EAblError("Член \"" + member.QualifiedName() + "\" объявлен дважды", E_INVALIDARG);
  members_.push_back(std::make_unique<TAblLibraryMember>(std::move(member)));
  TAblLibraryMember& added = *members_.back();
  byName_.emplace(added.name, &added);
  return added;
}

TAblLibrary::TAblLibrary(std::string className, uint16_t id, ComPtr<IScriptLibrary> instance)
    : name_(std::move(className)), id_(id), instance_(std::move(instance)) {
  // The class points back to this object, so a TAblLibrary has to stay at one address; Declare
  // creates it in a shared_ptr.
  functions_.library = this;
}

const Variant* TAblLibrary::FindConstant(std::string_view name) const {
  auto it = constants_.find(name);
  return it == constants_.end() ? nullptr : &it->second;
}

const TAblLibraryClass* TAblLibrary::FindClass(uint16_t classId) const {
  for (const auto& cls : classes_)
    if (cls->id == classId) return cls.get();
  return nullptr;
}

const TAblLibraryClass* TAblLibrary::FindClass(std::string_view className) const {
  for (const auto& cls : classes_)
    if (SameText(cls->name, className)) return cls.get();
  return nullptr;
}

std::shared_ptr<const TAblLibrary> TAblLibraryCatalog::Get(const std::string& className) {
  if (auto it = byName_.find(className); it != byName_.end()) return it->second;
  TAblLibraryFactory factory = FindFactory(className);
  ComPtr<IScriptLibrary> instance = factory ? factory() : ComPtr<IScriptLibrary>();
  if (!instance) throw EAblError("Библиотека \"" + className + "\" не зарегистрирована", REGDB_E_CLASSNOTREG);
  return Declare(className, std::move(instance));
}

std::shared_ptr<const TAblLibrary> TAblLibraryCatalog::GetById(uint16_t libraryId) {
  if (auto it = byId_.find(libraryId); it != byId_.end()) return it->second;
  // Numbers are known only to the instances, so undeclared libraries are created one by one to
  // ask; the match goes on to Declare, the others are let go at the end of their turn.
  for (const auto& name : RegisteredNames()) {
    if (byName_.contains(name)) continue;
    TAblLibraryFactory factory = FindFactory(name);
    ComPtr<IScriptLibrary> instance = factory ? factory() : ComPtr<IScriptLibrary>();
    uint16_t id = 0;
    if (instance && Succeeded(instance->GetLibraryId(id)) && id == libraryId) return Declare(name, std::move(instance));
  }
  throw EAblError(fmt::format("Не найдена библиотека с номером {}", libraryId), REGDB_E_CLASSNOTREG);
}

std::shared_ptr<TAblLibrary> TAblLibraryCatalog::Declare(const std::string& className,
                                                         ComPtr<IScriptLibrary> instance) {
  try {
    uint16_t id = 0;
    CheckHResult(instance->GetLibraryId(id));
    if (auto clash = byId_.find(id); clash != byId_.end())
      throw EAblError(fmt::format("номер {} уже занят библиотекой \"{}\"", id, clash->second->Name()));
    auto library = std::make_shared<TAblLibrary>(className, id, instance);
    auto declarer = MakeCom<TAblDeclarer>(*library);
    CheckHResult(instance->DeclareConstants(declarer.Get()));
    CheckHResult(instance->DeclareTypes(declarer.Get()));
    // Entered only after both declarations succeeded, so a library that fails half-way leaves no
    // entry and a later Get starts again.
    byName_.emplace(className, library);
    byId_.emplace(id, library);
    return library;
  } catch (const std::exception& e) {
    throw EAblError("Библиотека \"" + className + "\" не смогла объявить себя: " + e.what());
  }
}

const TAblLibraryClass* TAblLibraryCatalog::ClassOf(const TAblLibrary& declaring, int32_t typeCode) {
  // Codes up to atcObjectInVariant stand for no class and give null, while a class code whose
  // class is not declared throws below.
  if (typeCode <= atcObjectInVariant) return nullptr;
  const TAblLibraryClass* cls = nullptr;
  // A full code is the library number times 65536 plus the class number: 131077 is 0x00020005,
  // class 5 of library 2.
  if (typeCode >= 65536) {
    const auto libraryId = static_cast<uint16_t>(typeCode >> 16);
    const auto classId = static_cast<uint16_t>(typeCode & 0xFFFF);
    cls = libraryId == declaring.Id() ? declaring.FindClass(classId) : GetById(libraryId)->FindClass(classId);
  } else {
    // A short code means a class of the declaring library first and of the base library second, so
    // a library's own class hides a base one with the same number.
    cls = declaring.FindClass(static_cast<uint16_t>(typeCode));
    if (!cls && declaring.Id() != kAblBaseLibraryId)
      cls = GetById(kAblBaseLibraryId)->FindClass(static_cast<uint16_t>(typeCode));
  }
  if (!cls)
    throw EAblError(
        fmt::format("Класс {}, на который ссылается библиотека \"{}\", не объявлен", typeCode, declaring.Name()));
  return cls;
}

// Searches from the class upwards, so a nearer member hides an ancestor's of the same name. Each
// parent code is read relative to the library of the class that holds it, since ancestors may
// belong to different libraries.
const TAblLibraryMember* TAblLibraryCatalog::FindMember(const TAblLibraryClass& cls, std::string_view name) {
  // A chain that loops would not end by itself; after 64 classes it is treated as a loop.
  constexpr int kMaxAncestors = 64;
  const TAblLibraryClass* current = &cls;
  for (int depth = 0; depth < kMaxAncestors; ++depth) {
    if (const TAblLibraryMember* member = current->FindOwn(name)) return member;
    current = ClassOf(*current->library, current->parentType);
    if (!current) return nullptr;
  }
  throw EAblError("Циклическое наследование класса \"" + cls.name + "\"");
}

Variant TAblLibraryCatalog::Invoke(const TAblLibraryMember& member, const Variant& self,
                                   std::span<const Variant> args) {
  CheckArgCount(member, args.size());
  TAblCallContext context(SelfOf(member, self), args, Variant());
  // Starts at 0, so a library that reports success without setting it counts as not having done
  // the call.
  int16_t handled = 0;
  CheckHResult(member.library->Instance()->Invoke(&context, member.id, ClassIdOf(member),
                                                  static_cast<uint16_t>(args.size()), handled));
  if (!handled)
    throw EAblError("Библиотека \"" + member.library->Name() + "\" не выполнила \"" + member.QualifiedName() + "\"",
                    DISP_E_MEMBERNOTFOUND);
  return WrapResult(member, context.TakeResult());
}

void TAblLibraryCatalog::InvokeSet(const TAblLibraryMember& member, const Variant& self, std::span<const Variant> args,
                                   const Variant& value) {
  if (!member.writable)
    throw EAblError("\"" + member.QualifiedName() + "\" доступен только для чтения", DISP_E_MEMBERNOTFOUND);
  // Counts the index arguments alone; the assigned value travels in the context's slot.
  CheckArgCount(member, args.size());
  TAblCallContext context(SelfOf(member, self), args, AblUnwrap(value));
  int16_t handled = 0;
  CheckHResult(member.library->Instance()->InvokeSet(&context, member.id, ClassIdOf(member),
                                                     static_cast<uint16_t>(args.size()), handled));
  if (!handled)
    throw EAblError(
        "Библиотека \"" + member.library->Name() + "\" не выполнила присваивание \"" + member.QualifiedName() + "\"",
        DISP_E_MEMBERNOTFOUND);
}

Variant TAblLibraryCatalog::WrapResult(const TAblLibraryMember& member, Variant result) {
  const TAblLibraryClass* cls = ClassOf(*member.library, member.type);
  // Null and empty results of a class type are wrapped too, so the declared class stays known for
  // them.
  if (!cls || !(result.IsNullOrEmpty() || result.IsUnknown())) return result;
  // ClassOf has just resolved the class, so its library is declared and in byId_; the shared_ptr
  // taken there keeps `cls` alive as long as the wrapper.
  return Variant(MakeCom<TAblNativeObject>(result.AsUnknown(), *cls, byId_.at(cls->library->Id())));
}

TAblNativeObject::TAblNativeObject(ComPtr<IUnknown> object, const TAblLibraryClass& cls,
                                   std::shared_ptr<const TAblLibrary> keep)
    : object_(std::move(object)), cls_(cls), keep_(std::move(keep)) {}

HRESULT TAblNativeObject::GetNativeObject(ComPtr<IUnknown>& object) {
  object = object_;
  return S_OK;
}

TAblNativeObject* AsAblNativeObject(const Variant& value) {
  // Asking for the interface first spares the costly cast for the objects that are no wrappers.
  IUnknown* object = value.IfUnknown();
  void* wrapper = nullptr;
  if (!object || object->QueryInterface(IScriptNativeObject::IID, &wrapper) != S_OK) return nullptr;
  // QueryInterface added a reference; `value` still holds the object, so this one can go at once.
  static_cast<IScriptNativeObject*>(wrapper)->Release();
  return dynamic_cast<TAblNativeObject*>(object);
}

Variant AblUnwrap(const Variant& value) {
  const TAblNativeObject* wrapper = AsAblNativeObject(value);
  if (!wrapper) return value;
  // A wrapper around no object becomes Null, so the receiver does not get a Variant holding a null
  // object pointer.
  return wrapper->Object() ? Variant(wrapper->Object()) : Variant::Null();
}

void AblUnwrapAll(std::span<Variant> values) {
  for (auto& value : values)
    if (AsAblNativeObject(value)) value = AblUnwrap(value);
}

}  // namespace mv
