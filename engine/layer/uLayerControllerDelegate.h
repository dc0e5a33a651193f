#pragma once
// The delegates a layer gives its events (see uLayerEvents.h).
//
// TLayerControllerDelegate adds "Слой" (the layer) and "$EventName" to every call. When the
// layer's log level reaches the delegate's threshold it logs "Событие датасета " and the event
// name; otherwise it marks the call with "$Платформа.DisableLog" so that the listeners' calls
// are not logged either. The delegate holds its layer without a reference (the layer owns it).
//
// TCanModifyFieldDelegate answers "may this field of this record be edited" for
// "МожноРедактироватьПоле" as the conjunction of its listeners' answers, and gathers their hints;
// the layer keeps it as ICanModifyFieldDelegate to ask it directly.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

// A question about editing a field, which listeners of "МожноРедактироватьПоле" (lock
// controllers) answer directly instead of through a parameter collection: whether the field of
// the layer's record (the current one when `isCurrentRecord`) may be modified.
struct ICanModifyField : virtual IController {
  MV_INTERFACE("{56DBA908-22E1-4BA9-B452-29FC8EE4ADCE}", IController);
  virtual bool CanModifyField(ILayer* layer, const std::string& fieldName, bool isCurrentRecord) = 0;
};

// Why a field may not be edited, for the user: listeners of "МожноРедактироватьПоле" that can
// tell (lock controllers) answer it; an empty text when they have nothing to say.
struct ICanModifyFieldHint : virtual IController {
  MV_INTERFACE("{BE197A73-89E9-4B69-B00B-6F0A7C0F9D83}", IController);
  virtual std::string GetFieldLockHint(ILayer* layer, const std::string& fieldName) = 0;
};

// The layer's delegate of "МожноРедактироватьПоле" as the layer keeps it (its lock object): the
// listeners' joined answer and hints.
struct ICanModifyFieldDelegate : virtual IController {
  MV_INTERFACE("{BCF693E9-EEC3-480B-8265-FC3D82C1EA69}", IController);
  virtual bool CanModify(ILayer* layer, const std::string& fieldName, bool isCurrentRecord) = 0;
  virtual std::string GetHint(ILayer* layer, const std::string& fieldName) = 0;
};

class TLayerControllerDelegate : public ComImplements<TControllerDelegate> {
 public:
  // `logName`: the name the layer's log level is kept under (its alias).
  TLayerControllerDelegate(std::string eventName, ILayer* layer, int32_t logThreshold, std::string logName);

  void Perform(IParamValues* params) override;
  // The dataset callbacks: a new collection with "Слой" only, or with "Слой", "Данные",
  // "ИндексЗаписи" and "КоличествоЗаписей".
  void FireForLayer();
  void FireForRecords(int64_t data, int32_t recordIndex, int32_t recordCount);

 protected:
  ILayer* Layer() const { return layer_; }
  // Whether the layer's log level reaches `threshold`.
  bool LogReaches(int32_t threshold) const;

 private:
  ILayer* layer_;
  int32_t logThreshold_;
  std::string logName_;
};

class TCanModifyFieldDelegate : public ComImplements<TLayerControllerDelegate, ICanModifyFieldDelegate> {
 public:
  using ComImplements::ComImplements;
  // Reads "ИмяПоля" and "ЭтоТекущаяЗапись", writes the answer into "Результат".
  void Perform(IParamValues* params) override;
  void Execute(IParamValues* params) override { Perform(params); }
  // True when disabled or without listeners. ICanModifyField listeners are asked while the
  // answer is true; the others always run (with "Слой", "ИмяПоля", "ЭтоТекущаяЗапись") and a
  // "Результат" they leave joins the answer.
  bool CanModify(ILayer* layer, const std::string& fieldName, bool isCurrentRecord) override;
  // The trimmed non-empty hints of the ICanModifyFieldHint listeners, in listener order, one per
  // line (CR LF between them); empty when disabled. Other listeners are not asked.
  std::string GetHint(ILayer* layer, const std::string& fieldName) override;
};

}  // namespace mv
