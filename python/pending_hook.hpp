// Temporary: the kit's fatal-error hook until it lands in the kit.
#pragma once
#include <string>
namespace tirn {
using FatalHandler = void (*)(int code, const std::string& message);
FatalHandler setFatalHandler(FatalHandler handler);
void resetBlocks();
}  // namespace tirn
