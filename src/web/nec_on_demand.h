// nec2c output on the page: recognised by the viewer's module, converted by the NEC module (nec_module.cpp), which
// the page fetches the first time the viewer opens such a file, so that a page that shows plot files only never
// loads the NEC reader.
#pragma once

#include <functional>
#include <string>

#include "plotfile/plot_file_name.h"

namespace lobeview {

// The kind of file necConvertedInput gives the command line, with its default cuts, its outcomes and its notes
// (each line naming the file); the conversion runs in the NEC module, the viewer waiting for it as for a key.
ConvertedInput necOnDemandInput(std::function<void(const std::string&)> notes);

}  // namespace lobeview
