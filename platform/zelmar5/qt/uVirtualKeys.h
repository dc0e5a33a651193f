#pragma once
// Key codes of the screens' keyboard handlers: the desktop virtual-key numbers that handlers
// and metadata were written against (76 L, 186 ";", 219 "[", 221 "]", 222 "'", …), from Qt's keys.

namespace mv {

// The virtual-key code of a Qt key; 0 for a key that has none.
int VirtualKeyOfQtKey(int qtKey);

namespace VirtualKey {
inline constexpr int Control = 17;
inline constexpr int L = 76;
inline constexpr int P = 80;
inline constexpr int Semicolon = 186;
inline constexpr int BracketLeft = 219;
inline constexpr int BracketRight = 221;
inline constexpr int Apostrophe = 222;
}  // namespace VirtualKey

}  // namespace mv
