#pragma once
// Collections of interfaces kept by identity.
//
// TInterfaceListEx: a list whose items are found by identity (the same object), not by Equals.
// TInterfaceMap: interfaces by text key, in the order keys were first put; keys compare without
// regard to case, and putting a key again replaces its value in place. Pipelines run their
// steps in that order.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

class TInterfaceListEx : public ComImplements<TArrayList> {
 public:
  // -1 when the very object is not in the list.
  int32_t IndexOf(IUnknown* item) override;
  void Insert(int32_t index, ComPtr<IUnknown> item);
  // Removes the first occurrence; its former index, or -1.
  int32_t Remove(IUnknown* item);
  ComPtr<IObject> Clone() override;
};

struct IInterfaceMap : virtual IObject {
  MV_INTERFACE("{0639A1CD-D5EB-477A-83FD-2273AEF0FDED}", IObject);
  virtual void Put(const std::string& key, ComPtr<IUnknown> value) = 0;
  virtual int32_t Count() = 0;
  // Empty when the key is absent.
  virtual ComPtr<IUnknown> Get(const std::string& key) = 0;
  virtual bool ContainsKey(const std::string& key) = 0;
  // By position in insertion order; EIndexOutOfBoundsException outside 0..Count()-1.
  virtual std::string Key(int32_t index) = 0;
  virtual ComPtr<IUnknown> Value(int32_t index) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual void Clear() = 0;
};

class TInterfaceMap : public ComImplements<TBaseObject, IInterfaceMap> {
 public:
  void Put(const std::string& key, ComPtr<IUnknown> value) override;
  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  ComPtr<IUnknown> Get(const std::string& key) override;
  bool ContainsKey(const std::string& key) override { return index_.contains(key); }
  std::string Key(int32_t index) override { return Entry(index).first; }
  ComPtr<IUnknown> Value(int32_t index) override { return Entry(index).second; }
  void Remove(const std::string& key) override;
  void Clear() override;

  // Entries are also named properties, so object paths can step through a map by key.
  Variant Get_PropValue(const std::string& name) override;

 private:
  std::pair<std::string, ComPtr<IUnknown>>& Entry(int32_t index);
  std::vector<std::pair<std::string, ComPtr<IUnknown>>> entries_;
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> index_;
};

}  // namespace mv
