# SPDX-License-Identifier: MIT
# bash completion for quillmere: its commands, options, engines and naming styles.

_quillmere() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local styles="camel pascal snake lower upper constant kebab dot path title sentence"
  local common="--engine --endpoint --app-id --secret-key --help --version"

  case $prev in
    --engine) mapfile -t COMPREPLY < <(compgen -W "auto service offline" -- "$cur"); return ;;
    --style) mapfile -t COMPREPLY < <(compgen -W "$styles" -- "$cur"); return ;;
    --source) mapfile -t COMPREPLY < <(compgen -W "selection clipboard" -- "$cur"); return ;;
    --endpoint | --app-id | --secret-key | --rate) COMPREPLY=(); return ;;
  esac

  local command="" word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in
      translate | pick) command=$word; break ;;
    esac
  done

  local options=$common
  case $command in
    translate) options+=" --style --lines --rate" ;;
    pick) options+=" --style --source" ;;
  esac
  if [[ -z $command && $cur != -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "translate pick" -- "$cur")
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  fi
}
complete -F _quillmere quillmere
