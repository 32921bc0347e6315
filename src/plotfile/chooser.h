// The plot-file chooser: the file-name prompt, the listing of the directory's plot files and the quit question.
#pragma once

#include <string>
#include <string_view>

namespace lobeview {

struct Viewer;

// The listing of the plot files of a directory, laid out as the old wide directory listing: four heading lines, the
// names several to a line, one closing summary line; no names: the four heading lines only. Lines end in CR LF.
std::string makePlotListing(const std::string& directory);

// Asks until a plot file has been loaded into v.working. May end the run (quit answer, read failure).
void choosePlotFile(Viewer& v, bool withEmptyLine);

}  // namespace lobeview
