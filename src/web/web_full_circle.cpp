// Full-circle cuts on the page: the import module keeps the whole azimuth circle of each lopsided source it
// converted, by file (nec_module.cpp), and the composition asks it for the antenna's circle whenever it draws one;
// the viewer's module keeps none of its own, so that the first fetch stays small.
#include <emscripten.h>

#include <cstring>

#include "control/whole_circle.h"

// Copies the circle of the file (kCircleSamples floats) to gains; 0 when there is none (or no import module yet).
// clang-format off
EM_JS(int, hostFullCircle, (const char* name, float* gains, int count), {
  const nec = Module.lobeviewNec;
  if (!nec) return 0;
  let end = name;
  while (HEAPU8[end]) ++end;
  const input = nec._malloc(end - name + 1);
  if (!input) return 0;
  nec.HEAPU8.set(HEAPU8.subarray(name, end + 1), input);
  const packed = nec._lobeview_full_circle(input);
  nec._free(input);
  if (nec.HEAPU32[packed >> 2] !== 4 * count) return 0;
  HEAPU8.set(nec.HEAPU8.subarray(packed + 4, packed + 4 + 4 * count), gains);
  return 1;
});
// clang-format on

namespace lobeview {

bool fullCircleOfFile(const std::string& fileName, std::array<float, kCircleSamples>& gains) {
  return hostFullCircle(fileName.c_str(), gains.data(), kCircleSamples) != 0;
}

}  // namespace lobeview
