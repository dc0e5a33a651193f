#pragma once
// Alerts: notices that screens collect while they work and read out later as one text, and the
// controller that shows a notice to the user. Registered in "System.Controllers" by the UI
// registration table.
//
//   TShowAlertController   "Платформа.Подсказки.ПоказатьПредупреждение": "Текст"; optional
//                          "Заголовок" (""), "Время" (milliseconds, 5000), "ВызватьОшибку"
//                          (false). Shows the text through ShowMessageViaHost. It also keeps the
//                          process-wide alert store (IAlertController), so the store lives as long
//                          as this registered controller.
//   TSaveAlertController   "Платформа.Подсказки.СохранитьТекст": "Текст"; optional "Контекст",
//                          "Источник" (both ""), "БезДублирования" (false): AddText.
//   TGetAlertController    "Платформа.Подсказки.ПолучитьТекст": optional "Контекст" (""),
//                          "Сбросить" (true): writes GetText into "Результат".
//   TFlushAlertController  "Платформа.Подсказки.СброситьКонтекст": "Контекст": FlushContext.
// The last three reach the store through the registered show controller; without it they raise
// EControllerNotRegistered.
//
// The store: per context (an empty name stands for "Default"), the entries in the order they
// came, each a text and its source. Threads: the GUI thread; the store is not locked.

#include <map>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kShowAlertName = "Платформа.Подсказки.ПоказатьПредупреждение";
inline constexpr const char* kDefaultAlertContext = "Default";

struct IAlertController : virtual IController {
  MV_INTERFACE("{D6808474-4C50-4A5E-A605-E1A7DF6CB34B}", IController);
  // Adds the text under the context. `withoutDuplicates`: nothing is added when the context
  // holds the same text from the same source (both compared ignoring case).
  virtual void AddText(const std::string& text, const std::string& context, bool withoutDuplicates,
                       const std::string& source) = 0;
  // The context's texts in order, joined by LF CR; "" for an unknown or empty context. `flush`
  // removes the context once its texts were read.
  virtual std::string GetText(const std::string& context, bool flush) = 0;
  // Removes the context and its texts.
  virtual void FlushContext(const std::string& context) = 0;
};

class TShowAlertController : public ComImplements<TBaseObject, IAlertController> {
 public:
  void Execute(IParamValues* params) override;
  void AddText(const std::string& text, const std::string& context, bool withoutDuplicates,
               const std::string& source) override;
  std::string GetText(const std::string& context, bool flush) override;
  void FlushContext(const std::string& context) override;

 private:
  struct TAlert {
    std::string text;
    std::string source;
  };
  std::map<std::string, std::vector<TAlert>> contexts_;
};

#define MV_ALERT_CONTROLLER(Name)                               \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_ALERT_CONTROLLER(TSaveAlertController)
MV_ALERT_CONTROLLER(TGetAlertController)
MV_ALERT_CONTROLLER(TFlushAlertController)

#undef MV_ALERT_CONTROLLER

}  // namespace mv
