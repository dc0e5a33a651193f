#pragma once
// The vocabulary of the script library "CoreBase": its global functions and classes as it
// declares them to the script engine, and the calls of their members.
//
// The classes wrap the engine's own objects: iterators (IIterator, IListIterator), collections
// and lists (IList: every collection of the system is a list), maps by object and by string key
// (IObjectMap, IStringKeyMap), entities (IEntity), the way from an automation object to the engine
// object (ILayerImplementator), the events of an evented object (IConnectionPoints) and the
// process's contextual properties (IContextualProperties). Scalars that scripts put into
// collections and maps are boxed there (PackValue) and come back as the scalars they were.
//
// Threads: the thread the engine calls the library on; nothing is shared between calls.
// Errors: exceptions (EBaseException and the platform's own) with Russian messages; a self or an
// argument that does not answer the interface its class wraps raises EComError E_NOINTERFACE.

#include <cstdint>

#include "com/uScriptDeclarations.h"
#include "platform/host/uAblScriptLibraryItf.h"

namespace mv::corebase {

constexpr uint16_t kLibraryId = 20000;

// Class IDs; other libraries name them as kLibraryId × 65536 + ID.
enum TClassId : uint16_t {
  clsImplementator = 1040,       // "ИмплементаторПроизвольногоОбъекта"
  clsObjectExtensions = 1050,    // "РасширенияОбъекта"
  clsIterator = 2010,            // "Итератор"
  clsListIterator = 2011,        // "ИтераторСписка"
  clsCollection = 2020,          // "Коллекция"
  clsList = 2021,                // "Список"
  clsObjectMap = 2030,           // "КартаОбъектов"
  clsStringKeyMap = 2040,        // "КартаОбъектовПоСтроковымКлючам"
  clsStringIterator = 2041,      // "ИтераторПоСтрокам"
  clsContextualConstants = 2050, // "КонтекстнозависимыеКонстанты"
  clsEntity = 3010,              // "Сущность"
};

// Declares the global functions, then every class with its members and their parameters.
// Raises on the first declaration the engine refuses.
void DeclareTypes(TScriptDeclarations& declare);

// Performs the call of member `memberId` of class `classId` (0: a global function) with
// `argCount` arguments; false for a class or member it does not know. The caller has checked
// that the call has an object (a non-zero class ID).
bool Invoke(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount);
// Performs an assignment to a writable member ("Атрибут" of "Сущность"); false for any other.
bool InvokeSet(IScriptCallContext& context, int32_t memberId, uint16_t classId);

}  // namespace mv::corebase
