/*
 * Puts the Base64 coder within reach of scripts. A static registration offers the library by name
 * and class ID, the declarations give the engine the callable names with their numbers, and every
 * script call then comes in as a class number and a member number. A call with class 0 creates a
 * coder and returns it; calls on that coder come back under the coder's class, with the coder
 * taken from the call context. The library itself keeps no coder.
 */
#include "com/uEncodingImpl.h"

#include "com/uEncodingHelper.h"
#include "com/uScriptLibraryFactories.h"

namespace mv {

namespace {

const TScriptLibraryRegistration registration{"Encoding", GuidLiteral("{2158BA57-6E2C-4846-ABA7-1BDA10A4C4C7}"),
                                              CreateScriptLibrary<TEncodingImpl>};

enum TCoderMember : int32_t { cmEncodeStream = 1, cmDecodeStream, cmEncodeString, cmDecodeString };

}  // namespace

void TEncodingImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  // The number after each method name is the member ID that InvokeMember switches on, so the two
  // must change together. "Кодировщик" itself is member 1 of the globals and returns class 1110.
  declare.Globals()
      .Method("Кодировщик", 1, kCoderClass)
      .Class("Кодировщик", kCoderClass)
      .Method("КодироватьПоток", cmEncodeStream, atcAny, 2, 2)
      .Param("Источник", atcObject)
      .Param("Приемник", atcObject)
      .Method("ДекодироватьПоток", cmDecodeStream, atcAny, 2, 2)
      .Param("Источник", atcObject)
      .Param("Приемник", atcObject)
      .Method("КодироватьСтроку", cmEncodeString, atcString, 1, 1)
      .Param("Источник", atcString)
      .Method("ДекодироватьСтроку", cmDecodeString, atcString, 1, 1)
      .Param("Источник", atcString);
}

bool TEncodingImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  if (classId == 0) {
    if (memberId != 1) return false;
    context.SetResultVariant(Variant(MakeCom<TEncodingHelper>().As<IEncodingHelper>()));
    return true;
  }
  if (classId != kCoderClass) return false;
  // Every member ID of the coder counts as served; those it does not have do nothing.
  auto coder = SelfAs<IEncodingHelper>(context);
  switch (memberId) {
    case cmEncodeStream:
    case cmDecodeStream: {
      // Both casts come before any coding, so a wrong argument leaves both streams untouched. The
      // target is cast first: when neither object is a stream, the error raised is the one for the
      // second argument.
      auto target = CastOrRaise<IStream>(context.ArgObject(1));
      auto source = CastOrRaise<IStream>(context.ArgObject(0));
      if (memberId == cmEncodeStream)
        coder->EncodeStream(source.Get(), target.Get());
      else
        coder->DecodeStream(source.Get(), target.Get());
      break;
    }
    case cmEncodeString:
      context.SetResultStr(coder->EncodeString(context.ArgStr(0)));
      break;
    case cmDecodeString:
      context.SetResultStr(coder->DecodeString(context.ArgStr(0)));
      break;
  }
  return true;
}

}  // namespace mv
