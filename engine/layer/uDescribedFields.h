#pragma once
// TDescribedFields: what the customizer asks of a layer's field descriptions on every field
// write (is the field described, its type and role, are its values checked), kept per asked
// name.
//
// The lists of shown rows with a default value and of generated-ID fields, read before every
// post and new record, are kept the same way.
//
// An answer is that of the first shown description row whose name matches without regard to
// case. Answers are kept while the description counts no change of its rows and its store's
// version stays (IFieldsDescriptionChanges), and dropped when either moves or another
// description is asked about. A description that counts no changes, or whose dataset holds its
// notifications back or has them switched off, has its rows read at every question.
// Threads: the layer's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layer/uFieldsRowsStamp.h"
#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

class TDescribedFields {
 public:
  struct Field {
    std::string name;  // as the description spells it
    int32_t type = 0;
    int32_t role = 0;
    bool validates = false;
  };

  // A shown row with a non-empty default value.
  struct Default {
    std::string fieldName;
    int32_t type = 0;
    std::string text;
  };
  // A shown row of a generated-ID field.
  struct Generated {
    std::string fieldName;
    std::string generator;  // as the row gives it, possibly empty
  };
  using Defaults = std::shared_ptr<const std::vector<Default>>;
  using GeneratedList = std::shared_ptr<const std::vector<Generated>>;

  // The described field of that name in `fields`; nullptr when there is none (or no description,
  // or it lacks one of the columns read). Valid until the next call.
  const Field* Find(const ComPtr<ILayerFieldsDescription>& fields, const std::string& fieldName);
  // The rows with defaults and the generated-ID fields in row order; empty without a description
  // or one of the columns read. The list held stays as it is while its holder walks it.
  Defaults DefaultValues(const ComPtr<ILayerFieldsDescription>& fields);
  GeneratedList GeneratedFields(const ComPtr<ILayerFieldsDescription>& fields);
  // Lets go of the description, which may then go.
  void Forget();

 private:
  void Watch(const ComPtr<ILayerFieldsDescription>& fields);
  // Whether the kept answers may be used (and kept) now; drops them when the rows changed.
  bool KeptAnswersHold(TStaticSet& rows);
  // The kept list, read once while the answers hold, or read afresh at every call otherwise.
  template <class List, class Read>
  List KeptList(const ComPtr<ILayerFieldsDescription>& fields, List& kept, Read read);
  static std::optional<Field> ReadRow(TStaticSet& rows, const std::string& fieldName);
  static std::vector<Default> ReadDefaults(TStaticSet& rows);
  static std::vector<Generated> ReadGenerated(TStaticSet& rows);

  ComPtr<ILayerFieldsDescription> watched_;
  ComPtr<IFieldsDescriptionChanges> changes_;  // empty: the description counts no changes
  TFieldsRowsStamp answeredAt_;
  std::unordered_map<std::string, std::optional<Field>> answers_;
  std::optional<Field> unkept_;  // the last answer read without keeping it
  Defaults defaults_;
  GeneratedList generated_;
};

}  // namespace mv
