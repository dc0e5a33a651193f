#pragma once
// In-memory definitions for parameters the panel's controllers make without a metadata row.
//
// TParamBaseDefImpl keeps every value of IParamBaseDef as a plain field, starting empty, zero,
// false and nil. It has no identifier (GetID gives 0, SetID does nothing), no restriction type
// (an empty text; the setter does nothing) and no handler connections (a new empty list each
// time) unless it was given a list of them. TParamBaseStyleDefImpl keeps a style's name and two texts likewise; its ID is 0.
//
// Seen as entities both are records without fields: every attribute reads Null and counts as
// null and absent, writing one does nothing, and there is no metadata object.
//
// Threads: the caller's. Errors: none.

#include <string>

#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

// The entity face of a record without fields.
template <class Base>
class TFieldlessEntity : public Base {
 public:
  Variant Get_AttributeValue(const std::string&) override { return Variant::Null(); }
  void Set_AttributeValue(const std::string&, const Variant&) override {}
  ComPtr<IUnknown> Get_Metadata() override { return {}; }
  bool IsNull(const std::string&) override { return true; }
  bool HasAttribute(const std::string&) override { return false; }
};

class TParamBaseStyleDefImpl : public TFieldlessEntity<ComImplements<TEventedObject, IParamBaseStyleDef>> {
 public:
  int32_t GetID() override { return 0; }
  std::string GetName() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  std::string GetEditStyle() override { return editStyle_; }
  void SetEditStyle(const std::string& style) override { editStyle_ = style; }
  std::string GetOptions() override { return options_; }
  void SetOptions(const std::string& options) override { options_ = options; }

 private:
  std::string name_, editStyle_, options_;
};

class TParamBaseDefImpl : public TFieldlessEntity<ComImplements<TEventedObject, IParamBaseDef>> {
 public:
  int32_t GetID() override { return 0; }
  void SetID(int32_t) override {}
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string GetName() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  Variant GetValue() override { return value_; }
  void SetValue(const Variant& value) override { value_ = value; }
  int32_t GetValueType() override { return valueType_; }
  void SetValueType(int32_t type) override { valueType_ = type; }
  int32_t GetLevel() override { return level_; }
  void SetLevel(int32_t level) override { level_ = level; }
  std::string GetMask() override { return mask_; }
  void SetMask(const std::string& mask) override { mask_ = mask; }
  bool GetEditable() override { return editable_; }
  void SetEditable(bool editable) override { editable_ = editable; }
  int32_t GetPosition() override { return position_; }
  void SetPosition(int32_t position) override { position_ = position; }
  bool GetEnabled() override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool GetVisible() override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  int32_t GetTag() override { return tag_; }
  void SetTag(int32_t tag) override { tag_ = tag; }
  std::string GetValueList() override { return valueList_; }
  void SetValueList(const std::string& list) override { valueList_ = list; }
  ComPtr<IParamBaseStyleDef> GetStyle() override { return style_; }
  void SetStyle(IParamBaseStyleDef* style) override { style_ = ComPtr<IParamBaseStyleDef>(style); }
  ComPtr<IList> GetHandlerDefs() override;
  // The handler connections the definition gives its parameters (nil: none).
  void SetHandlerDefs(ComPtr<IList> handlerDefs) { handlerDefs_ = std::move(handlerDefs); }
  std::string GetConstraintType() override { return {}; }
  void SetConstraintType(const std::string&) override {}

 private:
  ComPtr<IList> handlerDefs_;
  std::string caption_, name_, mask_, valueList_;
  Variant value_;
  int32_t valueType_ = 0, level_ = 0, position_ = 0, tag_ = 0;
  bool editable_ = false, enabled_ = false, visible_ = false;
  ComPtr<IParamBaseStyleDef> style_;
};

// A definition in memory holding every value of `source`, a style of its own with the source
// style's texts (when the source has a style) and the source's handler connections. Changing the
// copy leaves the source as it was, so a shared definition (a template) can be adjusted per use.
ComPtr<TParamBaseDefImpl> CopyParamBaseDef(IParamBaseDef& source);

}  // namespace mv
