#pragma once
// The current user's crypto parameters (what the signing server's SetCryptoParams takes), kept in
// the project's settings registry: the value of the user's own node below kCryptoParamsNode (the
// node named by the login), else the value of that node itself. Empty when none is set.
// Threads: the host thread.

#include <string>

namespace mv {

inline constexpr const char* kCryptoParamsNode = "Платформа\\ЭЦП\\ПараметрыКриптографии";

std::string PrjUserCryptoParams();

}  // namespace mv
