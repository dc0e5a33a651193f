#pragma once
// The script library "Import" (ID 20011, created by class name "Import"): read access to the
// import-scheme metadata and denormalized entities for import scripts (uImportHelper.h,
// uDenormalizedEntity.h). Nothing is assignable.
//
//   global  1 "Импорт"(): a new helper (class 1211)
//   1210 "ДенормализованнаяСущность", parent "Сущность" (CoreBase 3010): "ДобавитьСущность"
//        (detail name, layer); the members of "Сущность" read it by paths
//   1211 "Импорт": a new denormalized entity, the schemes and document parities (lists), a
//        scheme or document parity by name (nil for an unknown name)
//   1212 "СхемаИмпорта": ИД, name, its parities and its entries (lists)
//   1213 "СоответствиеВСхеме": ИД, parity ИД and name, may-update, may-insert, order, the parity
//   1214 "Соответствие": members 1-4 and 6-9 common to document and area parities
//   1215 "СоответствиеДокументов", parent 1214: name, target and source alias (10, 20, 30)
//   1216 "СоответствиеОбластейДокументов", parent 1214: header ИД, target and source path,
//        source substitute, source filter (10 to 50)
//   1217 "СоответствиеПолей": ИД, parity ИД, target field, value, key (0 or 1)
// A member a class inherits is passed on, when the engine calls it on the derived class, to a
// new instance of the library that declares it, created through the host's class registry by
// class ID: "Сущность" members to "CoreBase", "Соответствие" members to "Import"; an object
// there that is no script library takes the call without effect.
// An object of the wrong kind raises the cast error; errors of the definitions reach the script.

#include "com/uCoreBaseImpl.h"

namespace mv {

class TImportImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20011;
  static constexpr GUID kClassId = GuidLiteral("{E16929FF-683F-4643-835C-07E359F138BF}");
  enum TClassId : uint16_t {
    clsDenormalizedEntity = 1210,
    clsImport = 1211,
    clsImportScheme = 1212,
    clsParityInScheme = 1213,
    clsParity = 1214,
    clsDocsParity = 1215,
    clsDocAreaParity = 1216,
    clsFieldsMapping = 1217,
  };

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;

 private:
  // The own members of the derived parities; false for the inherited ones.
  static bool InvokeDocsParity(IScriptCallContext& context, int32_t memberId);
  static bool InvokeDocAreaParity(IScriptCallContext& context, int32_t memberId);
};

}  // namespace mv
