#!/usr/bin/env python3
"""Mines (Chinese comment, identifier) pairs and identifier lists from fetched
repositories (bare git directories), one cache file per repository.

    mine.py [--mirrors DIR] [--cache DIR] [--reserved FILE] [REPO ...]

Each repository is read at its HEAD commit with git (ls-tree, cat-file); nothing is
checked out. The cache (JSON, xz-compressed) holds the repository's commit, licence,
languages, pairs and distinct identifiers, or the reason it was skipped.
"""

import argparse
import json
import lzma
import os
import re
import subprocess
import sys
import threading
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import langs  # noqa: E402
import licence  # noqa: E402
import reserved as reserved_repos  # noqa: E402
from words import HAN, clean_comment, mostly_chinese  # noqa: E402

MAX_FILE = 400_000
MAX_REPO_BYTES = 80_000_000
MAX_FILES = 12_000
SKIP_DIRS = re.compile(
    r'(?:^|/)(?:node_modules|vendor|vendors|third[_-]?party|3rd[_-]?party|thirdparty|external|'
    r'bower_components|Pods|dist|build|out|target|\.git|\.idea|\.vscode|site-packages|'
    r'unpackage|miniprogram_npm|jquery[^/]*|plugins?/[^/]*(?:jquery|bootstrap|layui|echarts)[^/]*|'
    r'libs?/(?:jquery|bootstrap|layui|echarts|vue|element)[^/]*)/', re.I)
SKIP_FILES = re.compile(r'(?:\.min\.|-min\.|\.bundle\.|\.pb\.go$|_pb2\.py$|\.g\.dart$|\.designer\.cs$)', re.I)
TOOL_MARKERS = ('fanyi-api.baidu.com', 'api.fanyi.baidu.com', 'fanyi.baidu.com/api')
ANNOT_KEYS = (r'(?:value|description|summary|name|title|notes|comment|label|ColumnDescription|'
              r'Name|Description|DisplayName|displayName|verbose_name|help_text|remark|remarks|desc|'
              r'Summary|Label|Title|tags)')
ANNOT_STR = re.compile(ANNOT_KEYS + r'''\s*[=:]\s*@?["']([^"'\n]*[\u4e00-\u9fff][^"'\n]*)["']''')
ANNOT_FIRST = re.compile(r'''^\s*[@\[]\s*\w*(?:Api\w*|Excel\w*|Comment|Description|DisplayName|Display|'''
                         r'''Schema|Operation|Tag|Log|Summary|Remark|Label|Title|Column)\s*\(\s*@?["']'''
                         r'''([^"'\n]*[\u4e00-\u9fff][^"'\n]*)["']''')
GO_TAG = re.compile(r'''(?:comment|description|desc|label|title)[:=]["']?([^"';`\n]*[\u4e00-\u9fff][^"';`\n]*)''')
PY_FIELD = re.compile(r'''^\s*(\w+)\s*(?::[^=]*)?=\s*[\w.]*\(\s*(?:[^()]*?\b(?:verbose_name|description|'''
                      r'''help_text|title|label|comment)\s*=\s*)?[rRuU]?["']([^"'\n]*[\u4e00-\u9fff][^"'\n]*)["']''')
PHP_COL = re.compile(r'''\$table->\w+\(\s*["'](\w+)["'][^;]*?->comment\(\s*["']([^"'\n]*[\u4e00-\u9fff][^"'\n]*)["']''')
SQL_COMMENT = re.compile(r'''(?i)\bCOMMENT\s*=?\s*'([^'\n]*[\u4e00-\u9fff][^'\n]*)\'''')
SQL_COMMENT_ON = re.compile(r'''(?i)COMMENT\s+ON\s+(COLUMN|TABLE)\s+([\w."`]+)\s+IS\s+'([^'\n]*[\u4e00-\u9fff][^'\n]*)\'''')
PY_DOC = re.compile(r'''^[ \t]*(?:async[ \t]+)?(def|class)[ \t]+(\w+)[^\n]*(?:\n[^\n]*){0,8}?:[ \t]*(?:#[^\n]*)?\n'''
                    r'''[ \t]*[rRuU]?("""|\'\'\')([\s\S]*?)\3''', re.M)
IDENT = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')


def git(gitdir, *args, data=None):
    return subprocess.run(['git', '--git-dir', gitdir, *args], input=data, capture_output=True,
                          check=True).stdout


def gitdir_of(mirrors, repo):
    base = os.path.join(mirrors, repo.replace('/', '+'))
    for cand in (os.path.join(base, 'repo', '.git'), os.path.join(base, 'repo'), base):
        if os.path.isfile(os.path.join(cand, 'HEAD')):
            return cand
    return None


def read_blobs(gitdir, shas):
    """Yields (sha, bytes) for each blob, through one git cat-file process."""
    if not shas:
        return
    proc = subprocess.Popen(['git', '--git-dir', gitdir, 'cat-file', '--batch'],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def feed():
        try:
            proc.stdin.write(''.join(s + '\n' for s in shas).encode())
            proc.stdin.close()
        except BrokenPipeError:
            pass
    threading.Thread(target=feed, daemon=True).start()
    out = proc.stdout
    for _ in shas:
        header = out.readline().split()
        if len(header) < 3:
            continue
        size = int(header[2])
        body = out.read(size)
        out.read(1)
        yield header[0].decode(), body
    proc.wait()


def decode(data):
    if data[:2] in (b'\xff\xfe', b'\xfe\xff'):
        try:
            return data.decode('utf-16')
        except UnicodeDecodeError:
            return None
    if b'\0' in data[:8000]:
        return None
    for enc in ('utf-8', 'gb18030'):
        try:
            return data.decode(enc)
        except UnicodeDecodeError:
            continue
    return None


def detect_licence(gitdir):
    names = git(gitdir, 'ls-tree', '--name-only', 'HEAD').decode('utf-8', 'replace').split('\n')
    lic_files, meta = licence.candidates([n for n in names if n])
    found = []
    for n in lic_files:
        try:
            text = decode(git(gitdir, 'show', 'HEAD:' + n)) or ''
        except subprocess.CalledProcessError:
            continue
        spdx = licence.classify_text(text)
        if spdx:
            found.append(spdx)
    for n in meta:
        try:
            text = decode(git(gitdir, 'show', 'HEAD:' + n)) or ''
        except subprocess.CalledProcessError:
            continue
        spdx = licence.from_metadata(n, text)
        if spdx:
            found.append(spdx)
    if not found and not lic_files:
        for n in names:
            if n.lower() in ('readme.md', 'readme', 'readme.rst', 'readme.txt', 'readme_cn.md', 'readme.zh-cn.md'):
                try:
                    spdx = licence.from_readme(decode(git(gitdir, 'show', 'HEAD:' + n)) or '')
                except subprocess.CalledProcessError:
                    continue
                if spdx:
                    return spdx + ' (stated in README)', None
    if not found:
        return None, 'no licence file' if not lic_files else 'licence not recognised'
    allowed = [f for f in found if f in licence.ALLOWED]
    if allowed:
        return allowed[0], None
    return found[0], 'licence does not allow reuse: ' + found[0]


def strip_own_name(comment, ident):
    m = re.match(r'^\s*([A-Za-z_]\w*)\s*[-:：]?\s*', comment)
    if m and m.group(1).lower() == ident.lower() and HAN.search(comment[m.end():]):
        return comment[m.end():].strip()
    return comment


def annotation_text(lines):
    for ln in lines:
        m = ANNOT_FIRST.match(ln) or ANNOT_STR.search(ln)
        if m:
            return m.group(1).strip()
    return ''


def is_annotation(line):
    s = line.strip()
    return (s.startswith('@') and not s.startswith(('@property', '@interface', '@end', '@implementation'))
            or s.startswith('#[') or (s.startswith('[') and s.endswith(']')))


def mine_file(text, lang, add_pair, idents):
    code, comments = langs.split_code_comments(text, lang)
    sb = langs.blank_strings(code, lang)
    sb_lines = sb.split('\n')
    code_lines = code.split('\n')
    for tok in set(IDENT.findall(sb)):
        if len(tok) > 1 and tok.lower() not in langs.KEYWORDS and len(tok) <= 60:
            idents.add(tok)
    n = len(sb_lines)

    def decl_at(i):
        if 0 <= i < n:
            return langs.parse_decl(sb_lines[i], lang)
        return None

    # Comments on their own lines, grouped when consecutive.
    groups = []
    for start, end, raw, code_before, code_after in comments:
        if not HAN.search(raw):
            continue
        if code_before:
            # a comment after code describes the code on its first line
            head = sb_lines[start]
            if raw.startswith('/*') and '/*' in head:
                head = head[:head.index('/*')]
            d = langs.parse_decl(head, lang)
            if d:
                add_pair(raw, d, 'trailing')
            continue
        if code_after:
            d = decl_at(end)
            if d:
                add_pair(raw, d, 'above')
            continue
        if groups and groups[-1][1] + 1 == start and not raw.startswith('/*'):
            groups[-1] = (groups[-1][0], end, groups[-1][2] + '\n' + raw)
        else:
            groups.append((start, end, raw))
    for start, end, raw in groups:
        i = end + 1
        depth = 0
        while i < n and i - end <= 8 and (depth > 0 or is_annotation(code_lines[i])):
            depth += code_lines[i].count('(') - code_lines[i].count(')')
            i += 1
        d = decl_at(i)
        if d:
            add_pair(raw, d, 'above')
    # Python docstrings.
    if lang == 'python':
        for m in PY_DOC.finditer(code):
            add_pair(m.group(4), (m.group(2), 'class' if m.group(1) == 'class' else 'func'), 'docstring')
    # Descriptions held in annotations, attributes, tags and schema calls.
    for i, line in enumerate(code_lines):
        if not HAN.search(line):
            continue
        if is_annotation(line):
            j = i + 1
            depth = line.count('(') - line.count(')')
            while j < n and (depth > 0 or is_annotation(code_lines[j])) and j - i < 8:
                depth += code_lines[j].count('(') - code_lines[j].count(')')
                j += 1
            text_ = annotation_text([line])
            d = decl_at(j)
            if text_ and d:
                add_pair(text_, d, 'annotation')
            continue
        if lang == 'go' and '`' in line:
            m = GO_TAG.search(line)
            d = decl_at(i)
            if m and d:
                add_pair(m.group(1), d, 'tag')
        elif lang == 'python':
            m = PY_FIELD.match(line)
            if m and m.group(1).lower() not in langs.KEYWORDS:
                add_pair(m.group(2), (m.group(1), 'field'), 'field-arg')
        elif lang == 'php':
            m = PHP_COL.search(line)
            if m:
                add_pair(m.group(2), (m.group(1), 'column'), 'schema')
        elif lang == 'sql':
            m = SQL_COMMENT_ON.search(line)
            if m:
                name = m.group(2).replace('"', '').replace('`', '').split('.')[-1]
                add_pair(m.group(3), (name, 'column' if m.group(1).upper() == 'COLUMN' else 'table'), 'schema')
                continue
            m = SQL_COMMENT.search(line)
            if m:
                d = decl_at(i)
                if d:
                    add_pair(m.group(1), d, 'schema')
                elif line.lstrip().startswith(')'):
                    k = i - 1
                    while k >= 0 and i - k < 400:
                        dd = decl_at(k)
                        if dd and dd[1] == 'table':
                            add_pair(m.group(1), dd, 'schema')
                            break
                        k -= 1


def mine_repo(gitdir, repo):
    commit = git(gitdir, 'rev-parse', 'HEAD').decode().strip()
    spdx, why = detect_licence(gitdir)
    result = {'repo': repo, 'commit': commit, 'licence': spdx or ''}
    if why:
        result['skip'] = why
        return result
    listing = git(gitdir, 'ls-tree', '-r', '-l', '-z', 'HEAD').decode('utf-8', 'replace').split('\0')
    files = []
    for entry in listing:
        if not entry or '\t' not in entry:
            continue
        meta, path = entry.split('\t', 1)
        parts = meta.split()
        if len(parts) < 4 or parts[1] != 'blob' or not parts[3].isdigit():
            continue
        size = int(parts[3])
        ext = path.rsplit('.', 1)[-1] if '.' in path.rsplit('/', 1)[-1] else ''
        lang = langs.EXTENSIONS.get(ext) or langs.EXTENSIONS.get(ext.lower())
        if not lang or size > MAX_FILE or size == 0:
            continue
        if SKIP_DIRS.search('/' + path) or SKIP_FILES.search(path):
            continue
        files.append((parts[2], path, lang, size))
    files.sort(key=lambda f: f[3])
    total = 0
    chosen = []
    for f in files:
        if total + f[3] > MAX_REPO_BYTES or len(chosen) >= MAX_FILES:
            break
        total += f[3]
        chosen.append(f)
    by_sha = {}
    for sha, path, lang, _ in chosen:
        by_sha.setdefault(sha, (path, lang))
    pairs = []
    seen = set()
    idents = set()
    lang_files = Counter()
    lang_pairs = Counter()
    tool = False
    for sha, data in read_blobs(gitdir, list(by_sha)):
        path, lang = by_sha[sha]
        text = decode(data)
        if text is None:
            continue
        if any(mk in text for mk in TOOL_MARKERS):
            tool = True
            break
        lang_files[lang] += 1

        def add_pair(raw, decl, how, lang=lang, path=path):
            name, kind = decl
            comment = clean_comment(raw) if how in ('above', 'trailing', 'docstring') else raw.strip()
            if not comment or len(comment) > 120:
                return
            comment = strip_own_name(comment, name)
            if not mostly_chinese(comment):
                return
            key = (comment, name)
            if key in seen:
                return
            seen.add(key)
            pairs.append([comment, name, lang, kind, how, path])
            lang_pairs[lang] += 1
        try:
            mine_file(text.replace('\r\n', '\n').replace('\r', '\n'), lang, add_pair, idents)
        except RecursionError:
            continue
    if tool:
        result['skip'] = 'contains a client of a translation service'
        return result
    result.update(languages=dict(lang_files), lang_pairs=dict(lang_pairs), pairs=pairs,
                  idents=sorted(idents))
    if not pairs:
        result['skip'] = 'no Chinese comments beside declarations'
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--mirrors', default='/work/.mirror')
    ap.add_argument('--cache', default='/work/corpus/cache')
    ap.add_argument('--reserved', default='/work/shared/offline/reserved-repositories.txt')
    ap.add_argument('--force', action='store_true')
    ap.add_argument('--reverse', action='store_true', help='work from the end of the list')
    ap.add_argument('repos', nargs='*')
    args = ap.parse_args()
    os.makedirs(args.cache, exist_ok=True)
    reserved = reserved_repos.load(args.reserved)
    repos = args.repos or sorted(d.replace('+', '/', 1) for d in os.listdir(args.mirrors)
                                 if '+' in d and not d.endswith(('.part', '.tar')))
    if args.reverse:
        repos.reverse()
    for repo in repos:
        out = os.path.join(args.cache, repo.replace('/', '+') + '.json.xz')
        if os.path.exists(out) and not args.force:
            continue
        lock = out + '.lock'
        try:
            os.close(os.open(lock, os.O_CREAT | os.O_EXCL))
        except FileExistsError:
            continue  # another worker is mining it
        try:
            mine_one(args, repo, reserved, out)
        finally:
            os.unlink(lock)


def mine_one(args, repo, reserved, out):
    why = reserved_repos.reason(repo, reserved)
    if why:
        result = {'repo': repo, 'commit': '', 'licence': '', 'skip': why}
    else:
        gitdir = gitdir_of(args.mirrors, repo)
        if gitdir is None:
            return
        try:
            result = mine_repo(gitdir, repo)
        except subprocess.CalledProcessError as e:
            result = {'repo': repo, 'commit': '', 'licence': '', 'skip': 'unreadable: %s' % e}
        except Exception as e:  # a fault in one repository must not stop the others
            print('%-50s failed: %r' % (repo, e), file=sys.stderr, flush=True)
            return
    with lzma.open(out + '.tmp', 'wt', encoding='utf-8') as f:
        json.dump(result, f, ensure_ascii=False)
    os.replace(out + '.tmp', out)
    print('%-50s %6d pairs %s' % (repo, len(result.get('pairs', [])), result.get('skip', '')),
          flush=True)


if __name__ == '__main__':
    main()
