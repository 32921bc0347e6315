// The web page's plot driver and text console. Both hand their work to the page's JavaScript, the host object
// Module.lobeviewHost (web/page.js on the page, the golden test under node):
//   openGraphics(title) -> bool       closeGraphics()           present(Uint8Array of the 32,768 page bytes)
//   pollKey() -> key name, "" for none, null when the run is to end (KeyboardEvent.key names)
//   wait(ms) -> Promise               resolved at the next key, or after ms at the latest
//   write(text)  lineEnd()  clearScreen()  setBright(bool)       the text phase (text is Unicode)
//   readLine() -> Promise of the typed line, or null for the end of the input
//   finalOutputs(page0, page1, shadow0, shadow1)                when the key script of the run is used up
#pragma once

#include <memory>

#include "display/plot_driver.h"

namespace lobeview {

std::unique_ptr<PlotDriver> makePageDriver();
std::unique_ptr<TextConsole> makePageConsole();

}  // namespace lobeview
