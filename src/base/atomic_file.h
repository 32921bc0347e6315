// Writing a whole file so that readers see either nothing or all of it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lobeview {

enum class WriteResult { written, exists, notRegularFile, failed };

// Writes contents to a temporary file in path's directory (a short hidden name, so that any name a directory can
// hold can be written) and renames it to path. Without replace, an existing
// path (of any kind) is never touched, also when it appears while the file is being written (exists); with
// replace, only an existing regular file is replaced (else notRegularFile). The new file gets the mode 0666 less
// the umask. On failed, error says why; the temporary file is removed on every path but written.
// check, when given, looks at the written temporary file before the rename; false (with its reason in error) is
// failed and nothing is written.
using WrittenFileCheck = std::function<bool(const std::string& temporaryPath, std::string& error)>;
// onDisk: the contents reach the disk before the rename (a plot file, the user's data, survives a power cut);
// whole: readers still see nothing or all of it, without waiting for the disk (pictures and dumps, which a run makes
// again, and which a test suite makes by the thousand).
enum class Durability { onDisk, whole };
WriteResult writeFileAtomically(const std::string& path, std::string_view contents, bool replace, std::string& error,
                                const WrittenFileCheck& check = {}, Durability durability = Durability::onDisk);

// Removes the temporary file of a write in progress, if there is one: for a signal handler that ends the run
// (async-signal-safe). The file being replaced stays as it was.
void removeTemporaryFileInProgress();

}  // namespace lobeview
