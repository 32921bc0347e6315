// The Compose table the window gives its input method: the sequences of the locale's table that end in a
// printable code page 437 character, line for line, and the table libX11 would pick for a locale.
#include "pldriver/compose_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lobeview {
namespace {

// A file system of a few named texts.
ReadWholeFile filesOf(const std::map<std::string, std::string>& files) {
  // The map is captured by value, so the returned function stays valid after a temporary map given
  // to filesOf is gone. A path not in the map reads as nullopt, which is how these tests stand in
  // for a file that cannot be read.
  return [files](const std::string& path) -> std::optional<FileText> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return FileText(it->second);
  };
}

// For tables without includes: every read through it fails, so the result depends on the given
// text alone.
const ReadWholeFile kNoFiles = filesOf({});

TEST(Cp437ComposeLines, KeepsTheSequencesOfPrintableCodePage437CharactersAsWritten) {
  // The lines must come back byte for byte, with tabs, leading blanks and comments. The octal and
  // hex lines hold the backslashes as text: the escapes have to be decoded to judge the character
  // (\303\263 is the UTF-8 form of o with acute), yet the line is returned with them still written
  // as escapes.
  const std::string kept =
      "<dead_circumflex> <e>\t\t\t: \"\xc3\xaa\"\tecircumflex # LATIN SMALL LETTER E WITH CIRCUMFLEX\n"
      "<dead_circumflex> <space>\t: \"^\"\tasciicircum # CIRCUMFLEX ACCENT\n"
      "  <Multi_key> <L> <minus>\t: \"\xc2\xa3\"\tsterling # POUND SIGN\n"
      "<Multi_key> <slash> <slash>\t: \"\\\\\"\tbackslash # REVERSE SOLIDUS\n"
      "<Multi_key> <quotedbl> <quotedbl>\t: \"\\\"\"\tquotedbl\n"
      "<Multi_key> <colon> <minus>\t: \"\xc3\xb7\"\tdivision # the colon is a key's name here\n"
      "<dead_acute> <o>\t: \"\\303\\263\"\toacute # octal escapes\n"
      "<dead_grave> <a>\t: \"\\xc3\\xa0\"\tagrave # hex escapes\n"
      "<Multi_key> <G> <r> <a>\t: \"\xce\x93\"\t# GREEK CAPITAL LETTER GAMMA, code 226\n";
  // Each line here fails for its own reason: a character outside the code page, more or fewer than
  // one character, a control code, or a string that is missing or malformed. The malformed ones
  // are only left out; they do not make the whole call fail.
  const std::string dropped =
      "# UTF-8 (Unicode) compose sequences\n"
      "\n"
      "<dead_macron> <a>\t: \"\xc4\x81\"\tamacron # not in code page 437\n"
      "<Multi_key> <c> <o>\t: \"\xc2\xa9\"\tcopyright # not in code page 437 either\n"
      "<Multi_key> <s> <t>\t: \"st\"\t# two characters\n"
      "<Multi_key> <e> <m>\t: \"\"\t# nothing\n"
      "<dead_stroke> <nul>\t: \"\\x01\"\t# a control code: its glyph must not type Enter or Esc\n"
      "<Multi_key> <d> <e>\t: \"\\x7f\"\t# delete\n"
      "<dead_acute> <a>\t: aacute # a keysym without its string\n"
      "<dead_acute> <b>\t: \"\xc3\xa1\t# not closed\n"
      "<dead_acute> <c>\t: \"\\q\"\t# an escape no character is written with\n"
      "<dead_acute> <d>\t: \"\xc3\"\t# a cut UTF-8 sequence\n";
  // The dropped lines come first, so the result is right only if reading goes on past each of them
  // to the good lines.
  const std::optional<std::string> cut = cp437ComposeLines(dropped + kept, kNoFiles, "", "/usr/share/X11/locale");
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, kept);
}

TEST(Cp437ComposeLines, FollowsIncludesOfTheLocaleAndSystemTables) {
  const std::string system = "/usr/share/X11/locale";
  // The second line's character, z with acute, is not in code page 437, so its absence below shows
  // that included files are filtered like the main table.
  const std::string shared = "<dead_acute> <c>\t: \"\xc3\xa7\"\tccedilla\n<dead_acute> <z>\t: \"\xc5\xba\"\tzacute\n";
  const std::string own = "<Multi_key> <e> <e>\t: \"\xc3\xab\"\tediaeresis\n";
  const ReadWholeFile files = filesOf({{system + "/en_US.UTF-8/Compose", shared}, {"/etc/lobeview-own", own}});
  // Included lines take the place of their include line: ccedilla from the system table, ntilde
  // from the main text, then ediaeresis from the last file. %S stands for the system directory
  // given as the last argument.
  const std::optional<std::string> cut = cp437ComposeLines(
      "include \"%S/en_US.UTF-8/Compose\"\n"
      "<dead_tilde> <n>\t: \"\xc3\xb1\"\tntilde\n"
      "include \"/etc/lobeview-own\"\n",
      files, system + "/pt_BR.UTF-8/Compose", system);
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, "<dead_acute> <c>\t: \"\xc3\xa7\"\tccedilla\n<dead_tilde> <n>\t: \"\xc3\xb1\"\tntilde\n" + own);

  // %L, the locale's own table, included from a file of its own.
  const ReadWholeFile locale = filesOf({{system + "/pt_BR.UTF-8/Compose", own}});
  // %L stands for the table path given as the third argument, here the pt_BR file.
  EXPECT_EQ(cp437ComposeLines("include \"%L\"\n", locale, system + "/pt_BR.UTF-8/Compose", system), own);
}

// One include that cannot be followed makes the whole result nullopt; the caller does not get a
// table with that part left out.
TEST(Cp437ComposeLines, GivesUpWhereTheTableCannotBeFollowed) {
  const std::string system = "/usr/share/X11/locale";
  struct Case {
    const char* name;
    std::string table;
  } const cases[] = {
      {"a file that cannot be read", "include \"/nowhere/Compose\"\n"},
      {"the user's home", "include \"%H/.XCompose\"\n"},
      {"an unknown escape", "include \"%Q\"\n"},
      {"a name not in quotes", "include /usr/share/X11/locale/en_US.UTF-8/Compose\n"},
      {"a table that includes itself", "include \"/loop\"\n"},
  };
  // /loop includes itself, so the call must notice the cycle and return instead of reading
  // forever.
  const ReadWholeFile files = filesOf({{"/loop", "include \"/loop\"\n"}});
  for (const Case& c : cases) EXPECT_FALSE(cp437ComposeLines(c.table, files, "", system)) << c.name;
}

TEST(LocaleComposeFile, TakesTheLocaleThroughItsAliasToTheComposeDirectory) {
  const std::string system = "/usr/share/X11/locale";
  // In compose.dir the file comes first and the locale second, with or without a colon after the
  // file. A relative file is taken from the directory that holds compose.dir, an absolute one as
  // it stands.
  const ReadWholeFile files = filesOf({
      {system + "/locale.alias",
       "# old and new forms, as the system's file has them\n"
       "C.UTF-8\t\t\t\t\ten_US.UTF-8\n"
       "C.UTF-8:\t\t\t\ten_US.UTF-8\n"
       "de_de.utf8:\t\t\t\tde_DE.UTF-8\n"},
      {system + "/compose.dir",
       "en_US.UTF-8/Compose\t\tC.UTF-8\n"
       "en_US.UTF-8/Compose:\t\ten_US.UTF-8\n"
       "en_US.UTF-8/Compose:\t\tde_DE.UTF-8\n"
       "pt_BR.UTF-8/Compose:\t\tpt_BR.UTF-8\n"
       "/opt/compose/Compose:\t\tfr_FR.UTF-8\n"},
      {system + "/en_US.UTF-8/Compose", "the en_US table"},
      {system + "/pt_BR.UTF-8/Compose", "the pt_BR table"},
      {"/opt/compose/Compose", "an absolute path"},
  });
  struct Case {
    const char* locale;
    const char* file;  // "" for none
  } const cases[] = {
      {"C.UTF-8", "/usr/share/X11/locale/en_US.UTF-8/Compose"},
      {"en_US.UTF-8", "/usr/share/X11/locale/en_US.UTF-8/Compose"},
      {"de_DE.utf8", "/usr/share/X11/locale/en_US.UTF-8/Compose"},  // the alias, found in lower case
      {"pt_BR.UTF-8", "/usr/share/X11/locale/pt_BR.UTF-8/Compose"},
      {"fr_FR.UTF-8", "/opt/compose/Compose"},
      {"xx_XX.UTF-8", ""},
  };
  // For example, de_DE.utf8 is looked up as de_de.utf8, whose alias is de_DE.UTF-8; compose.dir
  // gives that locale en_US.UTF-8/Compose, so the path ends there.
  for (const Case& c : cases) {
    const std::optional<ComposeFile> found = localeComposeFile(c.locale, {system}, files);
    EXPECT_EQ(found ? found->path : "", c.file) << c.locale;
    if (found) {
      // The returned text must belong to the returned path, so reading that path again has to give
      // the same content.
      EXPECT_EQ(found->text.text(), files(found->path)->text()) << c.locale;
    }
  }
}

TEST(LocaleComposeFile, SearchesTheDirectoriesInOrderAndPassesOverWhatCannotBeRead) {
  const ReadWholeFile files = filesOf({
      {"/mine/compose.dir", "missing/Compose:\t\ten_GB.UTF-8\n"},
      {"/system/compose.dir", "en_US.UTF-8/Compose:\t\ten_GB.UTF-8\n"},
      {"/system/en_US.UTF-8/Compose", "the system's table"},
      {"/first/compose.dir", "own/Compose:\t\ten_GB.UTF-8\n"},
      {"/first/own/Compose", "the first directory's table"},
  });
  // /mine lists the locale, but the file it names does not exist, so the search goes on to /system
  // instead of ending without a table.
  const std::optional<ComposeFile> passedOver = localeComposeFile("en_GB.UTF-8", {"/mine", "/system"}, files);
  ASSERT_TRUE(passedOver);
  EXPECT_EQ(passedOver->path, "/system/en_US.UTF-8/Compose");
  // Here both directories have a readable table for the locale, and the one listed first wins.
  const std::optional<ComposeFile> first = localeComposeFile("en_GB.UTF-8", {"/first", "/system"}, files);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, "/first/own/Compose");
}

}  // namespace
}  // namespace lobeview
