#pragma once
// The object cache: a named store of values and objects that a composite component keeps while
// it lives (the objects its metadata says it is made of). Values are reached as the cache's
// named properties too, so object paths ("Кэш.Имя.Свойство") read and write them. An object put
// as owned is finalized when it is removed, replaced, cleared or when the cache goes.
//
// TInitCache ("Платформа.ИнициализироватьКэш" in "System.Controllers") writes a new cache at a
// path of an object; TObjectCacheFiller fills a cache from object-composition definitions in
// their priority order and answers the handler connections it made.
//
// Threads: the caller's; nothing is locked. Errors: EBaseException with the messages below;
// errors of paths, controllers and component set-up pass through (definitions handled before
// the failure stay in the cache).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kInitCacheControllerName = "Платформа.ИнициализироватьКэш";

struct IObjectCache : virtual IObject {
  MV_INTERFACE("{895F3A30-DE36-48B0-B66E-8A87A024D313}", IObject);
  // Stores `value` under `name` after removing what was there; an owned object (IObject) is
  // finalized when it leaves the cache.
  virtual void Put(const std::string& name, const Variant& value, bool owned) = 0;
  // Puts every value of the collection, not owned.
  virtual void PutAll(IParamValues* values) = 0;
  // Null when absent.
  virtual Variant Get(const std::string& name) = 0;
  // Present and not Null.
  virtual bool Contains(const std::string& name) = 0;
  // Stores Null under the name, finalizing an owned object held there.
  virtual void Remove(const std::string& name) = 0;
  // Finalizes every owned object and forgets every value.
  virtual void Clear() = 0;
  // A copy of the values.
  virtual ComPtr<IParamValues> GetValues() = 0;
  // Owned objects, newest first.
  virtual ComPtr<IObject> GetOwnedObject(int32_t index) = 0;
  virtual int32_t GetOwnedCount() = 0;
};

class TObjectCache : public ComImplements<TBaseObject, IObjectCache, IOwnedObjects, IRefreshable> {
 public:
  TObjectCache();
  ~TObjectCache() override;

  void Put(const std::string& name, const Variant& value, bool owned) override;
  void PutAll(IParamValues* values) override;
  Variant Get(const std::string& name) override;
  bool Contains(const std::string& name) override;
  void Remove(const std::string& name) override;
  void Clear() override;
  ComPtr<IParamValues> GetValues() override;
  ComPtr<IObject> GetOwnedObject(int32_t index) override;
  int32_t GetOwnedCount() override { return static_cast<int32_t>(owned_.size()); }

  // IOwnedObjects: the owned objects and their internal object names joined by
  // ";" (empty names skipped).
  ComPtr<IList> GetOwnedObjects() override;
  std::string GetOwnedObjectNames() override;
  void Refresh() override { Clear(); }
  void Finalize() override;

  // Named properties: the stored values.
  Variant Get_PropValue(const std::string& name) override { return Get(name); }
  void Set_PropValue(const std::string& name, const Variant& value) override { Put(name, value, false); }
  ComPtr<IList> EnumProps() override;

 private:
  ComPtr<IParamValues> values_;
  std::vector<ComPtr<IObject>> owned_;  // newest first
};

// Parameters "Владелец" and "ПутьККэшу" (required): writes a new cache at the path from the owner.
class TInitCache : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Parameters "Кэш" (IObjectCache), "Описание" (IList of object-composition definitions) and
// "ЗаменятьСуществующие" (required). Definitions go by "Приоритет", higher first, equal ones in
// list order. A name the cache holds is kept unless replacing is asked, but the definition's
// handler connections are made to it again; any other is read from its source ("Константа",
// "Контейнер", "Параметры", "Фабрика") at its retrieval string, put (owned when "ВнутреннийОбъект")
// and, when it is an object, set up from the definition. Answers "ПодключенияОбработчиков".
//
// "%name%" in a retrieval string stands for the text at that path in the cache: the string is
// scanned once, so a text put in is never scanned again (a value holding its own placeholder
// stays as it is); a lone "%" stays too. A value that is not a string raises "Параметр с
// именем "<name>" не содержит строкового значения, и не может быть использован в подстановке".
class TObjectCacheFiller : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Replaces each "%name%" of `text` by the string at path `name` from `container` (see above).
std::string SubstituteCachePaths(const std::string& text, const Variant& container);

// The twelfth registration procedure of the layers manager: TInitCache in "System.Controllers", and
// the class "TObjectCache" (kObjectCacheClassName) in the root object factory, whose objects are
// the caches of object binds.
void RegisterObjectCache();

}  // namespace mv
