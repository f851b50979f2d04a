#!/usr/bin/env python3
"""Builds the committed corpus data from the per-repository caches of mine.py.

    build.py [--cache DIR]... [--out DIR] [--dev-repos N]

Writes into data/corpus/: manifest.tsv, skipped.tsv, pairs.tsv.xz, ident_unigrams.tsv.xz,
ident_bigrams.tsv.xz and dev_pairs.tsv. The repositories of the development set are
listed in tools/corpus/dev_repos.txt; none of their material goes into the pairs or the
identifier counts. Once chosen, a development repository and its pairs stay: new ones are
only added, so that figures measured on the set stay comparable.
"""

import argparse
import hashlib
import json
import lzma
import os
import sys
from collections import Counter, defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reserved as reserved_repos  # noqa: E402
from words import refine_comment, short_phrase, split_identifier  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEV_PER_REPO = 14


def load_caches(caches):
    """The cached results, a repository's result taken from the first cache that has it."""
    repos = {}
    for cache in caches:
        for name in sorted(os.listdir(cache)):
            if not name.endswith('.json.xz'):
                continue
            with lzma.open(os.path.join(cache, name), 'rt', encoding='utf-8') as f:
                data = json.load(f)
            repos.setdefault(data['repo'], data)
    return repos


def tsv(*fields):
    return '\t'.join(str(f).replace('\t', ' ').replace('\n', ' ') for f in fields) + '\n'


def stable_key(*parts):
    return hashlib.sha1('\x1f'.join(parts).encode()).hexdigest()


def dev_candidates(data):
    """Pairs of a repository that a user would translate: a short naming phrase and a
    declared identifier of real words."""
    out = []
    seen = set()
    for comment, ident, lang, kind, how, _path in data['pairs']:
        if kind in ('assign', 'var'):
            continue  # often a local variable, named for a step rather than a thing
        phrase = short_phrase(refine_comment(comment))
        words = split_identifier(ident)
        if not phrase or not words or all(len(w) < 2 for w in words) or len(ident) < 3:
            continue
        if (phrase, ident) in seen:
            continue
        seen.add((phrase, ident))
        out.append((phrase, ident, lang, kind))
    return out


def primary_language(data):
    counts = data.get('lang_pairs') or {}
    return max(counts, key=counts.get) if counts else ''


def pick_dev(repos, dev, target, table_names):
    """Adds development repositories up to target, spread over languages, taking
    middle-sized repositories so that the large ones feed the tables."""
    by_lang = defaultdict(list)
    for name, data in repos.items():
        if name in dev or data.get('skip'):
            continue
        n = len(dev_candidates(data))
        if n < 8 or len(data['pairs']) > 1500:
            continue
        by_lang[primary_language(data)].append((stable_key(name), name))
    for lst in by_lang.values():
        lst.sort()
    have = Counter(primary_language(repos[d]) for d in dev if d in repos)
    while len(dev) < target and any(by_lang.values()):
        lang = min((l for l in by_lang if by_lang[l]), key=lambda l: (have[l], l))
        _, name = by_lang[lang].pop(0)
        dev.append(name)
        have[lang] += 1
    return dev


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cache', action='append', help='cache directory; repeat to fall back to older ones')
    ap.add_argument('--out', default=os.path.join(ROOT, 'data', 'corpus'))
    ap.add_argument('--dev-list', default=os.path.join(HERE, 'dev_repos.txt'))
    ap.add_argument('--dev-repos', type=int, default=0, help='add development repositories up to N')
    ap.add_argument('--reserved', default='/work/shared/offline/reserved-repositories.txt')
    ap.add_argument('--min-unigram', type=int, default=2)
    ap.add_argument('--min-bigram', type=int, default=3)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    repos = load_caches(args.cache or ['/work/corpus/cache'])
    reserved = reserved_repos.load(args.reserved)
    for name, data in repos.items():
        why = reserved_repos.reason(name, reserved)
        if why:
            data['skip'] = why

    dev = []
    if os.path.exists(args.dev_list):
        with open(args.dev_list) as f:
            dev = [ln.strip() for ln in f if ln.strip() and not ln.startswith('#')]
    if args.dev_repos:
        dev = pick_dev(repos, dev, args.dev_repos, set())
        with open(args.dev_list, 'w') as f:
            f.write('# Repositories held out for the development set (their material is not in the tables).\n')
            f.write(''.join(d + '\n' for d in dev))
    dev_set = set(dev)

    # Development pairs: keep the rows already chosen, add rows for new repositories.
    dev_path = os.path.join(args.out, 'dev_pairs.tsv')
    rows = []
    if os.path.exists(dev_path):
        with open(dev_path, encoding='utf-8') as f:
            next(f, None)
            rows = [ln.rstrip('\n').split('\t') for ln in f if ln.strip()]
    rows = [r for r in rows if r[1] in dev_set]
    have_repos = {r[1] for r in rows}
    next_id = max((int(r[0]) for r in rows), default=0) + 1
    for name in dev:
        if name in have_repos or name not in repos:
            continue
        cands = dev_candidates(repos[name])
        cands.sort(key=lambda c: stable_key(name, c[0], c[1]))
        chosen = []
        per_comment = set()
        for phrase, ident, lang, kind in cands:
            if phrase in per_comment:
                continue
            per_comment.add(phrase)
            chosen.append((phrase, ident))
            if len(chosen) >= DEV_PER_REPO:
                break
        for phrase, ident in chosen:
            rows.append([str(next_id), name, phrase, ident])
            next_id += 1
    with open(dev_path, 'w', encoding='utf-8') as f:
        f.write(tsv('id', 'repo', 'comment', 'identifier'))
        for r in rows:
            f.write(tsv(*r))

    # Table pairs, deduplicated over repositories.
    merged = {}
    manifest = []
    skipped = []
    unigrams = Counter()
    bigrams = Counter()
    identifiers = 0
    for name in sorted(repos, key=str.lower):
        data = repos[name]
        if data.get('skip'):
            skipped.append((name, data.get('commit', ''), data.get('licence', ''), data['skip']))
            continue
        role = 'dev' if name in dev_set else 'table'
        langs_ = data.get('lang_pairs') or {}
        lang_list = ','.join(sorted(langs_, key=lambda l: -langs_[l]))
        manifest.append((name, data['commit'], data['licence'], lang_list, len(data['pairs']), role))
        if role == 'dev':
            continue
        for comment, ident, lang, kind, how, _path in data['pairs']:
            comment = refine_comment(comment)
            if not comment:
                continue
            key = (comment, ident)
            if key in merged:
                merged[key][5].add(name)
                continue
            merged[key] = [name, lang, kind, how, ' '.join(split_identifier(ident)), {name}]
        for ident in data.get('idents', ()):
            words = split_identifier(ident)
            if not words or len(words) > 10:
                continue
            identifiers += 1
            unigrams.update(words)
            seq = ['^'] + words + ['$']
            bigrams.update(zip(seq, seq[1:]))

    with lzma.open(os.path.join(args.out, 'pairs.tsv.xz'), 'wt', encoding='utf-8', preset=9) as f:
        f.write(tsv('comment', 'identifier', 'words', 'repo', 'lang', 'kind', 'how', 'repos'))
        for (comment, ident), (name, lang, kind, how, words, names) in sorted(merged.items()):
            if not words:
                continue
            f.write(tsv(comment, ident, words, name, lang, kind, how, len(names)))
    with lzma.open(os.path.join(args.out, 'ident_unigrams.tsv.xz'), 'wt', encoding='utf-8', preset=9) as f:
        f.write(tsv('word', 'count'))
        f.write(tsv('#identifiers', identifiers))
        for w, c in sorted(unigrams.items(), key=lambda x: (-x[1], x[0])):
            if c >= args.min_unigram:
                f.write(tsv(w, c))
    with lzma.open(os.path.join(args.out, 'ident_bigrams.tsv.xz'), 'wt', encoding='utf-8', preset=9) as f:
        f.write(tsv('first', 'second', 'count'))
        for (a, b), c in sorted(bigrams.items(), key=lambda x: (-x[1], x[0])):
            if c >= args.min_bigram:
                f.write(tsv(a, b, c))
    with open(os.path.join(args.out, 'manifest.tsv'), 'w', encoding='utf-8') as f:
        f.write(tsv('repository', 'commit', 'licence', 'languages', 'pairs', 'role'))
        for m in manifest:
            f.write(tsv(*m))
    with open(os.path.join(args.out, 'skipped.tsv'), 'w', encoding='utf-8') as f:
        f.write(tsv('repository', 'commit', 'licence', 'reason'))
        for s in skipped:
            f.write(tsv(*s))

    roles = Counter(m[5] for m in manifest)
    lang_pairs = Counter()
    for name, lang, *_ in merged.values():
        lang_pairs[lang] += 1
    print('repositories: %d table, %d dev, %d skipped' % (roles['table'], roles['dev'], len(skipped)))
    print('pairs: %d (deduplicated), dev pairs: %d from %d repositories'
          % (len(merged), len(rows), len({r[1] for r in rows})))
    print('identifiers: %d, unigrams %d, bigrams %d' % (identifiers, len(unigrams), len(bigrams)))
    print('languages:', ', '.join('%s %d' % kv for kv in lang_pairs.most_common()))


if __name__ == '__main__':
    main()
