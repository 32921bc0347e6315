// The command line: options anywhere before "--", the plot-file words joined with single blanks, and every bad
// option a usage error.
#include "pldriver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace lobeview {
namespace {

// Taking a vector lets the tests write their arguments as braced lists. The words are views, so
// the text behind them has to live until the call returns.
CommandLineAction parse(std::vector<std::string_view> args, CommandLineOptions& options, std::string& error) {
  return parseCommandLine(args, options, error);
}

TEST(CommandLine, DefaultsWithoutArguments) {
  CommandLineOptions options;
  std::string error;
  // No plot file is no error in this mode: the text stays empty and the program can ask for a
  // name. The modes for reports and conversions do need a word.
  ASSERT_EQ(parse({}, options, error), CommandLineAction::run);
  EXPECT_EQ(options.driver, DriverChoice::automatic);
  EXPECT_EQ(options.window.scale, 2);
  EXPECT_EQ(options.window.phosphor, Phosphor::white);
  EXPECT_TRUE(options.keys.empty());
  EXPECT_TRUE(options.snapshotPath.empty());
  EXPECT_TRUE(options.dumpPath.empty());
  EXPECT_TRUE(options.dumpTextPath.empty());
  EXPECT_EQ(options.plotFileText, "");
}

TEST(CommandLine, PlotFileWordsAreJoinedWithSingleBlanks) {
  struct Case {
    std::vector<std::string_view> args;
    std::string text;
  };
  // The ",q" ending is not split off here but stays in the text. In the last case only one blank
  // is added between the words; the blanks inside them are kept, two before and two after.
  const std::vector<Case> cases = {
      {{"yagi,q"}, "yagi,q"},
      {{"my", "yagi.plt"}, "my yagi.plt"},
      {{"a", "--driver=headless", "b"}, "a b"},  // options may stand between the words
      {{"--", "--keys=x", "-"}, "--keys=x -"},   // after "--" everything is a word
      {{"-"}, "-"},
      {{"  lead", "trail  "}, "  lead trail  "},  // the words themselves are passed as they are
  };
  for (const Case& c : cases) {
    CommandLineOptions options;
    std::string error;
    ASSERT_EQ(parse(c.args, options, error), CommandLineAction::run) << error;
    EXPECT_EQ(options.plotFileText, c.text);
  }
}

TEST(CommandLine, OptionsTakeTheirValues) {
  CommandLineOptions options;
  std::string error;
  ASSERT_EQ(parse({"--driver=headless", "--keys=P{Esc}", "--snapshot=s.png", "--dump=d.bin", "--dump-text=t.bin",
                   "--scale=3", "--phosphor=amber", "yagi"},
                  options, error),
            CommandLineAction::run)
      << error;
  EXPECT_EQ(options.driver, DriverChoice::headless);
  // A name in braces becomes one key, so "P{Esc}" is two entries: the letter and the escape
  // character, not six letters.
  EXPECT_EQ(options.keys, (std::vector<std::string>{"P", "\x1b"}));
  EXPECT_EQ(options.snapshotPath, "s.png");
  EXPECT_EQ(options.dumpPath, "d.bin");
  EXPECT_EQ(options.dumpTextPath, "t.bin");
  EXPECT_EQ(options.window.scale, 3);
  EXPECT_EQ(options.window.phosphor, Phosphor::amber);
  EXPECT_EQ(options.plotFileText, "yagi");

  for (auto [arg, driver] :
       {std::pair{"--driver=window", DriverChoice::window}, std::pair{"--driver=auto", DriverChoice::automatic}}) {
    CommandLineOptions o;
    ASSERT_EQ(parse({arg}, o, error), CommandLineAction::run);
    EXPECT_EQ(o.driver, driver);
  }
  CommandLineOptions green;
  // An empty --keys= is accepted and gives no keys, unlike an empty --snapshot=, which is refused.
  ASSERT_EQ(parse({"--phosphor=green", "--keys="}, green, error), CommandLineAction::run);
  EXPECT_EQ(green.window.phosphor, Phosphor::green);
  EXPECT_TRUE(green.keys.empty());
}

TEST(CommandLine, ValuesMayAlsoBeTheNextWord) {
  struct Case {
    std::vector<std::string_view> args;
    std::string plotFileText;
  };
  // Each case gives the same options as the "=" forms of OptionsTakeTheirValues, the next word taken whatever it
  // looks like; words after the values stay plot-file words.
  const std::vector<Case> cases = {
      {{"--driver", "headless", "--keys", "P{Esc}", "--snapshot", "s.png", "--picture", "p.png", "--dump", "d.bin",
        "--dump-text", "t.bin", "--scale", "3", "--phosphor", "amber", "yagi"},
       "yagi"},
      {{"--driver=headless", "--keys", "P{Esc}", "--snapshot=s.png", "--picture", "p.png", "--dump", "d.bin",
        "--dump-text=t.bin", "--scale=3", "--phosphor", "amber", "my", "yagi"},
       "my yagi"},
  };
  for (const Case& c : cases) {
    CommandLineOptions options;
    std::string error;
    ASSERT_EQ(parse(c.args, options, error), CommandLineAction::run) << error;
    EXPECT_EQ(options.driver, DriverChoice::headless);
    EXPECT_EQ(options.keys, (std::vector<std::string>{"P", "\x1b"}));
    EXPECT_EQ(options.snapshotPath, "s.png");
    EXPECT_EQ(options.picturePath, "p.png");
    EXPECT_EQ(options.dumpPath, "d.bin");
    EXPECT_EQ(options.dumpTextPath, "t.bin");
    EXPECT_EQ(options.window.scale, 3);
    EXPECT_EQ(options.window.phosphor, Phosphor::amber);
    EXPECT_EQ(options.plotFileText, c.plotFileText);
  }

  CommandLineOptions nec;
  std::string error;
  // "-" and "-5" begin like options but are taken as values. That leaves y.out as the only plain
  // word, which this mode needs.
  ASSERT_EQ(
      parse({"--from-nec", "--output", "-", "y.out", "--elevation", "-5", "--frequency", "7.1", "--format", "csv"}, nec,
            error),
      CommandLineAction::run)
      << error;
  EXPECT_EQ(nec.fromNec.output, "-");  // standard output
  EXPECT_EQ(nec.fromNec.necOutput, "y.out");
  EXPECT_EQ(nec.fromNec.cuts.elevationDeg, -5.0f);
  EXPECT_EQ(nec.fromNec.cuts.frequencyMHz, 7.1f);
  EXPECT_EQ(nec.reportFormat, ReportFormat::csv);

  // The next word is a value even when it looks like an option; after "--" it is not taken.
  CommandLineOptions keys;
  ASSERT_EQ(parse({"--keys", "--help", "yagi"}, keys, error), CommandLineAction::run) << error;
  // "--help" was taken as keys, one for each of its six characters, so no help is asked for.
  EXPECT_EQ(keys.keys.size(), 6u);
  EXPECT_EQ(keys.plotFileText, "yagi");
  EXPECT_EQ(parse({"--keys", "--", "x"}, keys, error), CommandLineAction::run);
  // The same options object was used for the parse before. The text is "x" and not "yagi x", so a
  // new parse replaces the old words.
  EXPECT_EQ(keys.plotFileText, "x");
  // A bad value is refused in either form.
  for (const std::vector<std::string_view>& bad : std::vector<std::vector<std::string_view>>{
           {"--scale", "9"}, {"--driver", "tv"}, {"--snapshot", ""}, {"--phosphor"}}) {
    // In the last of these cases the option is the final word, so there is no next word to serve
    // as its value.
    CommandLineOptions o;
    EXPECT_NE(parse(bad, o, error), CommandLineAction::run) << bad[0];
  }
}

TEST(CommandLine, HelpAndVersionWin) {
  CommandLineOptions options;
  std::string error;
  EXPECT_EQ(parse({"--help"}, options, error), CommandLineAction::help);
  EXPECT_EQ(parse({"yagi", "-h"}, options, error), CommandLineAction::help);
  EXPECT_EQ(parse({"--version", "yagi"}, options, error), CommandLineAction::version);
  // Behind "--" the text "--help" is an ordinary plot-file word, so the program runs.
  EXPECT_EQ(parse({"--", "--help"}, options, error), CommandLineAction::run);
}

TEST(CommandLine, ReportAndFromNecModesTakeTheirWordsAndOptions) {
  CommandLineOptions report;
  std::string error;
  ASSERT_EQ(parse({"--report", "--format=json", "a", "b.plt"}, report, error), CommandLineAction::run) << error;
  EXPECT_EQ(report.mode, ProgramMode::report);
  EXPECT_EQ(report.reportFormat, ReportFormat::json);
  // Each word stays an entry of its own, in the order given; the joined form is kept in
  // plotFileText.
  EXPECT_EQ(report.words, (std::vector<std::string>{"a", "b.plt"}));
  EXPECT_EQ(report.reportFigures.z0Ohms, 50.0);
  ASSERT_EQ(parse({"--report", "--at-elevation=5,10,17.5", "--z0", "75", "a"}, report, error), CommandLineAction::run)
      << error;
  EXPECT_EQ(report.reportFigures.atElevationDeg, (std::vector<float>{5.0f, 10.0f, 17.5f}));
  EXPECT_EQ(report.reportFigures.z0Ohms, 75.0);
  // --report --help, in either order, is the report's help.
  for (const auto& args : {std::vector<std::string_view>{"--report", "--help"}, {"--help", "--report"}}) {
    CommandLineOptions help;
    EXPECT_EQ(parse(args, help, error), CommandLineAction::help);
    // The mode is set even when help is the outcome, so the caller can tell which help to print.
    EXPECT_EQ(help.mode, ProgramMode::report);
  }

  CommandLineOptions nec;
  ASSERT_EQ(
      parse({"--from-nec", "y.out", "--elevation=12.5", "--frequency=14.2", "--output=y.plt", "--force"}, nec, error),
      CommandLineAction::run)
      << error;
  EXPECT_EQ(nec.mode, ProgramMode::fromNec);
  EXPECT_EQ(nec.fromNec.necOutput, "y.out");
  EXPECT_EQ(nec.fromNec.cuts.elevationDeg, 12.5f);
  // 14.2 has no exact binary form, yet the comparison is exact: the parsed value must be the same
  // float as the literal.
  EXPECT_EQ(nec.fromNec.cuts.frequencyMHz, 14.2f);
  EXPECT_EQ(nec.fromNec.output, "y.plt");
  EXPECT_TRUE(nec.fromNec.force);
  EXPECT_FALSE(nec.fromNec.allFrequencies);
  EXPECT_EQ(nec.fromNec.cuts.forwardDeg, 0.0f);
  EXPECT_FALSE(nec.fromNec.anyFormat);

  // --convert: the same mode and options, for a file of any format.
  CommandLineOptions any;
  ASSERT_EQ(parse({"--convert", "bent.msi", "--forward=30", "--output=-"}, any, error), CommandLineAction::run)
      << error;
  EXPECT_EQ(any.mode, ProgramMode::fromNec);
  EXPECT_TRUE(any.fromNec.anyFormat);
  EXPECT_EQ(any.fromNec.necOutput, "bent.msi");
  EXPECT_EQ(any.fromNec.cuts.forwardDeg, 30.0f);
  EXPECT_EQ(any.fromNec.output, "-");

  CommandLineOptions sweep;
  ASSERT_EQ(parse({"--from-nec", "s.out", "--all-frequencies", "--forward=48"}, sweep, error), CommandLineAction::run)
      << error;
  EXPECT_TRUE(sweep.fromNec.allFrequencies);
  EXPECT_EQ(sweep.fromNec.cuts.forwardDeg, 48.0f);
  // A direction must be a number, and the switch in the next check takes no value. In both cases
  // only the returned action is looked at, so the values left over from the good parse do not
  // matter.
  EXPECT_EQ(parse({"--from-nec", "s.out", "--forward=east"}, sweep, error), CommandLineAction::usageError);
  EXPECT_EQ(parse({"--from-nec", "s.out", "--all-frequencies=1"}, sweep, error), CommandLineAction::usageError);
}

TEST(CommandLine, EachNamesTheOutputsAfterEachFile) {
  CommandLineOptions options;
  std::string error;
  ASSERT_EQ(parse({"--each", "--snapshot=pics/{}.png", "--keys=P", "a", "b"}, options, error), CommandLineAction::run)
      << error;
  EXPECT_TRUE(options.each);
  EXPECT_EQ(options.words, (std::vector<std::string>{"a", "b"}));
  // A fixed name without {} is accepted for a single word, as nothing else would write to that
  // file. With two words it is among the bad options below.
  ASSERT_EQ(parse({"--each", "--snapshot=one.png", "a"}, options, error), CommandLineAction::run) << error;
  struct Case {
    const char* pattern;
    const char* word;
    const char* name;
  };
  // The {} stands for the word without its directory, its last extension and its ",q", so
  // dir/sub/yagi.PLT gives yagi and yagi.v2.plt gives yagi.v2. It is filled in wherever it occurs.
  // A name that only begins with a dot is kept whole, and other braces are left as they are.
  const std::vector<Case> cases = {
      {"{}.png", "yagi.plt", "yagi.png"},       {"out/{}-{}.png", "dir/sub/yagi.PLT", "out/yagi-yagi.png"},
      {"{}.png", "yagi", "yagi.png"},           {"{}.png", "sweep.out", "sweep.png"},
      {"{}.png", "yagi.v2.plt", "yagi.v2.png"}, {"{}.png", "yagi,q", "yagi.png"},
      {"{}.png", ".hidden", ".hidden.png"},     {"fixed.png", "yagi.plt", "fixed.png"},
      {"{x}{.png", "a.plt", "{x}{.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(eachOutputName(c.pattern, c.word), c.name) << c.pattern << " " << c.word;
}

TEST(CommandLine, BadOptionsAreUsageErrors) {
  // Some cases are wrong only in combination: two modes at once, a conversion with no word or with
  // two, and --each where two words give one output, as a.plt and x/a.out both would write a.bin.
  // 1e39 is a valid number but exceeds the largest float, about 3.4e38. Elevations are refused
  // when one is empty or 95, or when there are nine of them.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"},
      {"-x", "yagi"},
      {"--keys={Foo}"},
      {"--keys"},
      {"--driver=tv"},
      {"--driver"},
      {"--scale=0"},
      {"--scale=9"},
      {"--scale=2x"},
      {"--scale="},
      {"--phosphor=blue"},
      {"--snapshot="},
      {"--dump"},
      {"--dump-text="},
      {"--help=me"},
      {"--report"},
      {"--report", "--format=xml", "a"},
      {"--from-nec"},
      {"--from-nec", "a", "b"},
      {"--convert"},
      {"--convert", "a", "b"},
      {"--convert", "--report", "a"},
      {"--from-nec", "--report", "a"},
      {"--from-nec", "--elevation=up", "a"},
      {"--from-nec", "--frequency=inf", "a"},
      {"--from-nec", "--frequency=infinity", "a"},
      {"--from-nec", "--frequency=-INF", "a"},
      {"--from-nec", "--frequency=1e39", "a"},
      {"--from-nec", "--elevation=inf", "a"},
      {"--from-nec", "--forward=-infinity", "a"},
      {"--force=yes"},
      {"--each"},
      {"--each=1", "a"},
      {"--each", "--report", "a"},
      {"--each", "--snapshot=out.png", "a", "b"},
      {"--each", "--dump={}.bin", "a.plt", "x/a.out"},
      {"--report", "--at-elevation=", "a"},
      {"--report", "--at-elevation=5,,10", "a"},
      {"--report", "--at-elevation=5,95", "a"},
      {"--report", "--at-elevation=1,2,3,4,5,6,7,8,9", "a"},
      {"--report", "--z0=0", "a"},
      {"--report", "--z0=fifty", "a"},
  };
  for (const auto& args : cases) {
    // Each case starts from fresh options and an empty error, so the message checked below must
    // come from this parse.
    CommandLineOptions options;
    std::string error;
    EXPECT_EQ(parse(args, options, error), CommandLineAction::usageError) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

}  // namespace
}  // namespace lobeview

namespace lobeview {
namespace {

// The table is the one list of options: each is named in --help (in a line of its own or in another's), and each
// is parsed by its row: a value option takes its value from the next word as from "=".
TEST(CommandLine, EveryOptionOfTheTableIsInTheHelpAndParsedByItsRow) {
  const std::string help = usageText();
  for (const CommandLineOption& option : commandLineOptions()) {
    const std::string name(option.name);
    // The short form is left out of these checks; HelpAndVersionWin tests it.
    if (name == "-h") continue;
    // An option with a value is looked for together with its "=", so the line for --dump-text=
    // cannot pass for --dump=.
    EXPECT_NE(help.find(name + (option.shape.empty() ? "" : "=")), std::string::npos) << name;
    CommandLineOptions options;
    std::string error;
    // An empty shape marks a switch without a value; for the others the shape describes the value.
    if (option.shape.empty()) {
      // The extra word is there for the switches that need a file, such as --each and --from-nec.
      // Alone they would be usage errors for another reason.
      const CommandLineAction action = parse({option.name, "file.out"}, options, error);
      // The action is not compared with run because --help and --version give actions of their
      // own.
      EXPECT_NE(action, CommandLineAction::usageError) << name << ": " << error;
      EXPECT_EQ(parse({name + "=x"}, options, error), CommandLineAction::usageError) << name;
      EXPECT_EQ(error, "option '" + name + "' takes no value");
    } else {
      // The option is the only word, so there is no next word to take and the value is missing.
      EXPECT_EQ(parse({option.name}, options, error), CommandLineAction::usageError) << name;
      // The message ends with the form to type, built from the row's own shape, so the table and
      // the error text cannot drift apart.
      EXPECT_EQ(error, "option '" + name + "' needs a value: " + name + "=" + std::string(option.shape));
    }
  }
}

}  // namespace
}  // namespace lobeview
