// The page's module carries no built-in grids: every grid is drawn afresh the first time and recorded in the draw
// cache as any other, the same pixels for about 30 KB less to fetch.
#include "draw/draw_cache.h"

namespace lobeview {

std::span<const BuiltInGrid> builtInGrids() { return {}; }

}  // namespace lobeview
