#pragma once
// The type library "Layers": the automation contract of the library, its attributes as the
// registration writes them.

#include <string_view>

#include "platform/com/uGuid.h"

namespace mv::layers_tlb {

constexpr GUID LIBID = GuidLiteral("{EDE44E31-0ADA-415B-BD0B-A1D50B103652}");
constexpr std::string_view Name = "Layers";
constexpr std::string_view Version = "1.0";
constexpr std::string_view HelpString = "Marvesta Library";

}  // namespace mv::layers_tlb
