// The declarations of the type library "Layers" against the contract the hosts and the second
// library were built with: entry order, member order and vtable slots, dispatch IDs, parameters,
// defaults, enumerations and co-classes.

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>

#include "com/uClassFactories.h"
#include "com/automation/uLayersTypeLibrary.h"

using namespace mv;
using namespace mv::layers_tlb;

namespace {

// The declared tables are read through lookup functions and compared with literal values, because
// callers built earlier depend on the exact numbers. MemberOf and ParamOf find an entry by name
// and throw if it is absent, which ends the test with the missing name instead of a null pointer.
// A member is looked up by name and kind together, since the get and the put of a property share
// their name. Some tests pin chosen literals, others walk the whole library for rules that must
// hold between entries, so a new declaration may need changes in both sorts.
const TMember& MemberOf(std::string_view itfName, std::string_view memberName, TMemberKind kind, size_t* index = nullptr) {
  const TInterface* itf = FindInterface(itfName);
  if (!itf) throw std::runtime_error("no interface " + std::string(itfName));
  for (size_t i = 0; i < itf->members.size(); ++i)
    if (itf->members[i].name == memberName && itf->members[i].kind == kind) {
      // This is the position in declaration order, the number VtableSlot expects; it is unrelated
      // to the dispatch ID.
      if (index) *index = i;
      return itf->members[i];
    }
  throw std::runtime_error("no member " + std::string(memberName));
}

// Looks among methods only, so the parameters of a property cannot be reached through it.
const TParam& ParamOf(std::string_view itfName, std::string_view memberName, std::string_view paramName) {
  for (const TParam& param : MemberOf(itfName, memberName, TMemberKind::Method).params)
    if (param.name == paramName) return param;
  throw std::runtime_error("no parameter " + std::string(paramName));
}

TEST(LayersTypeLibrary, EntriesComeInTheLibraryOrderAndEachIsDeclaredOnce) {
  // One set serves interfaces, enumerations and co-classes together, so a name used by two
  // different sorts of entry is caught as well as a plain duplicate.
  std::set<std::string_view> declared;
  for (const TInterface& itf : Interfaces()) EXPECT_TRUE(declared.insert(itf.name).second) << itf.name;
  for (const TEnumeration& enumeration : Enumerations()) EXPECT_TRUE(declared.insert(enumeration.name).second);
  for (const TCoClass& coClass : CoClasses()) EXPECT_TRUE(declared.insert(coClass.name).second);

  // The 30 entries are 16 interfaces, 4 enumerations and 10 co-classes. The size is asserted
  // fatally because positions up to 29 are read below.
  ASSERT_EQ(EntryOrder().size(), 30u);
  EXPECT_EQ(declared.size(), 30u);
  for (std::string_view entry : EntryOrder()) EXPECT_TRUE(declared.count(entry)) << entry;
  EXPECT_EQ(EntryOrder()[0], "ILayersMan");
  EXPECT_EQ(EntryOrder()[17], "ViewWafer");
  EXPECT_EQ(EntryOrder()[29], "LayerPainterOpts");
}

TEST(LayersTypeLibrary, InterfacesHaveTheirIdsAndMemberCounts) {
  const std::map<std::string_view, std::pair<GUID, size_t>> expected = {
      {"ILayersMan", {GuidLiteral("{A9E0BDB6-B729-44D0-8BFF-D24315E26536}"), 29}},
      {"IParamEventsHandler", {GuidLiteral("{CB82242C-F83D-48D7-A827-2F334ECF6A06}"), 6}},
      {"ILayer", {GuidLiteral("{59F0D5AF-91FF-4EFC-9F84-7BBB95FA3344}"), 59}},
      {"ILayerDescription", {GuidLiteral("{BD2A68AA-5AA6-4BD3-9E00-D10DFCD9E1D8}"), 11}},
      {"ILayerFieldsDescription", {GuidLiteral("{E5F66E59-AC4F-4223-B897-9768621729E5}"), 12}},
      {"IEnumStore", {GuidLiteral("{11BD2738-FC0D-4936-BDEA-2C23755B74FD}"), 5}},
      {"IspLayer", {GuidLiteral("{FF8BF1CA-4890-4738-B9BE-686142FDC27A}"), 8}},
      {"ILayerCustomizer", {GuidLiteral("{8315E718-56F9-4014-B0DC-E3474C8B331E}"), 5}},
      {"ILayerCalculator", {GuidLiteral("{F14637DC-8A53-4F33-8E8E-2632133B2972}"), 2}},
      {"IWordEventHandler", {GuidLiteral("{61EFF3B5-ADAD-4793-A7F5-B8B9CF177F6B}"), 1}},
      {"IAblParamEventsHandler", {GuidLiteral("{4274D90A-8399-4C32-A460-016D946DCEEA}"), 1}},
      {"ILayersMan_AutoObject", {GuidLiteral("{9EB1FE0D-A373-477C-8201-5B4AB303C742}"), 5}},
      {"ILayerRegister", {GuidLiteral("{A94A4C44-A653-488F-A51C-26D8A52C237F}"), 27}},
      {"ILayerBuffer", {GuidLiteral("{256CF76B-6D38-4DBA-A3BD-D682D1F575D3}"), 17}},
      {"ILayerPainter", {GuidLiteral("{0732D962-47EA-46E6-93CC-6A2C0EA743E2}"), 11}},
      {"ILayerPaintProps", {GuidLiteral("{021C23DF-3794-444B-97BF-71667EE6720A}"), 11}},
  };
  // Comparing the sizes catches an interface added without being listed here; the loop below
  // catches one that was removed or renamed.
  ASSERT_EQ(Interfaces().size(), expected.size());
  for (const auto& [name, idAndCount] : expected) {
    const TInterface* itf = FindInterface(name);
    ASSERT_TRUE(itf) << name;
    EXPECT_EQ(itf->iid, idAndCount.first) << name;
    EXPECT_EQ(itf->members.size(), idAndCount.second) << name;
  }
  EXPECT_EQ(FindInterface("ILayersMan")->helpString, "Dispatch interface for LayersMan Object");
}

TEST(LayersTypeLibrary, DispatchIdsAndVtableSlotsAreTwoFixedOrders) {
  struct Case {
    std::string_view itf, member;
    TMemberKind kind;
    int32_t dispid;
    size_t index;
    int slot;
  };
  // A slot is the position plus 7, as IUnknown takes three slots and IDispatch four: CreateLayer
  // is at position 7 and so in slot 14, though its dispatch ID is 1. InitPath is at position 0 but
  // in slot 13, because six inherited members come before it. Moving a declaration therefore
  // changes slots while the dispatch IDs stay.
  const Case cases[] = {
      {"ILayersMan", "CreateLayer", TMemberKind::Method, 1, 7, 14},
      {"ILayersMan", "GetLayerData", TMemberKind::Method, 2, 0, 7},
      {"ILayersMan", "Variables", TMemberKind::PropertyPut, 27, 27, 34},
      {"ILayer", "InnerObject", TMemberKind::PropertyGet, 13, 11, 18},
      {"ILayer", "Commit", TMemberKind::Method, 5, 12, 19},
      {"ILayer", "Rollback", TMemberKind::Method, 14, 13, 20},
      {"ILayer", "Attribute", TMemberKind::PropertyPut, 56, 58, 65},
      {"IAblParamEventsHandler", "InitPath", TMemberKind::Method, 7, 0, 13},
      {"ILayerRegister", "LayerData", TMemberKind::PropertyGet, 101, 0, 7},
      {"ILayerRegister", "BeginUpdates", TMemberKind::Method, 113, 11, 18},
      {"ILayerCustomizer", "HandbookCache", TMemberKind::PropertyGet, 6, 4, 11},
      {"ILayerBuffer", "SystemFields_Remove", TMemberKind::Method, 8, 10, 17},
      {"ILayerPainter", "Data", TMemberKind::PropertyGet, 3, 5, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.itf) + "." + std::string(c.member));
    size_t index = 0;
    // This call also fills index, which the two checks after it use, so it has to come first.
    EXPECT_EQ(MemberOf(c.itf, c.member, c.kind, &index).dispid, c.dispid);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(VtableSlot(*FindInterface(c.itf), index), c.slot);
  }
}

TEST(LayersTypeLibrary, ADispatchIdNamesOneMemberAndPutsPairWithTheirGets) {
  for (const TInterface& itf : Interfaces()) {
    std::map<int32_t, const TMember*> byDispid;
    for (const TMember& member : itf.members) {
      SCOPED_TRACE(std::string(itf.name) + "." + std::string(member.name));
      // When the ID is already taken, emplace keeps the earlier member and returns it, so the two
      // can be compared.
      auto [it, added] = byDispid.emplace(member.dispid, &member);
      if (!added) {
        const TMember& other = *it->second;
        EXPECT_EQ(other.name, member.name) << "dispatch ID " << member.dispid << " taken twice";
        // The one allowed sharing is a property's get and put, with the get declared before the
        // put.
        EXPECT_TRUE(other.kind == TMemberKind::PropertyGet && member.kind == TMemberKind::PropertyPut);
      }
      if (member.kind == TMemberKind::PropertyPut) {
        // A put without a matching get makes this lookup throw, so a write-only property fails the
        // test.
        const TMember& get = MemberOf(itf.name, member.name, TMemberKind::PropertyGet);
        // The put takes the get's parameters plus the new value: with one index the get has one
        // parameter and the put two. The fatal check also guarantees that back() below has an
        // element.
        ASSERT_EQ(member.params.size(), get.params.size() + 1);
        EXPECT_TRUE(member.params.back().name.empty()) << "the new value has no name";
        EXPECT_EQ(member.params.back().type, get.result);
        EXPECT_TRUE(member.result.empty());
      }
    }
  }
}

TEST(LayersTypeLibrary, EveryTypeIsBuiltInOrDeclaredHereOrInAReferencedLibrary) {
  // The built-in types and those of referenced libraries are listed by hand, so a member using
  // another foreign type needs its name added here.
  std::set<std::string_view> known = {"BSTR", "VARIANT", "VARIANT_BOOL", "long", "unsigned long", "int", "short",
                                      "char", "IDispatch", "IUnknown", "IParam", "IStrings", "IStaticSet"};
  // The library's own names are collected before the members are checked, since a member may use a
  // type declared further down.
  for (const TInterface& itf : Interfaces()) known.insert(itf.name);
  for (const TEnumeration& enumeration : Enumerations()) known.insert(enumeration.name);
  for (const TInterface& itf : Interfaces()) {
    EXPECT_TRUE(known.count(itf.base)) << itf.name;
    for (const TMember& member : itf.members) {
      // An empty result means the member returns nothing, so there is no type to look up.
      if (!member.result.empty()) {
        EXPECT_TRUE(known.count(member.result)) << itf.name << "." << member.name;
      }
      for (const TParam& param : member.params)
        EXPECT_TRUE(known.count(param.type)) << itf.name << "." << member.name << "(" << param.name << ")";
    }
  }
}

TEST(LayersTypeLibrary, OmittedArgumentsGetTheDeclaredDefaultOrTheMissingVariant) {
  // The Variants are compared with their type, so the default must be a 32-bit integer or a
  // boolean as written here, not just an equal number.
  EXPECT_EQ(OmittedArgument(ParamOf("ILayerBuffer", "ClearFields", "AllRecords")), Variant(int32_t{2}));
  EXPECT_EQ(OmittedArgument(ParamOf("ILayerBuffer", "ClearFields", "Revert")), Variant(false));
  EXPECT_EQ(OmittedArgument(ParamOf("ILayer", "HasChangedDetails", "RecordID")), Variant(int32_t{-1}));
  EXPECT_EQ(OmittedArgument(ParamOf("ILayer", "LocateForBuffer", "LocateOptions")), Variant(int32_t{1}));
  EXPECT_EQ(OmittedArgument(ParamOf("ILayerDescription", "GetNaturalKeyStoreList", "InclCaptionContext")),
            Variant(false));
  EXPECT_EQ(OmittedArgument(ParamOf("ILayer", "ControlLayerData", "ShowForm")), Variant(int32_t{0}));

  // An optional parameter without a declared default is passed as the missing argument, an error
  // Variant holding DISP_E_PARAMNOTFOUND. The called method can thus tell an omitted value from a
  // real one.
  const TParam& showParams = ParamOf("ILayersMan", "SetLayerLog", "ShowParams");
  EXPECT_TRUE(showParams.IsOptional());
  const Variant omitted = OmittedArgument(showParams);
  EXPECT_TRUE(omitted.IsMissing());
  EXPECT_EQ(omitted.AsError(), DISP_E_PARAMNOTFOUND);

  EXPECT_FALSE(ParamOf("ILayersMan", "SetLayerLog", "Level").IsOptional());
  const TParam& found = ParamOf("ILayer", "GetHandbookForRecord", "Found");
  // The flags are compared as a whole, so a further flag on the parameter fails the test too.
  // OpenText below is passed both ways but is not optional.
  EXPECT_EQ(found.flags, uint32_t{kOptional | kInOut});
  EXPECT_EQ(ParamOf("IParamEventsHandler", "OnGetValue", "OpenText").flags, uint32_t{kInOut});
}

TEST(LayersTypeLibrary, EnumerationsHoldTheirConstants) {
  // The operator [] yields 0 for a missing constant. The single constants checked below are all
  // nonzero, so a missing one still fails, and the error codes, which contain a 0, are compared as
  // a complete map.
  std::map<std::string, std::map<std::string, int32_t>> values;
  for (const TEnumeration& enumeration : Enumerations())
    for (const TEnumValue& value : enumeration.values) values[std::string(enumeration.name)][std::string(value.name)] = value.value;
  EXPECT_EQ(values["ILayersMan_ErrorCodes"],
            (std::map<std::string, int32_t>{{"lmOK", 0}, {"lmNoWorkplace", 1}, {"lmNoManager", 2},
                                            {"lmWrongLogin", 3}, {"lmWrongDatabase", 4}, {"lmLoginFailed", 5}}));
  // The values are signed 32-bit numbers, hence the minus signs; the two options differ by one and
  // must not be swapped.
  EXPECT_EQ(values["LayerPainterOpts"]["lpAllRecords"], -16711681);
  EXPECT_EQ(values["LayerPainterOpts"]["lpGridTitle"], -16711682);
  EXPECT_EQ(values["LayerDataAction"]["laDelete"], 3);
  EXPECT_EQ(values["THandlerTypeX"]["txhClearParams"], 1);
}

TEST(LayersTypeLibrary, CoClassesNameDeclaredDefaultInterfacesAndTheServedClassesAreAmongThem) {
  EXPECT_EQ(CoClasses().size(), 10u);
  // IHostSection is exempt because this library does not declare it; the other default interfaces
  // must be found here.
  for (const TCoClass& coClass : CoClasses())
    if (coClass.defaultInterface != "IHostSection") {
      EXPECT_TRUE(FindInterface(coClass.defaultInterface)) << coClass.name;
    }

  for (const TServerClass& served : ServerClasses()) {
    // Script libraries and plain objects are served without a co-class, so for them the lookup
    // must find nothing, and the loop goes on before the checks meant for described classes.
    if (served.kind == TFactoryKind::ScriptLibrary || served.kind == TFactoryKind::PlainObject) {
      EXPECT_FALSE(FindCoClass(served.clsid)) << served.name << ": no type library describes it";
      continue;
    }
    const TCoClass* coClass = FindCoClass(served.clsid);
    ASSERT_TRUE(coClass) << served.name;
    // The class is found by its CLSID, so comparing the names shows that the factory table and the
    // type library mean the same class by that ID.
    EXPECT_EQ(coClass->name, served.name);
  }
  EXPECT_EQ(FindCoClass(GuidLiteral("{FDEE601E-C3DE-4E55-AAD8-22C664FE12DC}"))->helpString,
            "LayersMan Object (obsolete)");
}

}  // namespace
