"""Per-language lexing and declaration recognition for the naming corpus.

Each source file is cut into code and comments with one regular expression per
comment syntax (strings are matched first so that "//" inside a string is not a
comment). A declaration is recognised on one line of code, after the comments
have been blanked out; what it declares is returned with its kind.
"""

import re

EXTENSIONS = {
    'java': 'java', 'kt': 'kotlin', 'kts': 'kotlin', 'scala': 'scala', 'groovy': 'groovy',
    'go': 'go', 'c': 'c', 'h': 'c', 'cc': 'cpp', 'cpp': 'cpp', 'cxx': 'cpp', 'hpp': 'cpp',
    'hh': 'cpp', 'hxx': 'cpp', 'ino': 'cpp', 'cs': 'csharp', 'm': 'objc', 'mm': 'objc',
    'js': 'javascript', 'jsx': 'javascript', 'mjs': 'javascript', 'ts': 'typescript',
    'tsx': 'typescript', 'vue': 'vue', 'php': 'php', 'swift': 'swift', 'rs': 'rust',
    'dart': 'dart', 'py': 'python', 'pyw': 'python', 'rb': 'ruby', 'lua': 'lua',
    'sql': 'sql', 'sh': 'shell', 'gd': 'gdscript', 'sol': 'solidity', 'proto': 'proto',
    'v': 'verilog', 'sv': 'verilog', 'pl': 'perl', 'r': 'r', 'R': 'r', 'jl': 'julia',
    'ets': 'arkts', 'nim': 'nim', 'zig': 'zig', 'ex': 'elixir', 'erl': 'erlang',
}

C_STYLE = {'java', 'kotlin', 'scala', 'groovy', 'go', 'c', 'cpp', 'csharp', 'objc',
           'javascript', 'typescript', 'vue', 'php', 'swift', 'rust', 'dart', 'solidity',
           'proto', 'verilog', 'arkts', 'zig'}
HASH_STYLE = {'python', 'ruby', 'shell', 'gdscript', 'perl', 'r', 'julia', 'nim', 'elixir'}
DASH_STYLE = {'lua', 'sql'}

_DQ = r'"(?:\\.|[^"\\\n])*"'
_SQ = r"'(?:\\.|[^'\\\n])*'"
_SQ_CHAR = r"'(?:\\.[^'\n]{0,8}|[^'\\\n])'"
_BT = r'`(?:\\.|[^`\\])*`'
_BLOCK = r'/\*[\s\S]*?(?:\*/|$)'

_LEXERS = {}


def _lexer(lang):
    if lang in _LEXERS:
        return _LEXERS[lang]
    if lang in ('c', 'cpp', 'java', 'csharp', 'objc', 'kotlin', 'scala', 'rust', 'swift',
                'solidity', 'proto', 'verilog', 'zig'):
        strings = [_DQ, _SQ_CHAR]
        if lang == 'csharp':
            strings.insert(0, r'@"(?:""|[^"])*"')
        if lang in ('kotlin', 'scala', 'swift', 'java'):
            strings.insert(0, r'"""[\s\S]*?"""')
        if lang == 'rust':
            strings = [r'r#*"[\s\S]*?"#*', _DQ, r"'(?:\\.[^'\n]{0,8}|[^'\\\n])'(?!\w)"]
        comments = [r'//[^\n]*', _BLOCK]
    elif lang == 'php':
        strings = [_DQ, _SQ]
        comments = [r'//[^\n]*', r'#(?!\[)[^\n]*', _BLOCK]
    elif lang in ('go', 'javascript', 'typescript', 'vue', 'dart', 'groovy', 'arkts'):
        strings = [_BT, _DQ, _SQ]
        if lang == 'dart':
            strings = [r"'''[\s\S]*?'''", r'"""[\s\S]*?"""', _DQ, _SQ]
        if lang == 'vue':
            comments = [r'//[^\n]*', _BLOCK, r'<!--[\s\S]*?-->']
        else:
            comments = [r'//[^\n]*', _BLOCK]
        if lang in ('javascript', 'typescript', 'vue', 'arkts'):
            comments[0] = r'(?<![:\\])//[^\n]*'
    elif lang in ('python', 'gdscript', 'julia', 'nim'):
        strings = [r'[rRbBuUfF]{0,2}"""[\s\S]*?"""', r"[rRbBuUfF]{0,2}'''[\s\S]*?'''", _DQ, _SQ]
        comments = [r'#[^\n]*']
    elif lang in ('ruby', 'shell', 'perl', 'r', 'elixir'):
        strings = [_DQ, _SQ]
        comments = [r'(?<![$\w{])#(?!\{)[^\n]*']
    elif lang == 'lua':
        strings = [r'\[(?P<eq1>=*)\[[\s\S]*?\](?P=eq1)\]', _DQ, _SQ]
        comments = [r'--\[(?P<eq2>=*)\[[\s\S]*?\](?P=eq2)\]', r'--[^\n]*']
        rx = re.compile('(?P<s>' + '|'.join(strings) + ')|(?P<c>' + '|'.join(comments) + ')')
        _LEXERS[lang] = rx
        return rx
    elif lang == 'sql':
        strings = [_SQ, r'"(?:[^"\n])*"', r'`[^`\n]*`']
        comments = [r'--[^\n]*', r'#[^\n]*', _BLOCK]
    elif lang == 'erlang':
        strings = [_DQ]
        comments = [r'%[^\n]*']
    else:
        return None
    rx = re.compile('(?P<s>' + '|'.join(strings) + ')|(?P<c>' + '|'.join(comments) + ')')
    _LEXERS[lang] = rx
    return rx


def split_code_comments(text, lang):
    """Returns (code, comments): code is the text with comments blanked (line breaks
    kept, strings kept), comments a list of (start_line, end_line, raw, code_before, code_after)."""
    rx = _lexer(lang)
    if rx is None:
        return text, []
    out = []
    comments = []
    pos = 0
    line = 0
    line_start = 0
    for m in rx.finditer(text):
        if m.group('c') is None:
            continue
        s, e = m.span()
        seg = text[pos:s]
        nl = seg.count('\n')
        if nl:
            line += nl
            line_start = pos + seg.rfind('\n') + 1
        raw = m.group(0)
        before = text[line_start:s]
        after_end = text.find('\n', e)
        after = text[e:after_end if after_end >= 0 else len(text)]
        end_line = line + raw.count('\n')
        comments.append((line, end_line, raw, before.strip() != '', after.strip() != ''))
        out.append(text[pos:s])
        out.append(re.sub(r'[^\n]', ' ', raw))
        pos = e
        if '\n' in raw:
            line = end_line
            line_start = s + raw.rfind('\n') + 1
    out.append(text[pos:])
    return ''.join(out), comments


def blank_strings(code, lang):
    """The code with every string literal replaced by an empty one (line breaks kept)."""
    rx = _lexer(lang)
    if rx is None:
        return code

    def rep(m):
        if m.group('s') is None:
            return m.group(0)
        raw = m.group(0)
        q = raw[-1] if raw[-1] in '"\'`' else '"'
        return q + '\n' * raw.count('\n') + q
    return rx.sub(rep, code)


KEYWORDS = set('''
if else for while do switch case default break continue return goto try catch finally throw
throws new delete this self super null nil none true false and or not in is as import from
package using namespace include require use extends implements instanceof typeof sizeof await
async yield with lambda pass raise del global nonlocal assert elif then
local function func fn fun def class struct enum interface trait union protocol typedef
const let var val static final public private protected internal abstract override virtual
readonly volatile transient synchronized native extern inline register unsigned signed void
int long short char float double bool boolean byte auto go defer chan fallthrough impl pub mut
dyn crate mod unsafe companion sealed lateinit suspend operator infix deinit extension
elseif unless rescue ensure undefined export declare keyof constructor foreach endif
endforeach endwhile
'''.split())

TYPE_FIRST = {'java', 'c', 'cpp', 'csharp', 'objc', 'dart', 'groovy', 'php', 'solidity',
              'verilog'}

_ID = r'[A-Za-z_\$][\w\$]*'
_TYPE_KW = re.compile(
    r'(?:^|[\s;{(])(?:(?:enum|sealed|data|abstract|open|inner|annotation|value)\s+)?'
    r'(class|struct|enum|interface|trait|union|protocol|record|object|@interface|module|extension)'
    r'\s+(?:(?:[A-Z_]+|alignas\([^)]*\))\s+)?([A-Za-z_]\w*)')
_GO_TYPE = re.compile(r'^\s*type\s+([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?[=\w*\[({]')
_TS_TYPE = re.compile(r'^\s*(?:export\s+)?(?:declare\s+)?type\s+([A-Za-z_]\w*)\s*[=<]')
_DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)')
_FUNC_KW = re.compile(
    r'(?:^|[\s;({=])(?:def|func|function\*?|fn|fun|sub|proc|macro)\s+'
    r'(?:<[^>]*>\s*)?(?:\([^)]*\)\s*)?(?:[A-Za-z_][\w]*\s*(?:<[^>]*>)?\s*[.:]\s*)*'
    r'([A-Za-z_\$][\w\$]*)\s*[(<\[]?')
_VAR_KW = re.compile(
    r'(?:^|[\s;({])(?:(?:const|let|var|val|local|my|our|static|lateinit|lazy|private|public|'
    r'internal|protected|open|override|final|fileprivate|weak|unowned|class|export|readonly)\s+)*'
    r'(?:const|let|var|val|local|my|our)\s+(?:mut\s+)?(?:ref\s+)?([A-Za-z_\$][\w\$]*)\s*(?:[:=;,\[]|$|\s+[\w\[\]\*.{}<>]+)')
_OBJC_PROP = re.compile(r'@property\s*(?:\([^)]*\))?\s*[\w<>,\s]*?[\s\*]+([A-Za-z_]\w*)\s*(?:;|$)')
_OBJC_METHOD = re.compile(r'^\s*[-+]\s*\([^)]*\)\s*([A-Za-z_]\w*)')
_TF_FUNC = re.compile(
    r'^\s*(?:[\w<>\[\]?,.*&:~]+(?:<[^()]*>)?\s+)+[*&^]*\s*(?:[A-Za-z_]\w*::)*(~?[A-Za-z_]\w*)\s*\(')
_TF_FIELD = re.compile(
    r'^\s*(?:[\w<>\[\]?,.*&:]+(?:<[^()=]*>)?[\s*&]+)+[*&]*\s*(\$?[A-Za-z_]\w*)\s*'
    r'(?:\[[^\]]*\]\s*)*(?:=(?!=)|;|,|\{|$|:\s*\d|=>)')
_BARE_UPPER = re.compile(r'^\s*([A-Z_][A-Za-z0-9_]*)\s*(?:\(.*\))?\s*(?:=\s*[^,;]+)?\s*[,;]?\s*(?:\{\s*)?$')
_BARE_UPPER_NOARGS = re.compile(r'^\s*([A-Z_][A-Za-z0-9_]*|k[A-Z]\w*)\s*(?:=\s*[^,;()]+)?\s*,?\s*$|^\s*([a-z]\w*)\s*(?:=\s*[^,;()]+)?\s*,\s*$')
ENUM_ARGS = {'java', 'kotlin', 'scala', 'dart', 'typescript', 'swift', 'rust', 'groovy'}
_ASSIGN = re.compile(
    r'^\s*(?:this\.|self\.|\$this->|@|\$|cls\.|[A-Z]\w*\.)?([A-Za-z_]\w*)\s*(?::\s*[^=]+?)?\s*:?=(?![=>~])')
_KEY = re.compile(r'''^\s*(?:["']([A-Za-z_][\w-]*)["']|([A-Za-z_\$][\w\$]*))\??\s*(?::(?!:)|=>)''')
_METHOD_SHORT = re.compile(
    r'^\s*(?:(?:public|private|protected|static|async|override|readonly|abstract|get|set|'
    r'export|default|declare|internal|open|final|suspend)\s+)*\*?\s*([A-Za-z_\$][\w\$]*)\s*'
    r'(?:<[^>]*>)?\s*\([^)]*\)?\s*(?::\s*[^{=]+)?\s*(?:\{|=>|$)')
_MEMBER = re.compile(
    r'^\s*(?:(?:public|private|protected|static|readonly|override|declare|abstract|internal|'
    r'open|final|lateinit|const|pub(?:\([^)]*\))?|weak|lazy|@objc|dynamic)\s+)*'
    r'([A-Za-z_\$][\w\$]*)\s*[?!]?\s*(?::(?!:)|=(?![=>]))')
_GO_FIELD = re.compile(r'^\s*([A-Za-z_]\w*)(?:\s*,\s*[A-Za-z_]\w*)*\s+[\*\[\]\w.{}()]+.*$')
_SWIFT_CASE = re.compile(r'^\s*case\s+([A-Za-z_]\w*)\s*(?:[=(,]|$)')
_SQL_COL = re.compile(r'''^\s*[`"\[]?([A-Za-z_]\w*)[`"\]]?\s+[A-Za-z]+''')
_SH_ASSIGN = re.compile(r'^\s*(?:export\s+|local\s+|readonly\s+|declare\s+(?:-\w+\s+)?)?([A-Za-z_]\w*)=')
_SH_FUNC = re.compile(r'^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)\s*\{?')
_LEAD_ANNOT = re.compile(r'^(?:@(?!property\b|interface\b)[\w.]+(?:\([^()]*\))?\s+)+(?=[\w$])')
_STMT_START = set('''return new else throw case goto delete await yield typeof sizeof if for
while switch catch using lock do import package include print echo assert raise del go defer
elif when break continue'''.split())


def _ok(name):
    return name and len(name.strip('$_')) > 1 and name.strip('$_') and name.lower() not in KEYWORDS and not name.isdigit()


def parse_decl(line, lang):
    """The identifier that this line of code declares, with its kind, or None."""
    s = line.strip()
    if not s or s[0] in ')]<' or len(s) > 400:
        return None
    s = s.lstrip('}').strip()
    s = _LEAD_ANNOT.sub('', s)
    if not s or s.startswith(('@', '#[', '[')) and not s.startswith(('@property', '@interface')):
        return None
    first = re.match(r'[\w$]+', s)
    first = first.group(0) if first else ''
    if lang == 'sql':
        m = re.match(r'(?i)create\s+(?:or\s+replace\s+)?(?:table|view|function|procedure)\s+'
                     r'(?:if\s+not\s+exists\s+)?(?:[`"\[]?\w+[`"\]]?\.)?[`"\[]?(\w+)', s)
        if m:
            return m.group(1), 'table'
        m = _SQL_COL.match(s)
        if m and m.group(1).upper() not in ('PRIMARY', 'KEY', 'UNIQUE', 'INDEX', 'CONSTRAINT',
                                             'FOREIGN', 'CREATE', 'INSERT', 'DROP', 'SELECT',
                                             'UPDATE', 'DELETE', 'ALTER', 'SET', 'FULLTEXT',
                                             'VALUES', 'FROM', 'WHERE', 'AND', 'OR', 'CHECK'):
            return m.group(1), 'column'
        return None
    if lang == 'shell':
        m = _SH_FUNC.match(s)
        if m and _ok(m.group(1)):
            return m.group(1), 'func'
        m = _SH_ASSIGN.match(s)
        if m and _ok(m.group(1)):
            return m.group(1), 'var'
        return None
    m = _DEFINE.match(s)
    if m:
        return m.group(1), 'const'
    if first in _STMT_START:
        if lang == 'swift' and first == 'case':
            m = _SWIFT_CASE.match(s)
            if m and _ok(m.group(1)):
                return m.group(1), 'enum'
        return None
    if lang in ('c', 'cpp', 'objc') and s.startswith('#'):
        return None
    if lang == 'objc':
        m = _OBJC_PROP.search(s)
        if m:
            return m.group(1), 'field'
        m = _OBJC_METHOD.match(s)
        if m:
            return m.group(1), 'func'
    if lang == 'go':
        m = _GO_TYPE.match(s)
        if m:
            return m.group(1), 'class'
    if lang in ('typescript', 'vue', 'arkts'):
        m = _TS_TYPE.match(s)
        if m:
            return m.group(1), 'class'
    m = _TYPE_KW.search(s)
    if m and _ok(m.group(2)) and not (lang == 'kotlin' and m.group(1) == 'object' and '=' in s[:m.start()]):
        kind = 'enum_type' if m.group(1) == 'enum' else 'class'
        return m.group(2), kind
    m = _FUNC_KW.search(s)
    if m and _ok(m.group(1)):
        return m.group(1), 'func'
    if lang in TYPE_FIRST:
        if lang == 'php':
            m = _KEY.match(s)
            if m and m.group(1) and '=>' in s:
                return m.group(1), 'key'
        m = _TF_FUNC.match(s)
        if m and _ok(m.group(1)) and first not in ('else',):
            return m.group(1).lstrip('~'), 'func'
        m = _TF_FIELD.match(s)
        if m and _ok(m.group(1)):
            name = m.group(1)
            kind = 'const' if re.search(r'\b(?:const|final|constexpr|readonly)\b', s[:m.start(1)]) else 'field'
            return name, kind
        m = (_BARE_UPPER if lang in ENUM_ARGS else _BARE_UPPER_NOARGS).match(s)
        name = m and next((g for g in m.groups() if g), None)
        if name and _ok(name):
            return name, 'enum'
        m = _ASSIGN.match(s)
        if m and _ok(m.group(1)):
            return m.group(1), 'assign'
        return None
    m = _VAR_KW.search(s)
    if m and _ok(m.group(1)):
        return m.group(1), 'const' if re.search(r'\bconst\b', s[:m.start(1)]) or m.group(1).isupper() else 'var'
    if lang == 'go':
        m = _ASSIGN.match(s)
        if m and _ok(m.group(1)):
            return m.group(1), 'var'
        m = _GO_FIELD.match(s)
        if m and _ok(m.group(1)) and '(' not in s.split()[0]:
            return m.group(1), 'field'
        return None
    if lang in ('javascript', 'typescript', 'vue', 'arkts', 'kotlin', 'scala', 'swift', 'rust',
                'dart', 'groovy', 'proto'):
        if lang == 'proto':
            m = re.match(r'^\s*(?:repeated\s+|optional\s+|required\s+)?[\w.<>, ]+\s+(\w+)\s*=\s*\d', s)
            if m:
                return m.group(1), 'field'
            m = re.match(r'^\s*(\w+)\s*=\s*\d', s)
            if m:
                return m.group(1), 'enum'
            return None
        m = _MEMBER.match(s)
        if m and _ok(m.group(1)):
            return m.group(1), 'field'
        m = _KEY.match(s)
        if m and (m.group(1) or m.group(2)) and _ok(m.group(1) or m.group(2)):
            return m.group(1) or m.group(2), 'key'
        if lang in ('javascript', 'typescript', 'vue', 'arkts', 'dart') and s.rstrip().endswith(('{', '=>', '=> {')):
            m = _METHOD_SHORT.match(s)
            if m and _ok(m.group(1)):
                return m.group(1), 'func'
        m = (_BARE_UPPER if lang in ENUM_ARGS else _BARE_UPPER_NOARGS).match(s)
        name = m and next((g for g in m.groups() if g), None)
        if name and _ok(name):
            return name, 'enum'
        if lang == 'rust':
            m = re.match(r'^\s*([A-Z]\w*)\s*[({]', s)
            if m:
                return m.group(1), 'enum'
        return None
    if lang in ('python', 'ruby', 'lua', 'gdscript', 'perl', 'r', 'julia', 'nim', 'elixir'):
        if lang == 'ruby':
            m = re.match(r'^\s*attr_(?:accessor|reader|writer)\s+:(\w+)', s)
            if m:
                return m.group(1), 'field'
        if lang == 'lua':
            m = re.match(r'^\s*(?:local\s+)?(?:[A-Za-z_]\w*\s*[.:]\s*)*([A-Za-z_]\w*)\s*=(?!=)', s)
            if m and _ok(m.group(1)):
                return m.group(1), 'var'
            m = re.match(r'^\s*\[?["\']?([A-Za-z_]\w*)["\']?\]?\s*=(?!=)', s)
            if m and _ok(m.group(1)):
                return m.group(1), 'key'
            return None
        if lang == 'r':
            m = re.match(r'^\s*([A-Za-z_.][\w.]*)\s*(?:<-|=)\s*', s)
            if m and _ok(m.group(1)):
                return m.group(1), 'func' if 'function' in s else 'var'
            return None
        m = _ASSIGN.match(s)
        if m and _ok(m.group(1)):
            return m.group(1), 'const' if m.group(1).isupper() else 'var'
        m = _KEY.match(s)
        if m and m.group(1) and _ok(m.group(1)):
            return m.group(1), 'key'
        return None
    return None
