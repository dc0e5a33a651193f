#pragma once
// Handbook doubles for layer tests: fields and a handbook over a layer the test names, keeping
// what it was bound to.

#include <functional>
#include <string>
#include <vector>

#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uCollections.h"

namespace mv::testing {

class THandbookFieldDouble : public ComImplements<TBaseObject, IHandbookField> {
 public:
  THandbookFieldDouble(std::string handbookField, std::string layerField, bool key, bool optional)
      : handbookField_(std::move(handbookField)), layerField_(std::move(layerField)), key_(key), optional_(optional) {}
  std::string HandbookFieldName() override { return handbookField_; }
  std::string LayerFieldName() override { return layerField_; }
  bool IsKey() override { return key_; }
  bool IsOptional() override { return optional_; }
  void SetHandbookFieldName(const std::string& name) override { handbookField_ = name; }
  void SetLayerFieldName(const std::string& name) override { layerField_ = name; }
  void SetKey(bool key) override { key_ = key; }
  void SetOptional(bool optional) override { optional_ = optional; }
  TField* HandbookField() override { return nullptr; }
  void SetHandbookField(TField*) override {}
  TField* LayerField() override { return nullptr; }
  void SetLayerField(TField*) override {}

 private:
  std::string handbookField_, layerField_;
  bool key_, optional_;
};

// A handbook over the layer `layer` gives, with the fields `fields` gives; `Base` adds the
// handler side when a test needs one.
template <class Base = TBaseObject>
class THandbookDouble : public ComImplements<Base, ILayerHandbookObject> {
 public:
  std::function<ComPtr<ILayer>()> layer = [] { return ComPtr<ILayer>(); };
  std::function<std::vector<ComPtr<IHandbookField>>()> fields = [] { return std::vector<ComPtr<IHandbookField>>(); };
  std::string boundTo;

  ComPtr<ILayer> GetHandbookLayer() override { return layer(); }
  ComPtr<IList> GetHandbookFields() override {
    auto list = MakeCom<TArrayList>();
    for (const auto& field : fields()) list->Add(field);
    return list;
  }
  void Bind(ILayer*, const std::string& source, bool) override { boundTo = source; }
  void ApplyFieldsMapping(const std::string&) override {}
  void AddHandbookField(const std::string&, bool) override {}
  void SetDisplayField(const std::string&) override {}
  void SetValueCheck(bool) override {}
  bool CheckValueInHandbook(TField&, std::string& message) override {
    message = refusal;
    return refusal.empty();
  }
  std::string refusal;  // a value check fails with it when set
  bool HandbookChanged() override { return false; }
  void ReleaseHandbook() override {}
  bool LocateHandbookRecord(TStaticSet&) override { return located; }
  bool located = false;
};

}  // namespace mv::testing
