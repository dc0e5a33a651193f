#pragma once
// What the screen definition rows (views, styles, document-text element types) read alike: plain
// columns, kept child lists, kept references and names through them, and the writes a metadata
// row refuses. A row writes only into its record buffer; nothing reaches the database.
//
// Threads: the thread of the system entity manager. Errors: see each operation.

#include <string>

#include "engine/components/uDefinitionList.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

class TDefinitionRow : public ComImplements<TMetadataRow> {
 public:
  TDefinitionRow(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

 protected:
  void Write(const char* column, const Variant& value) { Set_AttributeValue(column, value); }

  // The kept list of the rows of `layer` whose `keyColumn` holds this row's "ИД"; read again
  // while that layer's list has changed since it was opened.
  ComPtr<IList> Children(ComPtr<IList>& cache, const char* layer, const char* keyColumn) {
    return ChildCollection(cache, layer, keyColumn);
  }

  // The kept row of `layer` that `column` refers to, as I (empty for a null or dangling
  // reference). A reference that stays empty raises EUnresolvRef (method `getter`) when the
  // column is required; a null `getter` never raises.
  template <class I>
  ComPtr<I> Reference(ComPtr<IUnknown>& cache, const char* column, const char* layer, const char* getter) {
    return QueryAs<I>(ResolveReference(cache, column, layer, I::IID, getter));
  }

  // `Get_Name` of what a reference answers; "" without one.
  template <class I>
  static std::string NameOf(const ComPtr<I>& target) {
    return target ? target->Get_Name() : std::string();
  }

  // What metadata rows cannot change: references and derived names.
  [[noreturn]] void RefuseWrite(const char* method) { throw ENotImplemented(ClassName(), "", method); }
};

}  // namespace mv
