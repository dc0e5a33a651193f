#pragma once
// TCanModifyFieldController: may this field of this record be modified, and what do the locks
// concerning the field say about it? One instance per layer under a lock schema, listening to the
// layer's "МожноРедактироватьПоле" (the layer's edit delegate asks it directly through
// ICanModifyField and ICanModifyFieldHint); one registered instance without an aspect,
// "Платформа.Блокировки.ОбработкаМодификацииПоля", used through Execute with explicit parameters.
//
// The decision: yes while the layer or the main layer is closed, and for a field the layer
// description does not know (except on the current record of an inserting dataset). Otherwise
// the field's character in the record's hidden text "LockCacheField" ("X" undecided, "E" yes,
// "D" no, at the field's 1-based number in the description); an undecided field is decided by a
// TCanModifyFieldLockVisitor walk (uLockChecks.h) and kept, written into the record when the
// dataset is not editing it and is not empty. The current record of an inserting dataset is
// decided afresh at every check. Like the lock states, the text carries the schema's revision
// mark: a text of another length (written for another field list) or revision is restarted
// from "X", never read or written past. Both hidden fields must exist
// (the dataset's field-not-found error otherwise); TAfterCustomizeLayerController adds them.
//
// Threads: the host thread.

#include <string>
#include <unordered_map>

#include "engine/layer/uLayerControllerDelegate.h"
#include "engine/layer/uLockItf.h"
#include "workflow/locks/uLockSchema.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kFieldLockCacheField = "LockCacheField";
inline constexpr const char* kCanModifyFieldEvent = "МожноРедактироватьПоле";

class TCanModifyFieldController : public ComImplements<TBaseObject, ICanModifyField, ICanModifyFieldHint> {
 public:
  // `aspect`: the layer's lock aspect, whose properties "Модель" (ILockSchema), "Путь" (a string
  // value object) and "ГлавныйСлой" hold the schema, the layer's path and the main layer; none
  // for the registered instance.
  explicit TCanModifyFieldController(ComPtr<IObjectPropsAccessor> aspect = {}) : aspect_(std::move(aspect)) {}

  // Requires "Слой", "ИмяПоля", "Модель", "Путь" and "ГлавныйСлой"; reads "ЭтоТекущаяЗапись";
  // writes the decision into "Результат".
  void Execute(IParamValues* params) override;
  // The decision with the aspect's schema and path (read once) and its current main layer; yes
  // without an aspect.
  bool CanModifyField(ILayer* layer, const std::string& fieldName, bool isCurrentRecord) override;
  // CollectLockHints over the aspect's schema, path and main layer; empty without an aspect.
  std::string GetFieldLockHint(ILayer* layer, const std::string& fieldName) override;

 private:
  // The 1-based numbers of the description's fields, by name, and how many fields it has.
  struct FieldNumbers {
    std::unordered_map<std::string, size_t> numbers;
    size_t count = 0;
  };
  // Where a hidden field was found last, so that a check of every painted cell does not look it
  // up by name again while the dataset still holds that very field at that place.
  struct FieldPlace {
    const TStaticSet* dataset = nullptr;
    int index = -1;
    const TField* field = nullptr;
  };
  static TField& HiddenField(TStaticSet& data, const char* name, FieldPlace& place);
  // The cache mark of the schema; the aspect's schema's mark is kept until its revision changes.
  std::string MarkOf(ILockSchema& schema);
  bool Decide(ILayer* layer, const std::string& fieldName, bool isCurrentRecord, ILayer* mainLayer,
              const std::string& path, ILockSchema& schema);
  bool DecideUncached(ILayer* layer, const std::string& fieldName, bool isCurrentRecord, ILayer* mainLayer,
                      const std::string& path, ILockSchema& schema);
  FieldNumbers& NumbersFor(ILayer& layer);
  // Reads the schema and the path from the aspect on first need; false without an aspect.
  bool ReadAspect();
  ComPtr<ILayer> AspectMainLayer();

  ComPtr<IObjectPropsAccessor> aspect_;
  ComPtr<ILockSchema> schema_;
  std::string path_;
  bool aspectRead_ = false;
  // Per layer alias: one for a per-layer instance, one per layer the registered instance met.
  std::unordered_map<std::string, FieldNumbers> numbers_;
  FieldNumbers aspectNumbers_;
  FieldPlace statesPlace_, answersPlace_;
  ComPtr<ILockSchemaRevision> revision_;
  int64_t markRevision_ = 0;
  std::string mark_;
};

}  // namespace mv
