#pragma once
// One record of a small dataset wired to a linked-field handler the way a layer customizer
// wires it: a change of the main field fills the linked fields, a change of any other field
// recalculates the main field.

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/fields/uLinkedFieldInfo.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::testing {

class LinkedRecord {
 public:
  LinkedRecord(ComPtr<ILinkedFieldHandler> handler, std::initializer_list<std::pair<const char*, FieldType>> fields)
      : handler_(std::move(handler)) {
    for (const auto& [name, type] : fields) {
      TField& field = data_.AddField(name, type, type == FieldType::String ? 100 : 0);
      field.OnChange = [this](TField& changed) {
        if (handler_->IsMainField(changed.FieldName()))
          handler_->FillCurrentRecord(data_);
        else
          handler_->FieldChanged(data_, changed.FieldName());
      };
    }
    data_.Open();
    data_.Append();
  }

  // Writes a field as a user would (an empty text makes it null).
  void Type(const std::string& field, const std::string& text) {
    if (data_.State() == DataSetState::Browse) data_.Edit();
    if (text.empty())
      data_.FieldByName(field).Clear();
    else
      data_.FieldByName(field).SetText(text);
  }
  // Writes a field without notifying the handler.
  void Preset(const std::string& field, const std::string& text) {
    data_.DisableEvents(SetEvents::FieldChanges);
    Type(field, text);
    data_.EnableEvents(SetEvents::FieldChanges);
  }
  std::string Text(const std::string& field) const { return data_.FieldByName(field).Text(); }
  TStaticSet& Data() { return data_; }

 private:
  ComPtr<ILinkedFieldHandler> handler_;
  TStaticSet data_;
};

}  // namespace mv::testing
