/*
 * Renders CLI11's option tables as two kinds of text: roff manual pages and a bash completion
 * script. Both public renderers walk DocumentedCommands for the commands and each app's options
 * for the details, while the helpers return string fragments that are joined in order. In the roff
 * half, literal text passes through Roff exactly once and markup such as \fB never does, since a
 * second pass would escape the backslashes of the first. Nothing is kept between calls.
 */
#include "tools/vimoratag/manual/cli_pages.h"

#include <sstream>

namespace vimoratag_tool {

namespace {

// Text as roff shows it: a backslash and a hyphen are escaped (a plain "-"
// may become a hyphen that cannot be searched for or pasted), and a line that
// starts with a control character starts with a zero-width \& instead.
std::string Roff(const std::string& text) {
  // Starts true because a fragment may open an output line. If it lands in mid-line instead, the
  // extra \& has no width and prints nothing.
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through
// unharmed.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A null command stands for the tool itself. File names and cross-references are both built from
// this title, so they agree.
std::string PageTitle(const CLI::App* command) {
  return command == nullptr ? "vimoratag" : "vimoratag-" + command->get_name();
}

// The name of a value, as --help shows it ("FILE", "INT"); empty for a flag.
std::string ValueName(const CLI::Option& option) {
  // A flag expects no values, so its maximum is 0.
  if (option.get_expected_max() == 0) return "";
  return option.get_type_name();
}

// "-o, --output" in bold with the value's name in italics.
std::string OptionHeading(const CLI::Option& option) {
  std::string heading;
  // Only a purely positional argument is headed by its bare name; one that also has dashed names
  // is shown by those.
  if (option.get_positional() && option.get_lnames().empty() && option.get_snames().empty()) {
    heading = "\\fB" + Roff(option.get_name(true)) + "\\fR";
  } else {
    // CLI11 stores these names without their dashes, so the dashes are added here already escaped:
    // "o" becomes \fB\-o\fR.
    for (const std::string& name : option.get_snames())
      heading += (heading.empty() ? "" : ", ") + ("\\fB\\-" + Roff(name) + "\\fR");
    for (const std::string& name : option.get_lnames())
      heading += (heading.empty() ? "" : ", ") + ("\\fB\\-\\-" + Roff(name) + "\\fR");
  }
  const std::string value = ValueName(option);
  if (!value.empty()) heading += " \\fI" + Roff(value) + "\\fR";
  if (option.get_expected_max() > 1) heading += " ...";
  return heading;
}

std::string Names(const std::set<CLI::Option*>& options) {
  std::string names;
  for (const CLI::Option* option : options) names += (names.empty() ? "" : ", ") + option->get_name();
  return names;
}

// The description with what --help adds: the default, what the option needs
// and excludes. A default that is a path is not written out: it is the build
// tree's on the machine that wrote the page, not the install's.
std::string OptionText(const CLI::Option& option) {
  std::string text = option.get_description();
  const std::string fallback = option.get_default_str();
  // The emptiness test also guards front(). A default of 5 gives " (default: 5)".
  if (!fallback.empty()) {
    text += fallback.front() == '/' ? " (default: the one installed with the tool)"
                                    : " (default: " + fallback + ")";
  }
  if (option.get_required()) text += "; required";
  if (!option.get_needs().empty()) text += "; needs " + Names(option.get_needs());
  if (!option.get_excludes().empty()) text += "; excludes " + Names(option.get_excludes());
  // Escaping waits until the text is complete, so the option names from Names get their hyphens
  // escaped here too.
  return Roff(text);
}

// The heading is written with the first matching option, so an app without such options gets no
// empty section.
void OptionSection(std::ostringstream& page, const char* title, const CLI::App& app, bool positionals) {
  bool any = false;
  for (const CLI::Option* option : app.get_options()) {
    // nonpositional() is true once an option has a dashed name, so an argument with both forms
    // appears under OPTIONS only.
    if (option->nonpositional() == positionals) continue;
    if (!any) page << ".SH " << title << "\n";
    any = true;
    // .TP takes the next line as the tag and what follows as the indented body, so the heading
    // must stay on one line.
    page << ".TP\n" << OptionHeading(*option) << "\n" << OptionText(*option) << "\n";
  }
}

// The usage lines without their "usage: " and the text after them.
std::string Synopsis(const std::string& usage) {
  std::istringstream in(usage);
  std::string line, out;
  while (std::getline(in, line)) {
    // Both prefixes are seven characters wide: "usage: " on the first line and the same width of
    // spaces on continuation lines. Any other line is dropped.
    if (line.rfind("usage: ", 0) == 0)
      line = line.substr(7);
    else if (line.rfind("       ", 0) == 0)
      line = line.substr(7);
    else
      continue;
    out += line + "\n";
  }
  return out;
}

// The completion's word for an option's value: files, folders or nothing.
const char* ValueKind(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  if (type == "DIR") return "dir";
  // FILE|DIR maps to "file" because compgen -f lists folders as well. The match is on the whole
  // type name; other types complete to nothing.
  if (type == "FILE" || type == "FILE|DIR") return "file";
  return "word";
}

std::string OptionWords(const CLI::App& app) {
  std::string words;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_snames()) words += (words.empty() ? "-" : " -") + name;
    for (const std::string& name : option->get_lnames()) words += (words.empty() ? "--" : " --") + name;
  }
  return words;
}

// `case` arms that choose the completion of an option's value.
std::string ValueArms(const CLI::App& app, const std::string& command) {
  // For command "replay" and a FILE option -o, --output, the arm is "replay:-o|replay:--output)
  // _vimoratag_values file; return ;;". The tool's own options use an empty command, giving
  // ":--name".
  std::string arms;
  for (const CLI::Option* option : app.get_options()) {
    // Flags are skipped because the word after one is not its value. Positionals have no dashed
    // name and would leave an empty pattern.
    if (!option->nonpositional() || option->get_expected_max() == 0) continue;
    std::string pattern;
    for (const std::string& name : option->get_snames())
      pattern += (pattern.empty() ? "" : "|") + command + ":-" + name;
    for (const std::string& name : option->get_lnames())
      pattern += (pattern.empty() ? "" : "|") + command + ":--" + name;
    arms += "    " + pattern + ") _vimoratag_values " + ValueKind(*option) + "; return ;;\n";
  }
  return arms;
}

// The first positional decides for all of the command's operands. "none" reaches the script's
// default arm, which offers nothing.
const char* PositionalKind(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (!option->nonpositional()) return ValueKind(*option);
  }
  return "none";
}

}  // namespace

std::vector<const CLI::App*> DocumentedCommands(const CLI::App& tool) {
  std::vector<const CLI::App*> commands;
  // With a filter, CLI11 searches all defined subcommands, not just those parsed, so this works
  // without a command line.
  for (const CLI::App* command :
       tool.get_subcommands([](const CLI::App* app) { return !app->get_group().empty(); }))
    commands.push_back(command);
  return commands;
}

std::string ManualPageName(const CLI::App* command) { return PageTitle(command) + ".1"; }

std::string ManualPage(const CLI::App& tool, const CLI::App* command, const std::string& version,
                       const UsageFn& usage) {
  const CLI::App& app = command == nullptr ? tool : *command;
  std::string summary = app.get_description();
  // Drops the 11 characters of "vimoratag: ", as the NAME line already puts the name before the
  // summary.
  if (summary.rfind("vimoratag: ", 0) == 0) summary = summary.substr(11);
  std::ostringstream page;
  // Upper runs before Roff because uppercasing afterwards could alter an escape such as \e. The
  // empty third argument is the page's date.
  page << ".TH " << Roff(Upper(PageTitle(command))) << " 1 \"\" \"vimoratag " << Roff(version)
       << "\" \"User Commands\"\n";
  // No hyphenation: an option or page name split at a line end cannot be
  // searched for or pasted.
  page << ".nh\n";
  // The separator " \- " is the form that whatis and apropos indexers look for between name and
  // summary.
  page << ".SH NAME\n" << Roff(PageTitle(command)) << " \\- " << Roff(summary) << "\n";
  // .nf keeps each usage line on its own line. Synopsis ends its lines with a newline, so .fi
  // starts a line, as a request must.
  page << ".SH SYNOPSIS\n.nf\n"
       << Roff(Synopsis(usage(command == nullptr ? "" : command->get_name()))) << ".fi\n";
  page << ".SH DESCRIPTION\n" << Roff(summary) << ".\n";
  if (command == nullptr) {
    page << ".SH COMMANDS\n";
    for (const CLI::App* sub : DocumentedCommands(tool)) {
      page << ".TP\n\\fB" << Roff(sub->get_name()) << "\\fR\n"
           << Roff(sub->get_description()) << "; see \\fB" << Roff(PageTitle(sub)) << "\\fR(1)\n";
    }
  }
  OptionSection(page, "ARGUMENTS", app, true);
  OptionSection(page, "OPTIONS", app, false);
  page << ".SH EXIT STATUS\n.nf\n" << Roff(app.get_footer()) << "\n.fi\n";
  page << ".SH SEE ALSO\n";
  std::string seeAlso;
  if (command != nullptr) seeAlso = "\\fBvimoratag\\fR(1)";
  for (const CLI::App* sub : DocumentedCommands(tool)) {
    // A page does not refer to itself. On the tool's page command is null, so every documented
    // command is listed.
    if (sub == command) continue;
    seeAlso += (seeAlso.empty() ? "" : ",\n") + ("\\fB" + Roff(PageTitle(sub)) + "\\fR(1)");
  }
  page << seeAlso << "\n";
  return page.str();
}

std::string BashCompletion(const CLI::App& tool) {
  std::string commands;
  for (const CLI::App* command : DocumentedCommands(tool))
    commands += (commands.empty() ? "" : " ") + command->get_name();
  // The command words as one `case` pattern.
  std::string pattern = commands;
  // The same list serves twice: "a b" stays spaced for compgen -W and becomes "a|b" for the case
  // pattern.
  for (char& c : pattern) {
    if (c == ' ') c = '|';
  }
  std::ostringstream script;
  script << "# bash completion of vimoratag, written from the tool's own option tables.\n"
            "_vimoratag_values() {\n"
            "  case $1 in\n"
            "    file) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
            "    dir) COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n"
            "    *) COMPREPLY=() ;;\n"
            "  esac\n"
            "}\n\n"
            "_vimoratag() {\n"
            "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\" command=\"\" i\n"
            "  [ \"$COMP_CWORD\" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
            "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
            "    case ${COMP_WORDS[i]} in\n"
            "      "
         << pattern << ")\n";
  // The scan stops at the first command word before the cursor. The next case then joins it to the
  // previous word, so an option's value is completed, and the function returns, before option or
  // command names are considered.
  script << "        command=${COMP_WORDS[i]}\n"
            "        break ;;\n"
            "    esac\n"
            "  done\n"
            "  case $command:$prev in\n"
         << ValueArms(tool, "");
  // Keying the arms by command lets two commands give the same option name different value kinds.
  for (const CLI::App* command : DocumentedCommands(tool)) script << ValueArms(*command, command->get_name());
  // Until a command has been typed, a leading dash offers the tool's options and anything else the
  // command names.
  script << "  esac\n"
            "  if [ -z \"$command\" ]; then\n"
            "    if [[ $cur == -* ]]; then\n"
            "      COMPREPLY=($(compgen -W \""
         << OptionWords(tool)
         << "\" -- \"$cur\"))\n"
            "    else\n"
            "      COMPREPLY=($(compgen -W \""
         << commands
         << "\" -- \"$cur\"))\n"
            "    fi\n"
            "    return\n"
            "  fi\n"
            "  local words=\"\" operand=none\n"
            "  case $command in\n";
  // Each arm sets the command's option words and operand kind, which the last test below chooses
  // between by the leading dash.
  for (const CLI::App* command : DocumentedCommands(tool)) {
    script << "    " << command->get_name() << ") words=\"" << OptionWords(*command)
           << "\" operand=" << PositionalKind(*command) << " ;;\n";
  }
  // "-o filenames" makes readline treat the results as file names, adding a slash to folders and
  // quoting special characters.
  script << "  esac\n"
            "  if [[ $cur == -* ]]; then\n"
            "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
            "  else\n"
            "    _vimoratag_values \"$operand\"\n"
            "  fi\n"
            "}\n"
            "complete -o filenames -F _vimoratag vimoratag\n";
  return script.str();
}

}  // namespace vimoratag_tool
