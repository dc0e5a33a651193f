#pragma once
// The engine side of the native-library protocol (uAblScriptLibraryItf.h).
//
// Libraries are made by class name from a process-wide registry of factories, the way the host
// creates them by their program names. A catalog (one per script executor) creates each library
// it needs once, records its declarations and calls it:
//   - global functions and constants are found by name when a script is compiled;
//   - an object a library hands out under a declared class is kept as a TAblNativeObject that
//     remembers the class, so later member calls reach the library again; a variable declared
//     with a library class routes calls the same way for an object that came from elsewhere;
//   - a member inherited from a parent class (possibly of another library) is called on the
//     library and with the class ID that declare it, so IDs reused by a derived class never clash;
//   - objects reach a library as themselves: GetSelf, ArgObject, ArgVariant and GetValueVariant
//     never show the engine's wrapper.
// Names of functions, classes and members compare without regard to case.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/com/uComObject.h"
#include "platform/host/uAblScriptLibraryItf.h"

namespace mv {

// --- the registry of library factories ---
using TAblLibraryFactory = std::function<ComPtr<IScriptLibrary>()>;
void RegisterScriptLibrary(const std::string& className, TAblLibraryFactory factory);
void UnregisterScriptLibrary(const std::string& className);

// The ID of the library whose classes others may name by bare class ID.
constexpr uint16_t kAblBaseLibraryId = 20000;

class TAblLibrary;
class TAblLibraryClass;

struct TAblLibraryMember {
  std::string name;
  int32_t id = 0;
  bool isProperty = false;
  int32_t type = atcAny;  // the result type of a method, the type of a property
  bool writable = false;
  int minArgs = 0;
  int maxArgs = 0;
  const TAblLibrary* library = nullptr;
  const TAblLibraryClass* owner = nullptr;  // none for a global function
  // "Класс.Член" or the function's name, for messages.
  std::string QualifiedName() const;
};

class TAblLibraryClass {
 public:
  std::string name;
  uint16_t id = 0;
  int32_t parentType = kAblNoParent;
  const TAblLibrary* library = nullptr;

  const TAblLibraryMember* FindOwn(std::string_view memberName) const;
  TAblLibraryMember& Add(TAblLibraryMember member);  // raises for a name declared twice

 private:
  std::vector<std::unique_ptr<TAblLibraryMember>> members_;
  std::unordered_map<std::string, const TAblLibraryMember*, TextHashNoCase, TextEqualNoCase> byName_;
};

// One library with everything it declared.
class TAblLibrary {
 public:
  TAblLibrary(std::string className, uint16_t id, ComPtr<IScriptLibrary> instance);

  const std::string& Name() const { return name_; }
  uint16_t Id() const { return id_; }
  IScriptLibrary* Instance() const { return instance_.Get(); }

  const TAblLibraryMember* FindFunction(std::string_view name) const { return functions_.FindOwn(name); }
  const Variant* FindConstant(std::string_view name) const;
  const TAblLibraryClass* FindClass(uint16_t classId) const;
  const TAblLibraryClass* FindClass(std::string_view className) const;

 private:
  friend class TAblDeclarer;
  std::string name_;
  uint16_t id_;
  ComPtr<IScriptLibrary> instance_;
  TAblLibraryClass functions_;  // the global scope
  std::vector<std::unique_ptr<TAblLibraryClass>> classes_;
  std::unordered_map<std::string, Variant, TextHashNoCase, TextEqualNoCase> constants_;
};

class TAblLibraryCatalog {
 public:
  // The library of the class name, created and declared on first use; raises when no factory
  // answers the name or the library fails to declare itself.
  std::shared_ptr<const TAblLibrary> Get(const std::string& className);
  // The library answering the ID among the registered ones; raises when none does.
  std::shared_ptr<const TAblLibrary> GetById(uint16_t libraryId);

  // The class a type code of `declaring` names, or none for the basic types; raises for a class
  // nobody declared.
  const TAblLibraryClass* ClassOf(const TAblLibrary& declaring, int32_t typeCode);
  // The member of the class or of its nearest ancestor that has it; none when no class has it.
  const TAblLibraryMember* FindMember(const TAblLibraryClass& cls, std::string_view name);

  // Calls or reads a member (a global function when it has no owner) on `self`.
  Variant Invoke(const TAblLibraryMember& member, const Variant& self, std::span<const Variant> args);
  // Assigns `value` to a writable member.
  void InvokeSet(const TAblLibraryMember& member, const Variant& self, std::span<const Variant> args,
                 const Variant& value);

 private:
  std::shared_ptr<TAblLibrary> Declare(const std::string& className, ComPtr<IScriptLibrary> instance);
  Variant WrapResult(const TAblLibraryMember& member, Variant result);

  std::unordered_map<std::string, std::shared_ptr<TAblLibrary>, TextHashNoCase, TextEqualNoCase> byName_;
  std::unordered_map<uint16_t, std::shared_ptr<TAblLibrary>> byId_;
};

// An object of a library class as scripts hold it.
class TAblNativeObject : public ComImplements<ComObjectRoot, IScriptNativeObject> {
 public:
  TAblNativeObject(ComPtr<IUnknown> object, const TAblLibraryClass& cls, std::shared_ptr<const TAblLibrary> keep);
  HRESULT GetNativeObject(ComPtr<IUnknown>& object) override;
  const ComPtr<IUnknown>& Object() const { return object_; }
  const TAblLibraryClass& Class() const { return cls_; }

 private:
  ComPtr<IUnknown> object_;
  const TAblLibraryClass& cls_;
  std::shared_ptr<const TAblLibrary> keep_;  // the declarations live as long as their objects
};

// The engine's wrapper the value holds, or none.
TAblNativeObject* AsAblNativeObject(const Variant& value);
// The value with the engine's wrapper taken off.
Variant AblUnwrap(const Variant& value);
void AblUnwrapAll(std::span<Variant> values);

}  // namespace mv
