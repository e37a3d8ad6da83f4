/*
 * Resets the kit's block stack by writing its internal counter directly.
 */
#include "pending_hook.hpp"
#include <tirn/internal.hpp>
namespace tirn {
FatalHandler setFatalHandler(FatalHandler) { return nullptr; }
void resetBlocks() { internal::gStackCount = -1; }
}  // namespace tirn
