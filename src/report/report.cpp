// The pattern report: the figures of many plot files at once, without the graphics mode.
//
// Each name goes through the viewer's own file-name rule and loader, so the report reads exactly what the viewer
// would show. Every loaded file gives one row per cut: the azimuth cut always, the elevation cut when the file has
// one (a non-empty elevation header). The figures come from the loaded record, whose gains are relative to the peak
// and floored at -100 dB; a rear gain at that floor therefore gives a front-to-back of exactly 100 dB.
#include "report/report.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "base/code_page_437.h"
#include "base/terminal_text.h"
#include "figures/pattern_figures.h"
#include "import/nec_import.h"
#include "import/nec_recognition.h"
#include "import/pattern_input.h"
#include "plotfile/loader.h"
#include "plotfile/text_reader.h"
#include "report/comparison_report.h"
#include "report/decimal_text.h"
#include "report/report_rows.h"
#include "report/table_cuts.h"
#include "report/worker_pool.h"

namespace lobeview {

namespace {

// Few enough rows that the workers' buffers for their lines stay small and are used again, round after round, and
// that the rows brought back from the table's file for a round stay few: at most so many rows, of at most so many
// bytes of text in all (so that the memory of a long sweep's report does not grow with its length).
constexpr std::size_t kRowsWrittenAtOnce = 2048;
constexpr std::size_t kBytesWrittenAtOnce = std::size_t(128) << 10;

// False when the rows written out to the table's temporary file could not be read back (errno says why).
bool writeText(TextTable& table, const ReportFigureOptions& options, WorkerPool& pool, std::ostream& out) {
  // An optional column (the frequency of NEC output, the impedance) appears when a row has a value in it.
  const std::vector<TextColumn> all = textColumns(options);
  std::vector<std::size_t> shown;
  for (std::size_t c = 0; c < all.size(); ++c)
    if (!all[c].optional || table.hasValue(c)) shown.push_back(c);
  std::vector<TextColumn> columns;
  for (const std::size_t c : shown) columns.push_back(all[c]);
  const std::size_t count = columns.size();
  if (table.empty()) return true;
  std::vector<std::size_t> width(count);
  for (std::size_t c = 0; c < count; ++c) width[c] = std::max(columns[c].heading.size(), table.width(shown[c]));
  std::size_t lineWidth = 2 * (count - 1);
  for (const std::size_t w : width) lineWidth += w;
  // Each line is written in place at its full width and then cut after its last character that is not a blank.
  auto writeLine = [&](std::string& text, auto cell) {
    const std::size_t start = text.size();
    text.resize(start + lineWidth + 1);
    char* const line = text.data() + start;
    char* p = line;
    for (std::size_t c = 0; c < count; ++c) {
      const std::string_view value(cell(c));
      const std::size_t blanks = width[c] - value.size();
      if (c > 0) p = std::fill_n(p, 2, ' ');
      if (columns[c].rightAligned) p = std::fill_n(p, blanks, ' ');
      p = std::copy(value.begin(), value.end(), p);
      if (!columns[c].rightAligned) p = std::fill_n(p, blanks, ' ');
    }
    while (p > line && p[-1] == ' ') --p;
    *p++ = '\n';
    text.resize(std::size_t(p - text.data()));
  };
  std::string heading;
  writeLine(heading, [&](std::size_t c) { return std::string_view(columns[c].heading); });
  out << heading;
  // The lines of a few thousand rows at a time are made on the workers, a slice of rows each, and written in order.
  std::vector<std::string> texts(pool.size());
  const std::size_t rowsAtOnce = std::clamp<std::size_t>(kBytesWrittenAtOnce / (lineWidth + 1), 1, kRowsWrittenAtOnce);
  for (std::size_t first = 0; first < table.size() && out; first += rowsAtOnce) {
    const std::size_t rows = std::min(rowsAtOnce, table.size() - first);
    if (!table.bringIn(first, first + rows)) return false;
    const unsigned parts = std::min(pool.size(), workersFor(rows));
    const std::size_t slice = (rows + parts - 1) / parts;
    pool.run(
        parts,
        [&](unsigned w) {
          std::string& text = texts[w];
          text.clear();
          const std::size_t end = first + std::min(rows, (w + 1) * slice);
          std::array<std::string_view, kTextCells> cells{};
          for (std::size_t r = first + std::min(rows, w * slice); r < end; ++r) {
            table.cells(r, cells);
            writeLine(text, [&](std::size_t c) { return cells[shown[c]]; });
          }
        },
        [] {});
    for (unsigned w = 0; w < parts; ++w) out << texts[w];
  }
  return true;
}

// The rows of nec2c output: every frequency's plot file, as --from-nec writes it, or the one frequency asked for.
// Result: false when a frequency could not be converted (said on err).
// plots: the records the rows' header lines are in.
// The rows of one conversion of nec2c output, asked at a frequency (none: as given), from the set it converted (set:
// the first at its frequency, or the first of the output; null when there is none). False when it failed (said on
// err).
bool addNecConversion(const std::string& fileName, const NecOutput& output, const NecPatternSet* set,
                      std::optional<double> asked, const NecConversion& conversion, const NecCutOptions& cuts,
                      const ReportFigureOptions& options, std::vector<CutRow>& rows,
                      std::vector<std::unique_ptr<AntennaPlot>>& plots, std::ostream& err) {
  const std::string at = terminalText(fileName) + (asked ? " at " + frequencyText(*asked) : "") + ": ";
  // The set converted, whose table gives the figures at its own sampling.
  const TableCuts table = set ? tableCuts(*set, cuts) : TableCuts{};
  if (!conversion.converted && set && table.azimuth && table.azimuth->stepDeg != 2.0) {
    // A table at another step than the plot file's 2 degrees: its rows come from its own samples.
    err << at << "the pattern is sampled every " << twoDecimals(table.azimuth->stepDeg)
        << " deg, not the plot file's 2: the figures are the table's\n";
    addTableRows(fileName, output, *set, *table.azimuth, table.elevation, table.azimuthThetaCenti, cuts, options,
                 *plots.emplace_back(std::make_unique<AntennaPlot>()), rows);
    return true;
  }
  // The report takes every frequency, and a missing elevation cut is just a missing row: of the notes, only what
  // the figures cannot show (a lopsided azimuth pattern) is said.
  for (const NecNote& note : conversion.notes)
    if (note.kind != NecNoteKind::otherFrequencies && note.kind != NecNoteKind::noElevationCut)
      err << at << terminalText(note.text) << '\n';
  if (!conversion.converted) {
    // A bad line of the output is named as the loader names one: "yagi.out:812: reason".
    if (conversion.errorLine > 0)
      err << terminalText(fileName) << ":" << conversion.errorLine << ": " << terminalText(conversion.error) << '\n';
    else
      err << at << terminalText(conversion.error) << '\n';
    return false;
  }
  AntennaPlot& plot = *plots.emplace_back(std::make_unique<AntennaPlot>());
  parsePlotFile(conversion.plotText, plot);
  const std::string text = conversion.frequencyMHz ? frequencyText(*conversion.frequencyMHz) : std::string();
  // The table's cuts lie on the cone and in the plane the conversion takes, by the same rule.
  const std::size_t azimuthRow = rows.size();
  addRows(fileName, plot, rows, options, text.substr(0, text.find(' ')), table.azimuth,
          plot.elevationHeader.empty() ? std::nullopt : table.elevation, set ? set->impedance : std::nullopt);
  takeWholeCircle(rows[azimuthRow], lopsidedCircle(conversion.pattern, conversion.notes));
  return true;
}

// The rows of nec2c output: every frequency's plot file, as --from-nec writes it, or the one frequency asked for.
// Result: false when a frequency could not be converted (said on err).
// plots: the records the rows' header lines are in.
bool addNecRows(const std::string& fileName, const NecOutput& output, std::string_view head, const NecCutOptions& cuts,
                const ReportFigureOptions& options, std::vector<CutRow>& rows,
                std::vector<std::unique_ptr<AntennaPlot>>& plots, std::ostream& err) {
  if (const std::optional<std::string> stopped = necStoppedEarly(output, head)) {
    err << terminalText(fileName) << ": " << terminalText(*stopped) << '\n';
    return false;
  }
  bool converted = true;
  const auto addConversion = [&](std::optional<double> asked, const NecConversion& conversion) {
    const std::optional<double> mhz = conversion.converted ? conversion.frequencyMHz : asked;
    const NecPatternSet* set = output.sets.empty() ? nullptr : &output.sets.front();
    if (mhz)
      for (const NecPatternSet& s : output.sets)
        if (s.frequencyMHz == mhz) {
          set = &s;
          break;
        }
    if (!addNecConversion(fileName, output, set, asked, conversion, cuts, options, rows, plots, err)) converted = false;
  };
  if (cuts.frequencyMHz || output.frequencies.size() <= 1)
    addConversion(std::nullopt, convertNecOutput(output, cuts));
  else
    convertEachFrequency(output, cuts, addConversion);
  return converted;
}

// The rows of a pattern file of another format: every frequency it holds (or the one asked for), each converted as
// the viewer converts it. Result: false when the file or a frequency could not be read (said on err).
bool addImportedRows(const std::string& fileName, std::string_view contents, const NecCutOptions& cuts,
                     const ReportFigureOptions& options, std::vector<CutRow>& rows,
                     std::vector<std::unique_ptr<AntennaPlot>>& plots, std::ostream& err) {
  const std::optional<PatternFormat> format = recognisePattern(contents.substr(0, kImportHeadBytes));
  const ImportOutcome read = format ? readPattern(*format, contents) : ImportOutcome{};
  if (!read.source) {
    err << terminalText(fileName) << ":" << (read.errorLine > 0 ? std::to_string(read.errorLine) + ":" : "") << " "
        << (format ? patternFormatName(*format) + std::string(": ") + terminalText(read.error)
                   : std::string("not a pattern file of a known format"))
        << '\n';
    return false;
  }
  std::vector<std::optional<float>> asked;
  if (cuts.frequencyMHz || read.source->patterns.size() <= 1) {
    asked.push_back(cuts.frequencyMHz);
  } else {
    for (const ImportedPattern& pattern : read.source->patterns)
      asked.push_back(pattern.frequencyMHz ? std::optional<float>(float(*pattern.frequencyMHz)) : std::nullopt);
  }
  bool converted = true;
  bool first = true;
  for (const std::optional<float>& mhz : asked) {
    const ImportConversion conversion = convertImported(*read.source, mhz, cuts.forwardDeg);
    const std::string at =
        terminalText(fileName) + (asked.size() > 1 && mhz ? " at " + frequencyText(*mhz) : "") + ": ";
    // What the reading found is said once; of the conversion's notes, what the figures cannot show.
    for (const NecNote& note : conversion.notes) {
      if ((note.kind == NecNoteKind::reading && !first) || note.kind == NecNoteKind::otherFrequencies ||
          note.kind == NecNoteKind::noElevationCut)
        continue;
      err << at << terminalText(note.text) << '\n';
    }
    first = false;
    if (!conversion.error.empty()) {
      err << at << terminalText(conversion.error) << '\n';
      converted = false;
      continue;
    }
    AntennaPlot& plot = *plots.emplace_back(std::make_unique<AntennaPlot>());
    parsePlotFile(conversion.plotText, plot);
    const std::string text = plot.headerLine3;
    // The whole azimuth circle, where the file holds it, gives the figures that need it, as a table's does.
    std::optional<SampledCut> circle;
    if (const std::optional<PatternCut>& full = conversion.pattern.frequencies.front().fullAzimuth) {
      circle = SampledCut{0.0, 2.0, true, std::vector<double>(full->gainDbi.begin(), full->gainDbi.end())};
      const double floor = *std::max_element(circle->gainDbi.begin(), circle->gainDbi.end()) - 100.0;
      for (double& g : circle->gainDbi) g = std::max(g, floor);
    }
    const std::size_t azimuthRow = rows.size();
    addRows(fileName, plot, rows, options, text.substr(0, text.find(' ')), circle);
    takeWholeCircle(rows[azimuthRow], lopsidedCircle(conversion.pattern, conversion.notes));
  }
  return converted;
}

constexpr std::size_t kKeptScratchBytes = std::size_t(2) << 20;  // plot files are a few kilobytes

// What one worker keeps from one file to the next, so that a plot file costs it no new memory: its finder (and so
// its own reading of a directory that needs the letter-case fallback), the file's bytes, the record it is read into
// and the text of the rows.
struct ReportWorker {
  PlotFileFinder finder;
  LoadScratch load;
  std::ostringstream rowsText;
  std::vector<CutRow> rows;
  TextRow textRow;
};

// What one named file gave: its rows as they are written, or why it gave none.
struct FileOutcome {
  LoadResult load;
  std::string notFoundName;  // the name the old rule makes of the reply, for the complaint
  bool outOfMemory = false;
  std::string textRows;                  // the text table's rows, encoded (TextTable::encode)
  std::unique_ptr<TextTable> sweepRows;  // or, for a sweep's rows made one set at a time, their compact table
  std::string rowsText;                  // the csv rows or the json objects; json: each object after "]},\n"
  // Or, for a large file, the rows themselves and the records their header lines are in, written from there.
  std::vector<std::unique_ptr<AntennaPlot>> plots;
  std::vector<CutRow> rows;
  std::string said;        // what nec2c output's conversion had to say, for the error output
  bool necFailed = false;  // a frequency of nec2c output could not be converted
};

// The file's rows in the report's format, so that neither the record nor its header lines are kept.
void keepRows(const std::vector<CutRow>& rows, ReportFormat format, const ReportFigureOptions& options,
              ReportWorker& worker, FileOutcome& outcome) {
  if (format == ReportFormat::text) {
    for (const CutRow& row : rows) {
      textRowOf(row, options, worker.textRow);
      TextTable::encode(worker.textRow, outcome.textRows);
    }
    return;
  }
  std::ostringstream& text = worker.rowsText;
  text.str({});
  if (format == ReportFormat::csv)
    writeCsvRows(rows, options, text);
  else
    writeJsonObjects(rows, false, options, text);
  outcome.rowsText = std::move(text).str();
}

// What a converted file gave (read: every frequency converted; said: what the conversion had to say): its rows
// kept as records (keepRecords) or as their text.
void keepConverted(bool read, const std::ostringstream& said, std::vector<std::unique_ptr<AntennaPlot>>& plots,
                   std::vector<CutRow>& rows, ReportFormat format, const ReportFigureOptions& figures, bool keepRecords,
                   ReportWorker& worker, FileOutcome& outcome) {
  outcome.necFailed = !read;
  outcome.said = said.str();
  outcome.load.outcome = LoadOutcome::loaded;
  if (keepRecords) {
    outcome.plots = std::move(plots);
    outcome.rows = std::move(rows);
  } else {
    keepRows(rows, format, figures, worker, outcome);
  }
}

// The text rows of a sweep in nec2c output, made as each frequency's set closes and the set let go, so that the
// memory a sweep takes does not grow with its length (the whole road holds every set until the last is read).
// Each frequency's first set is converted alone as the whole road converts it among all the others: a conversion
// that succeeds takes nothing from the other sets (they only word the advice when a cut is missing, and the
// report leaves out the notes about other frequencies). Where this road cannot stand for the whole one (fewer than
// two frequencies, a frequency that does not convert, an output refused or that nec2c stopped) it gives false,
// having said nothing, and the file is read again by the whole road. The NEC roads test holds the two together.
//
// The sets are converted on a thread of their own while the output is read on: reading is half the work.
constexpr std::size_t kSweepRowBlockBytes = std::size_t(32) << 10;  // some 250 frequencies' rows

bool streamNecTextRows(const std::string& fileName, int fd, const NecCutOptions& cuts,
                       const ReportFigureOptions& figures, std::string& buffer, FileOutcome& outcome) {
  NecOutputParser parser(keepOnlyTheNewest(), false);
  // The frequencies handed over: every set is told of as it closes, before the next one opens, so a set is the first
  // at its frequency where the output's list of frequencies has grown since the set before (no set of their own).
  std::size_t handed = 0;
  // Shared with the converting thread, under the lock: the sets it has yet to convert (a few at most, so that the
  // memory stays flat however long the sweep), whether reading has ended, whether every conversion so far stood.
  // The sets go over a batch at a time: a thread woken for each set would cost more than the set's conversion.
  constexpr std::size_t kBatch = 8;
  constexpr std::size_t kMostWaiting = 2 * kBatch;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<NecOutput> waiting;
  bool ended = false;
  bool stands = true;
  // The converting thread's own.
  std::ostringstream said;
  // Small blocks, most of them in the table's file: a sweep's rows take memory that does not grow with its length.
  auto sweepRows = std::make_unique<TextTable>(kSweepRowBlockBytes);
  std::thread converter([&] {
    std::vector<CutRow> rows;
    std::vector<std::unique_ptr<AntennaPlot>> plots;
    for (;;) {
      NecOutput one;
      {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return !waiting.empty() || ended; });
        if (waiting.empty()) return;
        one = std::move(waiting.front());
        waiting.pop_front();
      }
      changed.notify_all();
      bool converted = false;
      try {
        const double mhz = one.frequencies.front();
        NecCutOptions at = cuts;
        at.frequencyMHz = mhz;
        const NecConversion conversion = convertNecOutput(one, at);
        converted = conversion.converted;
        if (converted) {
          rows.clear();
          plots.clear();
          addNecConversion(fileName, one, &one.sets.front(), mhz, conversion, cuts, figures, rows, plots, said);
          for (const CutRow& row : rows) sweepRows->add(textRowOf(row, figures));
        }
      } catch (const std::bad_alloc&) {
        converted = false;  // the whole road tries again, and says so where it cannot either
      }
      if (!converted) {
        const std::lock_guard<std::mutex> held(lock);
        stands = false;
      }
    }
  });
  std::vector<NecOutput> batch;  // the reading thread's, until it goes over
  const auto handOver = [&] {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return waiting.size() + batch.size() <= kMostWaiting || !stands; });
    if (stands)
      for (NecOutput& one : batch) waiting.push_back(std::move(one));
    batch.clear();
    held.unlock();
    changed.notify_all();
  };
  parser.onSetClosed([&](const NecOutput& soFar, NecPatternSet& set) {
    if (!set.frequencyMHz || soFar.frequencies.size() == handed) return;
    handed = soFar.frequencies.size();
    batch.push_back(outputOfFrequencysFirstSet(soFar, std::move(set)));
    if (batch.size() == kBatch) handOver();
  });
  std::string head;
  const bool read = feedNecFile(fd, parser, head, kNecBannerLookBytes, buffer);
  const NecOutput output = read ? parser.finish() : NecOutput{};  // the last set closes here
  if (!batch.empty()) handOver();
  {
    const std::lock_guard<std::mutex> held(lock);
    ended = true;
  }
  changed.notify_all();
  converter.join();
  if (!read) return false;
  if (!stands || !output.error.empty() || output.frequencies.size() < 2 || handed != output.frequencies.size() ||
      necStoppedEarly(output, head))
    return false;
  outcome.sweepRows = std::move(sweepRows);
  outcome.said = said.str();
  outcome.load.outcome = LoadOutcome::loaded;
  return true;
}

// keepRecords: the csv and json rows stay rows, to be written from the records, rather than a copy of their text.
void readReportFile(ReportWorker& worker, PlotFileFinder::Result found, const std::string& reply, ReportFormat format,
                    const NecCutOptions& necCuts, const ReportFigureOptions& figures, bool keepRecords,
                    FileOutcome& outcome) {
  keepRecords = keepRecords && format != ReportFormat::text;
  std::vector<CutRow>& rows = worker.rows;  // its memory used again, file after file
  rows.clear();
  // nec2c output gives the rows of every frequency it holds; anything else is loaded as the viewer loads it.
  if (found.file.isOpen() && found.converted) {
    outcome.load.fileName = found.file.fileName();
    // Read piece by piece through the parser, which keeps only the tables: memory stays small however long the
    // sweep. The first bytes tell a run that nec2c ended early.
    NecOutputParser parser;
    std::string head;
    // The first bytes tell nec2c output, read piece by piece, from a file of another format, which is read whole.
    std::string& buffer = worker.load.contents;
    buffer.resize(kNecBannerLookBytes);
    const ssize_t headRead = ::pread(found.file.fd(), buffer.data(), buffer.size(), 0);
    if (headRead >= 0 && !isForeignInput(std::string_view(buffer.data(), std::size_t(headRead)))) {
      try {
        readOpenedFile(found.file, buffer);
      } catch (const PlotFileError& error) {
        outcome.load.outcome = LoadOutcome::unreadable;
        outcome.load.failure = {outcome.load.fileName, 0, error.cause};
        return;
      }
      std::ostringstream said;
      std::vector<std::unique_ptr<AntennaPlot>> plots;
      const bool read = addImportedRows(outcome.load.fileName, buffer, necCuts, figures, rows, plots, said);
      keepConverted(read, said, plots, rows, format, figures, keepRecords, worker, outcome);
      return;
    }
    // A sweep's text rows, one frequency at a time; else (or where that road does not stand) the whole output.
    if (format == ReportFormat::text && !necCuts.frequencyMHz &&
        streamNecTextRows(outcome.load.fileName, found.file.fd(), necCuts, figures, worker.load.contents, outcome))
      return;
    if (::lseek(found.file.fd(), 0, SEEK_SET) != 0 ||
        !feedNecFile(found.file.fd(), parser, head, kNecBannerLookBytes, worker.load.contents)) {
      outcome.load.outcome = LoadOutcome::unreadable;
      outcome.load.failure = {outcome.load.fileName, 0, "cannot be read"};
      return;
    }
    std::ostringstream said;
    std::vector<std::unique_ptr<AntennaPlot>> plots;  // where the rows' header lines are
    const bool read = addNecRows(outcome.load.fileName, parser.finish(), head, necCuts, figures, rows, plots, said);
    keepConverted(read, said, plots, rows, format, figures, keepRecords, worker, outcome);
    return;
  }
  outcome.load = loadFoundPlotFile(worker.finder, std::move(found), worker.load, HeaderText::asRead);
  if (outcome.load.outcome == LoadOutcome::notFound) {
    outcome.notFoundName = derivePlotFileName(reply).fileName;
  } else if (outcome.load.outcome == LoadOutcome::loaded && keepRecords) {
    const AntennaPlot& plot = *outcome.plots.emplace_back(std::make_unique<AntennaPlot>(std::move(worker.load.plot)));
    addRows(outcome.load.fileName, plot, outcome.rows, figures);
  } else if (outcome.load.outcome == LoadOutcome::loaded) {
    addRows(outcome.load.fileName, worker.load.plot, rows, figures);
    keepRows(rows, format, figures, worker, outcome);
  }
}

// Not enough memory for one file is that file's message; the others are still reported.
void reportFile(ReportWorker& worker, PlotFileFinder::Result found, const std::string& reply, ReportFormat format,
                const NecCutOptions& necCuts, const ReportFigureOptions& figures, bool keepRecords,
                FileOutcome& outcome) {
  try {
    readReportFile(worker, std::move(found), reply, format, necCuts, figures, keepRecords, outcome);
  } catch (const std::bad_alloc&) {
    outcome = FileOutcome{};
    outcome.notFoundName = derivePlotFileName(reply).fileName;
    outcome.outOfMemory = true;
  }
  // What a large file made a worker keep goes back at once: otherwise every worker would hold the largest file it
  // has read, however many workers there are.
  const AntennaPlot& plot = worker.load.plot;
  std::size_t kept = worker.load.contents.capacity() + outcome.rowsText.size();
  for (const std::string* line :
       {&plot.headerLine1, &plot.headerLine2, &plot.headerLine3, &plot.headerLine4, &plot.elevationHeader})
    kept += line->capacity();
  if (kept > kKeptScratchBytes) {
    worker.load = LoadScratch{};
    worker.rowsText = std::ostringstream{};
  }
}

// The files are read in batches of at most this many bytes (or one file when it is larger) and this many names,
// each batch's rows written before the next is read, so that memory follows the largest file, not all of them.
constexpr off_t kBatchBytes = off_t(16) << 20;
constexpr std::size_t kBatchNames = 4096;
// A file larger than this (nothing a plot file needs to be) is read only as the first of its batch, so that no two
// such files are read at once, whatever order the workers opened them in, and only by the report's own thread: the
// C library keeps what a thread freed in that thread's heap, and every worker would go on holding the largest file
// it had read.
constexpr off_t kLargeFileBytes = off_t(1) << 20;

// Reads and works out the batch of files from `start` on, each outcome in its own slot (outcomes[i - start]), so
// that the order of the names is kept whatever order the work is done in. The files are handed out one at a time
// in the order of their names; the batch ends at the file that takes the bytes of the files opened so far over
// kBatchBytes, or that is larger than kLargeFileBytes (unless it is the first), which is left for the next batch,
// as are the files after it that another worker had already taken. Result: where the batch ends.
std::size_t reportBatch(const std::vector<std::string>& files, std::size_t start, ReportFormat format,
                        const NecCutOptions& necCuts, const ReportFigureOptions& figures, WorkerPool& pool,
                        std::vector<ReportWorker>& workers, std::vector<FileOutcome>& outcomes) {
  const std::size_t names = std::min(files.size() - start, kBatchNames);
  // Each slot's encoded rows keep their memory from batch to batch (up to a few kilobytes), so that a plot file's
  // rows cost no allocation.
  constexpr std::size_t kKeptRowBytes = 4096;
  if (outcomes.size() < names) outcomes.resize(names);
  for (std::size_t i = 0; i < names; ++i) {
    std::string rows = std::move(outcomes[i].textRows);
    if (rows.capacity() > kKeptRowBytes) rows = std::string();
    rows.clear();
    outcomes[i] = FileOutcome{};
    outcomes[i].textRows = std::move(rows);
  }
  std::atomic<std::size_t> next{start};
  std::atomic<std::size_t> end{start + names};
  std::atomic<off_t> bytes{0};
  auto endAt = [&](std::size_t i) {
    std::size_t current = end.load();
    while (i < current && !end.compare_exchange_weak(current, i)) {
    }
  };
  // A large first file is read by this thread once the others are done (see kLargeFileBytes), its rows kept as
  // records and written from them.
  PlotFileFinder::Result largeFirst;
  pool.run(
      workersFor(names),
      [&](unsigned w) {
        for (;;) {
          const std::size_t i = next.fetch_add(1);
          if (i >= end.load()) return;
          PlotFileFinder::Result found = workers[w].finder.find(files[i]);
          const off_t size = found.file.isOpen() ? found.file.size() : 0;
          if (i != start && (size > kLargeFileBytes || bytes.fetch_add(size) + size > kBatchBytes)) {
            endAt(i);
            return;
          }
          if (i == start && size > kLargeFileBytes) {
            largeFirst = std::move(found);  // only the worker that took the first file touches it
            continue;
          }
          reportFile(workers[w], std::move(found), files[i], format, necCuts, figures, false, outcomes[i - start]);
        }
      },
      [&] { endAt(start + 1); });
  if (largeFirst.file.isOpen())
    reportFile(workers[0], std::move(largeFirst), files[start], format, necCuts, figures, true, outcomes[0]);
  return end.load();
}

}  // namespace

int runReport(const std::vector<std::string>& files, ReportFormat format, std::ostream& out, std::ostream& err,
              const NecCutOptions& necCuts, const ReportFigureOptions& figures) {
  if (figures.compare) return runComparisonReport(files, format, out, err, necCuts);
  int status = 0;
  WorkerPool pool(workersFor(std::min(files.size(), kBatchNames)));
  std::vector<ReportWorker> workers(pool.size());
  // Each finder knows nec2c output, which reportFile reads itself (every frequency).
  for (ReportWorker& worker : workers) {
    worker.finder.convertedInput = patternConvertedInput(necCuts, {});
    worker.finder.readsWhole = true;
  }
  auto table = std::make_unique<TextTable>();
  bool firstObject = true;
  if (format == ReportFormat::csv) writeCsvHeader(figures, out);
  if (format == ReportFormat::json) out << '[';
  std::vector<FileOutcome> outcomes;
  for (std::size_t start = 0; start < files.size() && out;) {
    const std::size_t end = reportBatch(files, start, format, necCuts, figures, pool, workers, outcomes);
    for (std::size_t i = 0; i < end - start; ++i) {
      const FileOutcome& outcome = outcomes[i];
      err << outcome.said;
      if (outcome.necFailed) status = 1;
      if (outcome.outOfMemory) {
        err << terminalText(outcome.notFoundName) << ": not enough memory to read it\n";
        status = 1;
        continue;
      }
      switch (outcome.load.outcome) {
        case LoadOutcome::notFound:
          err << terminalText(outcome.notFoundName) << ": " << kFileNotFound << '\n';
          status = 1;
          break;
        case LoadOutcome::unreadable:
          err << terminalText(outcome.load.fileName) << ": " << kErrorInPlotFile << '\n'
              << terminalText(describeLoadFailure(outcome.load.failure)) << '\n';
          status = 1;
          break;
        case LoadOutcome::loaded:
          break;
      }
    }
    for (std::size_t i = 0; i < end - start; ++i) {
      FileOutcome& outcome = outcomes[i];
      if (outcome.outOfMemory || outcome.load.outcome != LoadOutcome::loaded) continue;
      switch (format) {
        case ReportFormat::text:
          table->addEncoded(outcome.textRows);
          // A sweep's rows are the table itself when they come first (a report of one output): not copied.
          if (outcome.sweepRows && table->empty()) {
            table = std::move(outcome.sweepRows);
          } else if (outcome.sweepRows && !table->addAll(*outcome.sweepRows)) {
            err << "lobeview: cannot read back the report's rows from its temporary file: " << std::strerror(errno)
                << '\n';
            return 1;
          }
          outcome.sweepRows.reset();
          break;
        case ReportFormat::csv:
          if (!outcome.rows.empty()) writeCsvRows(outcome.rows, figures, out);
          out << outcome.rowsText;
          break;
        case ReportFormat::json:
          // The first object opens the array instead of closing the one before it.
          if (!outcome.rows.empty()) {
            writeJsonObjects(outcome.rows, firstObject, figures, out);
            firstObject = false;
          } else if (firstObject && !outcome.rowsText.empty()) {
            out << std::string_view(outcome.rowsText).substr(std::string_view("]},").size());
            firstObject = false;
          } else {
            out << outcome.rowsText;
          }
          break;
      }
    }
    start = end;
  }
  switch (format) {
    case ReportFormat::text:
      if (!writeText(*table, figures, pool, out)) {
        err << "lobeview: cannot read back the report's rows from its temporary file: " << std::strerror(errno) << '\n';
        return 1;
      }
      break;
    case ReportFormat::csv:
      break;
    case ReportFormat::json:
      out << (firstObject ? "]\n" : "]}\n]\n");
      break;
  }
  out.flush();
  return out ? status : 1;  // the caller says what out could not take
}

}  // namespace lobeview
