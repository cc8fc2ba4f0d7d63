/*
 * Produces the text that wordsets --help prints. It covers the command forms, the options and
 * environment variables, and how files keep their encoding. It also describes the catalog and word
 * files, what --check checks and prints, each key of the menu, dialogs and editor, and the exit
 * statuses. The whole text is one raw string literal, so it needs no escapes, and its line breaks
 * and columns print exactly as written.
 */
#include "app/usage.h"

namespace wordsets {

// Returns a new string on each call, built from the literal; nothing in it depends on the run's
// settings or environment. Several of its claims are carried out by code elsewhere in this program
// and must change with it. --check ends with 2 for a bad argument, an unreadable catalog, a
// catalog line without a comma or unusable settings, as checkCommand returns. MODE matches TYPE in
// any case. WORDSETS_DICTIONARIES is read both for --check and for the editor's spelling set.
std::string usageText() {
  // The literal opens with R"( and closes with )" on a line of its own, so the text starts at
  // "Usage:" with no blank line before it and ends with a newline. Double quotes inside, as in
  // "name, description", need no escape. The two characters ) followed by " would end the literal
  // early, so adding them needs a delimiter such as R"x( … )x". Option descriptions begin after a
  // nine-character field and key descriptions after a thirty-one-character one, with continuation
  // lines indented to match.
  return R"(Usage: wordsets [--cp437] [--read-as ENCODING] [MODE]
       wordsets --check [MODE] [NAME...] [--lang xx_YY[,...]] [--suggest]
                [--read-as ENCODING]
       wordsets --help | --version

Keeps a set of word files, the word lists that spelling and typing drills read.

MODE     any word containing TYPE (in any case) opens the TYPE set; anything
         else, or nothing, opens the SPELL set.
--cp437  write new and plain-ASCII files in code page 437 (for sets a DOS program
         still reads) instead of UTF-8; WORDSETS_ENCODING=cp437 does the same
         (it also takes utf8, latin1 and cp1252).
--read-as ENCODING
         read files without a byte-order mark as cp437 (old lists whose bytes
         happen to form UTF-8), latin1 or cp1252 (Windows-1252), saving them so,
         or as utf8, refusing a file that is not; WORDSETS_READ_AS does the
         same, and the command line wins.

Each file keeps its encoding: valid UTF-8 (a byte-order mark is kept) is read
and written as UTF-8, other files byte for byte as code page 437, unless
--read-as says otherwise. A UTF-8 file or catalog with a few bytes that are not
UTF-8 is asked about: read them as Latin-1 (and save as UTF-8), or leave it as
it is. UTF-16 and UTF-32 files are refused: save them as UTF-8 first. Typing a
character the file cannot hold is refused with a message naming it; one that
is not one cell wide beeps. A tab in a word file becomes a blank (asked first);
other control codes show as their code page 437 glyphs and are kept. Typed
bytes are read in the locale's character set (UTF-8 in the C locale). In a
locale that is not UTF-8 the terminal gets that set (ISO-8859-1 to -16, KOI8-R,
KOI8-U, CP1252...); only what it cannot show is drawn as '?'.

The set is described by its catalog file in the current directory, SPELL.idx or
TYPE.idx: one line per word file, "name, description". The word files are plain
text files in the same directory (at most 1000 lines are edited). An empty
SPELL.idx starts a new set.

Checking the words (--check), for scripts: no terminal is needed and
nothing is written. In a set's folder, checks every word file of the catalog
(or the NAMEs, files of the catalog) against the set's Hunspell dictionaries
and prints one line per word that none of them accepts, nor the set:
  FILE:LINE:COLUMN: WORD       LINE as the file counts them, COLUMN in characters
  ... -> SUGGESTION, ...       with --suggest, where there are any
MODE     SPELL or TYPE, in any case, when it is the first word after --check.
--lang xx_YY[,...]
         check against these dictionaries instead of the set's, for this run.
A word is letters and combining marks, with an apostrophe or a hyphen inside
it; words with digits are not checked; a file is read as it is for editing
(a code page 437 file's words as its characters show), and one that would
need a question to be read is an error. SPELL.lang (TYPE.lang) beside the
catalog names the set's dictionaries, one line ", en_GB" for the whole set
and "NAME, fr_FR de_DE" for a file of its own ("NAME," for none: not
checked); a set without a language is not checked. SPELL.accepted holds the
words accepted for the set, one a line, UTF-8. Dictionaries are looked for in
/usr/share/hunspell (the hunspell-* packages: hunspell-en-gb, hunspell-en-us,
hunspell-fr...); WORDSETS_DICTIONARIES=DIR[:DIR...] looks there instead.
Exit status 0 when every word is accepted, 1 when some are not, 2 on an
error (said on standard error: no language and no --lang, a dictionary that
is not installed or broken, a file that cannot be read). Examples:
  wordsets --check                        every file of the SPELL set
  wordsets --check LEVEL1 "My List"       two files of it
  wordsets --check type --lang en_US      the TYPE set, in American English
  wordsets --check --suggest ACCENTS      with what the dictionaries suggest

Catalog menu
  Up Down PgUp PgDn Home End   move the highlight
  Enter                        choose: edit a word file, add one, delete one, end
  Left Right                   choose the first item
  Esc                          end the program
  F1                           a box saying "Sorry, No Help Available": this
                               text and the manual page (man wordsets) are the help

Dialogs
  characters                   insert at the cursor
  Left Right Home End          move in the field
  Backspace Del                delete left of / under the cursor
  Enter / Esc                  accept / cancel; y or Y answers a question with yes

Editor: moving
  arrows, Tab                  move; Left and Right pass to the next line
  Home, Home                   start of the line, then the window's top row
  End                          after the last character of the line
  PgUp PgDn                    11 lines up or down
  F3 F4                        top / bottom of the text
Editor: typing
  Ins                          insert or overwrite ("Insert" / "Editor")
  Ctrl-L                       line length 20 to 75; words wrap at it
  F6 / Ctrl-J                  centre the line / align it right
  Ctrl-A / Ctrl-Z              upper-case / lower-case a character
Editor: lines
  Enter                        split the line
  Backspace Del                delete; at a line's end they join lines
  Ctrl-W Ctrl-D Ctrl-Y         delete a word / the rest of the line / the line
  F2                           delete a number of lines
  F8                           clear the editor
  Ctrl-U / Ctrl-R              undo the last change / redo what was undone
Editor: blocks
  F9, F9                       mark the block's two corners and copy it
  F10 / Ctrl-C                 paste as new lines / over the lines at the cursor
Editor: search
  Ctrl-S                       find a text (case-sensitive), Y to go on
Editor: files
  F5                           merge another text file at the cursor
  F7                           end and save (after a question)
  Esc                          end without saving (after a question)
  F1                           "Sorry, No Help Available"
  other keys                   F11, Shift-F1, Ctrl-Q...: ignored (a field beeps);
                               only printable characters are typed

Files are saved atomically. If the program must start afresh after a failure,
or is ended by SIGTERM or SIGHUP while it holds unsaved text (the editor and
every question after it until the save), the text is kept in <name>.save
(wordsets.save without a name) first. SIGTSTP (kill -TSTP) gives the terminal
back and stops; fg repaints the screen.

Exit status (--check's is above): 0 when ended from the menu; 1 after a
failure no flow handles; 2 when the terminal cannot be used or an option's
value is wrong; 70 after an internal error (the text is kept first); 128 +
signal number when ended by a signal.

Environment: TERM (the terminal type: boxes are drawn in UTF-8, else with its
line-drawing set, else in ASCII), NO_COLOR (monochrome display),
ESCDELAY (milliseconds Esc waits for a key sequence; 25 by default),
WORDSETS_ENCODING (see --cp437), WORDSETS_READ_AS (see --read-as),
WORDSETS_DICTIONARIES (see --check).
)";
}

}  // namespace wordsets
