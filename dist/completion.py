"""Writes the bash completion of series-render or series-explorer: every option of its --help,
the values of --part, --palette and --keys as the program's own refusals name them, so that
the completion cannot drift from the option table, file names after the options that name a file
(--output, --from, --journal) and `all` after --frames, the one word it takes. Written for plain bash: no function of the
bash-completion package is used, since that package may not be installed.

    completion.py PROGRAM OUTPUT
"""

import os
import re
import subprocess
import sys


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, text=True)


def options(program):
    """The option words of --help, and those of them that take a value: each option line's name,
    and the other spellings its text names ("also -o FILE", "also --centre"), which take a value
    when it does."""
    words, valued = [], []
    current_valued = False
    for line in run(program, "--help").stdout.splitlines():
        m = re.match(r"  (--[a-z-]+)( [A-Z]+)?\s", line)
        if m:
            current_valued = bool(m.group(2))
            words.append(m.group(1))
            if current_valued:
                valued.append(m.group(1))
        elif not line.startswith("   "):
            continue
        for alias in re.findall(r"also (-{1,2}[a-z][a-z-]*)", line):
            words.append(alias)
            if current_valued:
                valued.append(alias)
    return words, valued


def refused_values(program, option):
    """The values the program names when it refuses one of `option`'s: "re, im, abs or arg"."""
    message = run(program, option + "=?").stderr
    listed = re.search(r"expected (?:key names separated by spaces: )?([^\n]*)", message).group(1)
    return [v for v in re.split(r",? or |, | ", listed) if v]


def script(program):
    name = os.path.basename(program)
    function = "_" + name.replace("-", "_")
    words, valued = options(program)
    values = {}
    for option in ("--part", "--palette", "--keys"):
        if option in words:
            values[option] = refused_values(program, option)
    files = [w for w in ("--output", "-o", "--from", "--journal") if w in words]
    cases = []
    if "--frames" in words:
        # A count or a range is the user's to type; `all` (of a journal's session) is the word.
        cases.append("    --frames) COMPREPLY=($(compgen -W 'all' -- \"$cur\")) ;;")
    for option, names in values.items():
        if option == "--keys":
            continue
        cases.append(f"    {option}) COMPREPLY=($(compgen -W '{' '.join(names)}' -- \"$cur\")) ;;")
    keys = " ".join("'" + k + "'" for k in values.get("--keys", []))
    others = [w for w in valued if w not in values and w not in files and w != "--frames"]
    return f'''# bash completion of {name}: its options, and the values of {", ".join(values)}.
# Made from the program's own --help and messages when it is built.

{function}() {{
  local cur=${{COMP_WORDS[COMP_CWORD]}} option=
  # "--part=a" reaches completion as "--part" "=" "a", since = breaks words.
  if [[ $cur == "=" ]]; then
    option=${{COMP_WORDS[COMP_CWORD - 1]}}
    cur=
  elif ((COMP_CWORD >= 2)) && [[ ${{COMP_WORDS[COMP_CWORD - 1]}} == "=" ]]; then
    option=${{COMP_WORDS[COMP_CWORD - 2]}}
  elif ((COMP_CWORD >= 1)); then
    option=${{COMP_WORDS[COMP_CWORD - 1]}}
  fi
  COMPREPLY=()
  case $option in
{chr(10).join(cases)}
    --keys)
      # The names go in one word, separated by spaces: the last of them is completed.
      local typed=${{cur#[\\"\\']}} before=
      [[ $typed == *" "* ]] && before=${{typed% *}}" "
      local name
      for name in {keys}; do
        [[ $name == "${{typed##* }}"* ]] && COMPREPLY+=("$before$name")
      done
      return 0
      ;;
    {"|".join(files) if files else "--from"}) COMPREPLY=($(compgen -f -- "$cur")) ;;
    {"|".join(others) if others else "--terms"}) ;;
    *)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '{" ".join(words)}' -- "$cur"))
      fi
      ;;
  esac
  return 0
}}
complete -F {function} {name}
'''


def main():
    program, output = sys.argv[1:3]
    with open(output, "w", encoding="ascii") as f:
        f.write(script(program))


if __name__ == "__main__":
    main()
