#pragma once
// Handbook fields: each pair of corresponding columns of a handbook handler's owner layer and its
// handbook layer, over one link of the handler, and the list of them a handler keeps.
//
// A field made over a link the handler holds only points to it; a mapped field (from the fields
// mapping text) owns a link of its own, outside the handler's links.
// Threads: the owner layer's thread. Errors: none of their own.

#include <memory>
#include <string>
#include <vector>

#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLinkedFieldInfo.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

// A fields mapping text ("handbook column=owner column or constant", separated by "," or ";"),
// read: owner columns to map, and constants (a value that begins with a quote or a digit; one
// pair of single quotes, then one of double quotes, taken off) as texts. Items without a value
// are left out.
struct HandbookFieldsMapping {
  struct Item {
    std::string handbookField, value;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> columns;
  std::vector<Item> constants;
};
HandbookFieldsMapping ParseFieldsMapping(std::string_view text);

class THandbookField : public ComImplements<TBaseObject, IHandbookField> {
 public:
  // Over a link of the handler: neither key nor mapped.
  explicit THandbookField(TFieldLinkInfo& link);
  // Over a link of its own (flags 0) between the two columns: mapped.
  THandbookField(const std::string& handbookField, const std::string& layerField, bool key);

  std::string HandbookFieldName() override { return link_->sourceName; }
  std::string LayerFieldName() override { return link_->fieldName; }
  bool IsKey() override { return key_; }
  bool IsOptional() override { return mapped_; }
  void SetHandbookFieldName(const std::string& name) override { link_->sourceName = name; }
  void SetLayerFieldName(const std::string& name) override { link_->fieldName = name; }
  void SetKey(bool key) override { key_ = key; }
  void SetOptional(bool optional) override { mapped_ = optional; }
  TField* HandbookField() override { return handbookField_; }
  void SetHandbookField(TField* field) override { handbookField_ = field; }
  TField* LayerField() override { return layerField_; }
  void SetLayerField(TField* field) override { layerField_ = field; }

 private:
  std::unique_ptr<TFieldLinkInfo> ownLink_;
  TFieldLinkInfo* link_;  // the handler's link, or ownLink_
  TField* handbookField_ = nullptr;
  TField* layerField_ = nullptr;
  bool key_ = false;
  bool mapped_ = false;
};

class THandbookFieldsInfo : public ComImplements<TBaseObject, IHandbookFieldsInfo> {
 public:
  // Wraps every link the handler has, in order, as a field without flags. The handler owns the
  // fields info and outlives it.
  explicit THandbookFieldsInfo(TLinkedFieldInfo& handler);

  ComPtr<IHandbookField> AddKeyLink(const std::string& handbookField, const std::string& layerField,
                                    bool key) override;
  ComPtr<IHandbookField> AddForLink(TFieldLinkInfo& link, bool key) override;
  ComPtr<IHandbookField> AddMappedField(const std::string& handbookField, const std::string& layerField,
                                        bool key) override;
  int32_t Count() override { return static_cast<int32_t>(fields_.size()); }
  // Raises EIndexOutOfBoundsException outside 0..Count()-1.
  ComPtr<IHandbookField> Get(int32_t index) override;
  ComPtr<IHandbookField> FindByHandbookField(const std::string& name) override;
  ComPtr<IHandbookField> FindByLayerField(const std::string& name) override;
  void RemoveMappedFields() override;

  // A new list (IList of IHandbookField) of the fields, all or those `pick` accepts, in order.
  template <class Pick>
  ComPtr<IList> ListOf(Pick pick) {
    auto list = MakeCom<TArrayList>();
    for (auto& field : fields_)
      if (pick(*field)) list->Add(ComPtr<IUnknown>(field));
    return list;
  }
  ComPtr<IList> List() {
    return ListOf([](IHandbookField&) { return true; });
  }

 private:
  TLinkedFieldInfo* handler_;
  std::vector<ComPtr<IHandbookField>> fields_;
};

}  // namespace mv
