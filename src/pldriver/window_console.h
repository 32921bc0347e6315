// The text screen in the plot's window. Started with no plot file named, the viewer asks for one on the text screen
// (the file prompt, the listing, the quit question); a window started from a desktop menu has no terminal for it,
// so this console shows the text screen in the window the plot will take, 80 x 25 cells over a page as the graphics
// mode's prompts are, and reads the answers from the window's keys. Once the graphics mode is entered the window
// belongs to the pages, and whatever the run writes on the text screen after that (the exit banner) goes to the
// terminal console as it always did; so does the banner of a run that ends at the window's text screen.
#pragma once

#include <string>
#include <string_view>

#include "display/file_completion.h"
#include "display/page_raster.h"
#include "display/plot_driver.h"
#include "display/text_grid.h"

namespace lobeview {

class WindowTextConsole : public TextConsole {
 public:
  // window: the plot's driver, opened with title at the first answer read; terminal: where the text goes once the
  // graphics mode has been entered, or when the window cannot be opened; complete: what Tab offers.
  WindowTextConsole(PlotDriver& window, TextConsole& terminal, std::string title, FileCompleter complete);

  void write(std::string_view cp437) override;
  void lineEnd() override;
  void clearScreen() override;
  void setBright(bool bright) override;
  std::optional<std::string> readLine() override;
  void graphicsModeEntered() override { handedOver_ = true; }

  // A line the run writes on its error output (a file's reason): shown on the text screen too while the window
  // holds it, where a terminal would show it among the prompts.
  void showErrorLine(std::string_view text);
  // The page the window shows for the text screen (tests).
  const PageBytes& page() const { return raster_.page(0); }

 private:
  class NoConsole : public TextConsole {
    void write(std::string_view) override {}
    void lineEnd() override {}
    void clearScreen() override {}
    void setBright(bool) override {}
    std::optional<std::string> readLine() override { return std::nullopt; }
  };
  std::string nextKey();
  std::string textBeforeCursor() const;

  PlotDriver& window_;
  TextConsole& terminal_;
  std::string title_;
  FileCompleter complete_;
  bool handedOver_ = false;
  bool opened_ = false;
  NoConsole noConsole_;
  PageRaster raster_;
  TextGrid grid_{raster_, noConsole_};
  PageBytes presented_{};
  bool presentedAny_ = false;
};

}  // namespace lobeview
