#pragma once
// The layer cell painter's class "TLayerPainter" in the object factory (ui/layer/paint), and the
// lock conditions of the layer painter, registered as singletons in "System.Controllers": each
// asks the layer through one of its permission events (answered by the layer's own lock, state
// and rights handlers) and writes the opposite into the caller's "Результат" (true: blocked).
//
//   "Платформа.Покраски.ПроверкаБлокировкиНаРедактирование"  "Слой", "Поле" (the handle of the
//       cell's dataset field): fires "МожноРедактироватьПоле" with "Слой" and "ИмяПоля", reads "Результат"
//   "Платформа.Покраски.ПроверкаБлокировкиНаУдаление"  "Слой": fires "МожноУдалить", reads "УдалениеРазрешено"
//   "Платформа.Покраски.ПроверкаБлокировкиНаВставку"   "Слой": fires "МожноВставить", reads "ВставкаРазрешена"
//
// "Результат" is false before the layer is asked and stays false when no answer comes back; the
// event gets a collection of its own, so only the answer named above counts.
// Threads: the painter's. Errors: a missing parameter raises the platform's missing-parameter
// error, a "Слой" that is no layer or a "Поле" that is no field EIllegalArgumentException; what
// the layer's handlers raise passes to the painter.

namespace mv {

inline constexpr const char* kCellEditBlockedController = "Платформа.Покраски.ПроверкаБлокировкиНаРедактирование";
inline constexpr const char* kRecordDeleteBlockedController = "Платформа.Покраски.ПроверкаБлокировкиНаУдаление";
inline constexpr const char* kRecordInsertBlockedController = "Платформа.Покраски.ПроверкаБлокировкиНаВставку";

void RegisterPainterControllers();

}  // namespace mv
