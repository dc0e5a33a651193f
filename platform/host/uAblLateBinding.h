#pragma once
// Calls by name on objects that are not of a native-library class. In this order:
//   1. IDispatch, when the object has the member (reads are asked as MethodOrPropertyGet);
//   2. a variables collection, the engine's (IParamValues) or the COM one (IVariables), answers
//      the members scripts use on it: Значение(Имя), read and assigned, and ПараметрСуществует(Имя);
//   3. the named properties of IObjectPropsAccessor (every TBaseObject), read and written
//      without arguments; a name the object does not have reads as Null, as the accessor answers.
//      A call whose value nobody uses (`Объект.Сохранить;`) must reach a real member, so a
//      misspelt method is reported instead of read as a missing property.
// Arguments are changed in place by callees that pass values back; the engine's wrappers of
// library objects are taken off before anything is handed over.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

enum class TAblLateUse { Value, Statement };

struct IDispatchTableObject;
struct IUnknown;

// What one call site learnt of the member it calls: the dispatch table it last found the name in
// (IDispatchTableObject, by the table's serial) and the member's ID there, so the next object of
// that table is called without matching the name again; and the last object it called that way,
// so calling the same object again (a script's loop) asks it for nothing at all. Copies start
// afresh; a site may be shared by the threads that run one program (a lost update only costs a
// lookup; a torn one is never used).
class TAblLateSite {
 public:
  TAblLateSite() = default;
  TAblLateSite(const TAblLateSite&) {}
  TAblLateSite& operator=(const TAblLateSite&) { return *this; }

  // The member's ID when the site last met the table `serial`; 0 otherwise.
  int32_t IdIn(uint32_t serial) const {
    const uint64_t known = known_.load(std::memory_order_relaxed);
    return static_cast<uint32_t>(known >> 32) == serial ? static_cast<int32_t>(known & UINT32_MAX) : 0;
  }
  void Learn(uint32_t serial, int32_t id) {
    known_.store((uint64_t{serial} << 32) | static_cast<uint32_t>(id), std::memory_order_relaxed);
  }

  // The object last called through its table, as that table's interface, with the member's ID.
  struct TTarget {
    IDispatchTableObject* object = nullptr;
    int32_t id = 0;
  };
  // The target when `object` is the object last called here; an empty one otherwise. An object
  // at the same address is that object, or one of the same class made after it went, which holds
  // its interfaces at the same places: the class is compared too.
  TTarget Recall(IUnknown* object) const;
  // `object` (not a library object wrapper) answered at `target` for member `id`.
  void Remember(IUnknown* object, IDispatchTableObject* target, int32_t id);

 private:
  std::atomic<uint64_t> known_{0};
  // The last object: `version_` is odd while it is being written.
  std::atomic<uint32_t> version_{0};
  std::atomic<IUnknown*> object_{nullptr};
  std::atomic<const void*> class_{nullptr};
  std::atomic<IDispatchTableObject*> target_{nullptr};
  std::atomic<int32_t> id_{0};
};

// A method call or a property read; `site` (may be null) keeps what the lookup found.
Variant AblLateCall(const Variant& object, std::string_view name, std::vector<Variant>& args, TAblLateUse use,
                    TAblLateSite* site = nullptr);
// An assignment: `args` holds the index arguments followed by the value.
void AblLatePut(const Variant& object, std::string_view name, std::vector<Variant>& args);

}  // namespace mv
