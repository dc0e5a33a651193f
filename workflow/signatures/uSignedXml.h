#pragma once
// The XML text a document's signature covers: the document's record exported by the
// synchronization manager, without the attributes the exclusion list names
// ("Платформа.ПоляИсключенияЭЦП"), and, before a stored signature is checked, with its attributes
// put in the order of the stored text so that a mere change of order does not break it.
//
// Texts are held as the exchange formats them (FormatXMLDocument: UTF-8 inside, under a
// "windows-1251" declaration) and read as that UTF-8, with the system's hardened XML reader (no document type, so no entity and no
// external file or network address is ever reached) and capped at kMaxSignedXmlBytes; more is
// refused with EXmlRefused before it is parsed.
//
// Threads: the caller's. Errors: EXmlRefused for a text refused; EBaseException else.

#include <cstddef>
#include <set>
#include <string>

#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uXmlDocument.h"

namespace mv {

inline constexpr size_t kMaxSignedXmlBytes = 16 << 20;
inline constexpr const char* kDefaultSignatureExclusions =
    "DocStateRef,ID,FUID,SenderRecordID,CryptoStatus,ВерсияСинхронизатора,Internal_NullFields,AcceptDate,RejectDate,"
    "NaturalKey";

using TAttributeNames = std::set<std::string, TextLessNoCase>;

// "Платформа.ПоляИсключенияЭЦП" of the system properties, else the default above.
TAttributeNames SignatureExclusions();
// Removes every attribute of those names anywhere in the document.
void RemoveExcludedAttributes(TXmlDocument& document, const TAttributeNames& excluded);
// The text a signature covers: the document serialised as the exchange writes it.
std::string SignedTextOf(TXmlDocument& document);
// The fresh text with the i-th "Объект" element's attributes in the order of the stored text's
// i-th "Объект", an excluded attribute only the stored text has taken over with its value, and
// the stored root's "ВерсияСинхронизатора".
std::string AlignSignedXml(const std::string& fresh, const std::string& stored, const TAttributeNames& excluded);

}  // namespace mv
