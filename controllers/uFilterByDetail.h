#pragma once
// The filter by detail fields: keeps only the rows of an open layer (the master) that have rows
// matching given conditions in its detail layers, nested to any depth (details of details).
//
// "Платформа.Слои.ДобавитьПолеПризнакФильтрации" (TAddFieldFilterSign): "Слой". Before the layer
//   opens, its data gets the integer field "FilterSign" (read-only, not required).
// "Платформа.Слои.ФильтрПоПолямДетали" (TSetLayerFilterByDetail): "Слой" (the master) and
//   "ПараметрыФильтрации" (a variables collection) required, "Кэш" (an IObjectCache) optional.
//   A master without "FilterSign" is left alone. Conditions: "$Filter.<field>" a value on a field
//   of the master, "$Filter.<detail field>" a nested collection for the detail that field (type
//   14) opens, holding "$Filter.<detail field>.<field>" values and so on down; "<name>.Ограничение"
//   the operation of a value (uDetailFieldFilterText.h). The rows of each detail path with
//   conditions are read once for all the masters: the detail opens with the context its parent
//   passes (variant 5), the master's natural-key values are carried down by grouping (into extra
//   read-only fields where a key is not linked), and a master stays when every path has a
//   matching row. The master's own conditions, and "FilterSign" = 1, filter the rest; rows
//   filtered out leave the master's data, whose filter is then off.
//   Without "Кэш" every call opens its details afresh. With it the detail layers and key mappings
//   are kept there ("КэшСлоев": name → layer; "КэшМаппинга": name → the pairs "<master key
//   field>=<detail field>"), named by the master's alias and the path, so a call for another
//   master never meets them; a kept detail is not read again, but the current masters' keys are
//   carried into it again.
//   Errors (EBaseException, "TSetLayerFilterByDetail: " in front): "Ошибка фильтрации по полям
//   детали: неизвестная операция: "<op>"", "... поле "<field>" в детализации не найдено", "... в
//   слое "<alias>" не найдено поле детализации "<field>"" (also for a nested collection under a
//   field the layer lacks), "... поле "<field>" слоя "<alias>" не является детализацией" (a
//   nested collection under a field that is no detail), "Фильтрация по полям динамической
//   детализации не поддерживается: имя детализации <field> , слой <alias>", "Не удалось создать
//   детализацию <field> слоя <alias>", "Ошибка получения детализации "<alias>": невозможно
//   создать поле "<field>" - некорректный тип!", and nesting deeper than 64 details. A failure
//   leaves "FilterSign" as far as it got; rows are removed only once every path is done.
// RegisterFilterByDetailControllers: registers the two, in this order, in "System.Controllers".
//
// Threads: the host thread; the instances keep nothing between or during calls.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetLayerFilterByDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddFieldFilterSign : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterFilterByDetailControllers();

}  // namespace mv
