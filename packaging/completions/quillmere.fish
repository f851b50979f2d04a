# SPDX-License-Identifier: MIT
# fish completion for quillmere: its commands, options, engines and naming styles.

set -l commands translate pick
complete -c quillmere -f
complete -c quillmere -n "not __fish_seen_subcommand_from $commands" -a translate -d 'Print the translation of TEXT'
complete -c quillmere -n "not __fish_seen_subcommand_from $commands" -a pick -d 'Translate the selection onto the clipboard'

complete -c quillmere -l engine -x -a 'auto service offline' -d 'The engine that translates'
complete -c quillmere -l endpoint -x -d 'The URL of the translation service'
complete -c quillmere -l app-id -x -d 'The application id of your account'
complete -c quillmere -l secret-key -x -d 'The secret key of your account'
complete -c quillmere -s h -l help -d 'Show the help and exit'
complete -c quillmere -s v -l version -d 'Show the version and exit'

# A style a line, with its example as the description: a list given to -a would be split at the
# spaces of "Get User Name".
function __quillmere_styles
    printf '%s\t%s\n' camel getUserName pascal GetUserName snake get_user_name \
        lower getusername upper GETUSERNAME constant GET_USER_NAME kebab get-user-name \
        dot get.user.name path get/user/name title 'Get User Name' sentence 'Get user name'
end
complete -c quillmere -n "__fish_seen_subcommand_from $commands" -l style -x -a '(__quillmere_styles)'
complete -c quillmere -n "__fish_seen_subcommand_from translate" -l lines -d 'Translate standard input line by line'
complete -c quillmere -n "__fish_seen_subcommand_from translate" -l rate -x -d 'Requests per second the service allows'
complete -c quillmere -n "__fish_seen_subcommand_from pick" -l source -x -a 'selection clipboard' -d 'What to translate'
