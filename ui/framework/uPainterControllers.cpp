/*
 * Answers whether editing a cell, deleting a record or inserting one is blocked, by putting the
 * matching permission question to the layer. One base class does the asking, and the three
 * conditions differ just in the event, the answer's name and whether a field is named.
 * Registration also brings in the layer painter.
 */
#include "ui/framework/uPainterControllers.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/paint/uLayerPainter.h"

namespace mv {

namespace {

constexpr const char* kResult = "Результат";

// Asks the layer one permission event and answers its negation in "Результат". The cell
// condition names the cell's field in its question.
class TLockConditionController : public ComImplements<TBaseObject, IController> {
 public:
  // The names are kept as bare pointers, so they must outlive the controller; the classes below
  // pass literals and a constant.
  TLockConditionController(const char* eventName, const char* answerName, bool asksField)
      : eventName_(eventName), answerName_(answerName), asksField_(asksField) {}

  void Execute(IParamValues* params) override {
    if (asksField_)
      CheckRequiredParams(ClassName(), params, {"Слой", "Поле"});
    else
      CheckRequiredParams(ClassName(), params, {"Слой"});
    params->Set_Value(kResult, false);
    ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
    // The cell condition's answer has the same name as the caller's result. In a shared collection
    // the false written above would pass for an answer and be turned into true, blocking a cell
    // nobody had ruled on.
    auto question = MakeCom<TParamValues>();
    question->Set_Value("Слой", Variant(layer));
    if (asksField_) question->Set_Value("ИмяПоля", RequiredFieldParam(ClassName(), params).FieldName());
    layer->Get_ConnectionPoints()->FireEvent(eventName_, question.Get());
    // The answer is read as soon as FireEvent returns, so a handler must have written it by then.
    // Allowed (true) becomes not blocked (false).
    if (question->HasValue(answerName_)) params->Set_Value(kResult, !question->Get_AsBoolean(answerName_));
  }

 private:
  const char* eventName_;
  const char* answerName_;
  bool asksField_;
};

class TIfCellEditBlockedController : public ComImplements<TLockConditionController> {
 public:
  TIfCellEditBlockedController() : ComImplements("МожноРедактироватьПоле", kResult, true) {}
};

class TIfRecordDeleteBlockedController : public ComImplements<TLockConditionController> {
 public:
  TIfRecordDeleteBlockedController() : ComImplements("МожноУдалить", "УдалениеРазрешено", false) {}
};

class TIfRecordInsertBlockedController : public ComImplements<TLockConditionController> {
 public:
  TIfRecordInsertBlockedController() : ComImplements("МожноВставить", "ВставкаРазрешена", false) {}
};

}  // namespace

void RegisterPainterControllers() {
  RegisterLayerPainter();
  // One instance serves all callers of a name; its fields are set just in the constructor, so
  // calls leave nothing behind in it.
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance(kCellEditBlockedController, ComPtr<IController>(MakeCom<TIfCellEditBlockedController>()));
  registrator->RegisterInstance(kRecordDeleteBlockedController,
                                ComPtr<IController>(MakeCom<TIfRecordDeleteBlockedController>()));
  registrator->RegisterInstance(kRecordInsertBlockedController,
                                ComPtr<IController>(MakeCom<TIfRecordInsertBlockedController>()));
}

}  // namespace mv
